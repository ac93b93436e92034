/* The host CAD application's SDS programming interface: the result buffer,
 * the type and result codes, the application link and every call a plug-in
 * imports from the host executable (vlt.exe or dravik.exe).
 *
 * Plug-ins link against the import library of their host (sds_import_vlt or
 * sds_import_dravik); the scriptable host exports the same names. All calls
 * are plain C with the __cdecl convention. The header needs no windows.h, so
 * portable code can include it too.
 *
 * Ownership: a list the host returns (sds_entget, sds_tblsearch,
 * sds_dictsearch, sds_getargs, sds_buildlist) belongs to the caller, who
 * releases it with sds_relrb; a text the host places in a result buffer
 * (sds_getvar of a text variable) is released with sds_free. Texts and nodes
 * a plug-in puts into a list it will give to sds_relrb must come from
 * sds_calloc / sds_malloc, because sds_relrb frees them with sds_free.
 */
#ifndef HOST_INTERFACE_SDS_H
#define HOST_INTERFACE_SDS_H

#include <stddef.h>

#if defined(_WIN32)
#define SDS_CALL __cdecl
#else
#define SDS_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef double sds_real;
typedef sds_real sds_point[3];
/* Entity, object and selection-set names: two 32-bit words. */
typedef long sds_name[2];
/* 4 x 4 doubles, row-major, applied to column vectors; translation in
 * column 3 (rows 0 to 2). */
typedef sds_real sds_matrix[4][4];

/* Value of a result buffer; which member is valid follows from restype. */
union sds_resval {
    sds_real rreal;        /* RTREAL, RTANG, DXF real groups (38-59, 140-149, 1010-1059 ...) */
    sds_real rpoint[3];    /* RTPOINT, RT3DPOINT, DXF point groups (10-18, 110-112, 1010-1013 ...) */
    short rint;            /* RTSHORT, DXF 16-bit groups (60-79, 170-179, 270-289, 370-389, 400-409, 1060-1070) */
    long rlong;            /* RTLONG, DXF 32-bit groups (90-99, 420-429, 440-459, 1071) */
    char* rstring;         /* RTSTR, DXF text groups (0-9, 100-102, 300-309, 410-419, 1000-1009 ...) */
    long rlname[2];        /* RTENAME, RTPICKS, DXF name groups (-1, -2, 330-369, 390-399) */
};

/* One node of a result-buffer list. */
struct sds_resbuf {
    struct sds_resbuf* rbnext;
    short restype;
    union sds_resval resval;
};

/* Result codes of the calls. */
#define RTNORM 5100   /* normal */
#define RTNONE 5000   /* Enter pressed with no input; also "end of list" in sds_command */
#define RTERROR (-5001)
#define RTCAN (-5002)  /* cancelled (Escape) */
#define RTREJ (-5003)  /* request rejected */
#define RTKWORD (-5005) /* a keyword was entered; read it with sds_getinput */

/* Type codes of result buffers (entity lists use DXF group codes instead). */
#define RTREAL 5001
#define RTPOINT 5002    /* 2D point (z ignored) */
#define RTSHORT 5003
#define RTANG 5004      /* angle in radians */
#define RTSTR 5005
#define RTENAME 5006
#define RTPICKS 5007    /* selection set name */
#define RTORINT 5008
#define RT3DPOINT 5009
#define RTLONG 5010
#define RTVOID 5014
#define RTLB 5016       /* list begin */
#define RTLE 5017       /* list end */
/* Group 0 in sds_buildlist, whose argument list ends with a 0; the built
 * node carries the DXF code 0. */
#define RTDXF0 5020

/* sds_link: requests from the host and replies of the plug-in. */
#define SDS_RQXLOAD 100  /* the application was loaded: register functions */
#define SDS_RQXUNLD 101  /* the application is being unloaded */
#define SDS_RQSUBR 102   /* a registered function is called */
#define SDS_RSRSLT 1     /* reply: result (or nothing) returned */
#define SDS_RSERR 3      /* reply: the request failed */

