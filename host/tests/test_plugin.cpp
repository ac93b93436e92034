// A tiny plug-in of the host's tests: it imports the SDS calls from the host
// executable, runs the dispatch loop of an application, and offers two
// exports the host calls directly.
#include <windows.h>

#include <cstring>

#include "host_interface/sds.h"

namespace {

char g_application_name[SDS_MAX_TEXT];

enum Function : short { kHello, kLeak, kDoubleFree, kAsk, kOutline, kModal, kFunctionCount };
const char* const kFunctionNames[kFunctionCount] = {"c:hello", "c:leak", "c:doublefree", "c:ask", "c:outline", "c:modal"};

int hello() {
    sds_resbuf* arguments = sds_getargs();
    int count = 0;
    for (sds_resbuf* node = arguments; node; node = node->rbnext) ++count;
    sds_relrb(arguments);
    sds_printf("\nHello, %d arguments.", count);
    sds_retvoid();
    return RTNORM;
}

int leak() {
    sds_buildlist(RTSTR, "kept", RTSHORT, 3, 0);  // never released, on purpose
    sds_retvoid();
    return RTNORM;
}

int double_free() {
    sds_resbuf* list = sds_buildlist(RTREAL, 1.5, 0);
    sds_relrb(list);
    sds_relrb(list);
    sds_retvoid();
    return RTNORM;
}

int ask() {
    sds_point point;
    int result = sds_getpoint(nullptr, "\nPoint: ", point);
    if (result == RTNORM) sds_printf("\n%g,%g,%g", point[0], point[1], point[2]);
    sds_retvoid();
    return result == RTNORM ? RTNORM : RTCAN;
}

// A red square of temporary vectors around the origin, 20 units wide.
int outline() {
    sds_point a = {-10, -10, 0}, b = {10, -10, 0}, c = {10, 10, 0}, d = {-10, 10, 0};
    sds_resbuf* vectors = sds_buildlist(RTSHORT, 1, RT3DPOINT, a, RT3DPOINT, b, RTSHORT, 1, RT3DPOINT, b, RT3DPOINT, c,
                                        RTSHORT, 1, RT3DPOINT, c, RT3DPOINT, d, RTSHORT, 1, RT3DPOINT, d, RT3DPOINT, a, 0);
    int result = sds_grvecs(vectors, nullptr);
    sds_relrb(vectors);
    sds_retvoid();
    return result;
}

// What a modal dialog does to its owner: disable the host's main window and
// enable it again (messages to a window of the host's thread).
int modal() {
    HWND main_window = nullptr;
    char name[SDS_MAX_TEXT];
    SDS_GetGlobals(name, &main_window, nullptr);
    if (!main_window) return RTERROR;
    EnableWindow(main_window, FALSE);
    BOOL was_disabled = !IsWindowEnabled(main_window);
    EnableWindow(main_window, TRUE);
    sds_printf("\nOwner disabled: %d", was_disabled ? 1 : 0);
    sds_retvoid();
    return RTNORM;
}

int dispatch() {
    int code = sds_getfuncode();
    switch (code) {
    case kHello: return hello();
    case kLeak: return leak();
    case kDoubleFree: return double_free();
    case kAsk: return ask();
    case kOutline: return outline();
    case kModal: return modal();
    default: sds_fail("Received nonexistent function code."); return RTERROR;
    }
}

}  // namespace

extern "C" __declspec(dllexport) void __cdecl SDS_EntryPoint() {
    SDS_GetGlobals(g_application_name, nullptr, nullptr);
    char* arguments[] = {g_application_name};
    sds_init(1, arguments);
    int reply = SDS_RSRSLT;
    for (;;) {
        int request = sds_link(reply);
        if (request < 0) {
            sds_printf("Test plug-in: bad status from sds_link() = %d\n", request);
            sds_exit(-1);
            return;
        }
        int outcome = RTNORM;
        if (request == SDS_RQXLOAD) {
            for (short i = 0; i < kFunctionCount && outcome == RTNORM; ++i)
                if (sds_defun(kFunctionNames[i], i) != RTNORM) outcome = RTERROR;
        } else if (request == SDS_RQSUBR) {
            outcome = dispatch();
        } else {
            reply = SDS_RSRSLT;
            continue;
        }
        reply = outcome == RTNORM ? SDS_RSRSLT : SDS_RSERR;
    }
}

// Called by the host directly, without the link.
extern "C" __declspec(dllexport) int __cdecl TestPluginEcho(const char* text) {
    return sds_printf("\n%s", text ? text : "(null)");
}

extern "C" __declspec(dllexport) int __cdecl TestPluginAskPoint(double* out) {
    return sds_getpoint(nullptr, "\nWhere? ", out);
}

// A stand-in drawing plug-in: the host's picture calls these for IMAGE
// entities. It fills a blue 10 x 10 square at the image's insertion point,
// which shows the draw record's name, device context and handle arrived.
namespace {
int g_handle_target = 0;
}

extern "C" __declspec(dllexport) void* __cdecl RasterAlloc(const char* name) {
    return name && *name ? &g_handle_target : nullptr;
}

extern "C" __declspec(dllexport) int __cdecl RasterFree(void*) { return 0; }

extern "C" __declspec(dllexport) int __cdecl RasterDraw(const unsigned char* record) {
    if (!record) return RTNORM;
    long name[2];
    HDC dc = nullptr;
    void* handle = nullptr;
    std::memcpy(name, record, 8);
    std::memcpy(&dc, record + 8, 4);
    std::memcpy(&handle, record + 12, 4);
    if (!dc || handle != &g_handle_target) return RTERROR;
    sds_resbuf* list = sds_entget(name);
    int result = RTERROR;
    for (sds_resbuf* node = list; node; node = node->rbnext) {
        if (node->restype != 10) continue;
        sds_point view_point;
        int x = 0, y = 0;
        sds_ucs2rp(node->resval.rpoint, view_point);
        sds_rp2pix(view_point, &x, &y);
        RECT square = {x, y - 9, x + 10, y + 1};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &square, blue);
        DeleteObject(blue);
        result = RTNORM;
    }
    sds_relrb(list);
    return result;
}