/* sds_setcallbackfunc events. */
#define SDS_CBDRAGEND 22   /* the dragging prompt ended */
#define SDS_CBMOUSEMOVE 23 /* the cursor moved */

/* Capacity of texts the host writes into caller buffers (sds_getstring,
 * sds_getkword, sds_getinput, SDS_GetGlobals); at most one less characters
 * are written, followed by a terminating zero. */
#define SDS_MAX_TEXT 512

/* sds_initget flags. */
#define SDS_RSG_NONULL 0x01  /* Enter is not accepted */
#define SDS_RSG_NOZERO 0x02
#define SDS_RSG_NONEG 0x04

struct HWND__;
struct HINSTANCE__;

typedef int(SDS_CALL* sds_dragfunc)(sds_point cursor, sds_matrix result);
typedef int(SDS_CALL* sds_callbackfunc)(int event, double* x, double* y, double* z);

/* Application protocol. */
/* Writes the application name (at most SDS_MAX_TEXT - 1 characters) into
 * app_name; the host's main window and instance go to the two out-values
 * when they are not null. */
int SDS_CALL SDS_GetGlobals(char* app_name, struct HWND__** main_window,
                            struct HINSTANCE__** instance);
int SDS_CALL sds_init(int argc, char* argv[]);
/* Gives the reply to the previous request and waits for the next one;
 * negative: the link is broken. */
int SDS_CALL sds_link(int reply);
int SDS_CALL sds_defun(const char* name, short index);
int SDS_CALL sds_undef(const char* name, short index);
int SDS_CALL sds_getfuncode(void);
struct sds_resbuf* SDS_CALL sds_getargs(void);
int SDS_CALL sds_retvoid(void);
int SDS_CALL sds_fail(const char* message);
/* Ends the application's link; does not return to the caller. */
int SDS_CALL sds_exit(int status);
int SDS_CALL sds_printf(const char* format, ...);

/* System variables. sds_getvar of a text variable places a copy the caller
 * releases with sds_free. */
int SDS_CALL sds_getvar(const char* name, struct sds_resbuf* result);
int SDS_CALL sds_setvar(const char* name, const struct sds_resbuf* value);

/* Runs a host command to its end. Arguments are type/value pairs ending with
 * RTNONE: RTSTR const char*, RTREAL double, RTSHORT int, RTPOINT and
 * RT3DPOINT const double*, RTENAME const long*. */
int SDS_CALL sds_command(int type, ...);

/* Drawing database. */
struct sds_resbuf* SDS_CALL sds_tblsearch(const char* table, const char* name, int next);
int SDS_CALL sds_entlast(sds_name result);
int SDS_CALL sds_entnext(const sds_name after, sds_name result);
struct sds_resbuf* SDS_CALL sds_entget(const sds_name entity);
int SDS_CALL sds_entmod(const struct sds_resbuf* list);
/* mode is passed through for the host; the scriptable host treats it like
 * sds_entmod. */
int SDS_CALL sds_entmod_ex(const struct sds_resbuf* list, int mode);
int SDS_CALL sds_entdel(const sds_name entity);
int SDS_CALL sds_entmake(const struct sds_resbuf* list);
int SDS_CALL sds_entmakex(const struct sds_resbuf* list, sds_name result);
int SDS_CALL sds_namedobjdict(sds_name result);
struct sds_resbuf* SDS_CALL sds_dictsearch(const sds_name dictionary, const char* key, int next);
int SDS_CALL sds_dictadd(const sds_name dictionary, const char* key, const sds_name object);
int SDS_CALL sds_dictdel(const sds_name dictionary, const char* key);

/* Selection sets. sds_ssadd with a null set makes a new one. */
int SDS_CALL sds_ssadd(const sds_name entity, const sds_name set, sds_name result);
int SDS_CALL sds_sslength(const sds_name set, long* length);
int SDS_CALL sds_ssname(const sds_name set, long index, sds_name entity);
int SDS_CALL sds_ssfree(sds_name set);
int SDS_CALL sds_xformss(const sds_name set, sds_matrix matrix);
/* Drags the set: transform is called with each cursor point; the final
 * point goes to result. RTNORM, RTNONE (Enter) or RTCAN. */
int SDS_CALL sds_draggen(const sds_name set, const char* prompt, int cursor,
                         sds_dragfunc transform, sds_point result);

/* 1 opens an undo group, 0 closes the innermost one. */
int SDS_CALL sds_undogroup(int begin);

/* User input. Enter gives RTNONE, Escape RTCAN, a keyword of sds_initget
 * RTKWORD (read it with sds_getinput). Points are in the current UCS. */
int SDS_CALL sds_initget(int flags, const char* keywords);
int SDS_CALL sds_getstring(int allow_spaces, const char* prompt, char* result);
int SDS_CALL sds_getpoint(const sds_point base, const char* prompt, sds_point result);
int SDS_CALL sds_getdist(const sds_point base, const char* prompt, sds_real* result);
/* Result in radians. */
int SDS_CALL sds_getangle(const sds_point base, const char* prompt, sds_real* result);
int SDS_CALL sds_getreal(const char* prompt, sds_real* result);
int SDS_CALL sds_getint(const char* prompt, int* result);
int SDS_CALL sds_getkword(const char* prompt, char* result);
int SDS_CALL sds_getinput(char* result);
/* The callback gets SDS_CBMOUSEMOVE for each cursor move of a point, distance
 * or angle prompt and SDS_CBDRAGEND when the prompt ends; null removes it. */
int SDS_CALL sds_setcallbackfunc(sds_callbackfunc callback);

/* Temporary vectors: RTSHORT colour, then pairs of RT3DPOINT (or RTPOINT)
 * end points; a list drawn again removes itself. transform may be null. */
int SDS_CALL sds_grvecs(const struct sds_resbuf* vectors, sds_matrix transform);
int SDS_CALL sds_redraw(const sds_name entity, int mode);

/* Host memory and lists. sds_buildlist takes type/value pairs ending with 0
 * (use RTDXF0 for group 0); value types as in sds_command, DXF groups by
 * their code's range. */
struct sds_resbuf* SDS_CALL sds_buildlist(int type, ...);
struct sds_resbuf* SDS_CALL sds_newrb(int type);
int SDS_CALL sds_relrb(struct sds_resbuf* list);
void* SDS_CALL sds_malloc(size_t size);
void* SDS_CALL sds_calloc(size_t count, size_t size);
void SDS_CALL sds_free(void* memory);

/* Geometry. Coordinate systems for sds_trans are RTSHORT 0 (world) and 1
 * (current UCS), or RTSHORT 2 (display). */
sds_real SDS_CALL sds_angle(const sds_point from, const sds_point to);
sds_real SDS_CALL sds_distance(const sds_point from, const sds_point to);
void SDS_CALL sds_polar(const sds_point base, sds_real angle, sds_real distance, sds_point result);
int SDS_CALL sds_osnap(const sds_point point, const char* modes, sds_point result);
int SDS_CALL sds_trans(const sds_point point, const struct sds_resbuf* from,
                       const struct sds_resbuf* to, int displacement, sds_point result);

/* The view: its window, and the projection of a UCS point through the view
 * plane (ucs2rp) to view pixels (rp2pix, rp2pix_double). */
int SDS_CALL sds_getviewhwnd(struct HWND__** view_window);
int SDS_CALL sds_ucs2rp(const sds_point ucs_point, sds_point view_point);
int SDS_CALL sds_rp2pix(const sds_point view_point, int* x, int* y);
int SDS_CALL sds_rp2pix_double(const sds_point view_point, double* x, double* y);

#ifdef __cplusplus
}
#endif

#endif
