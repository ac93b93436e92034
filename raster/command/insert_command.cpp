/*
 * Attaches a raster image to the drawing, either from a request record or by prompting, and
 * refreshes an existing image entity after its file changed. RunInsertCommand reads the file's
 * pixel size through GDI+. It then asks for insertion point, scale and rotation while a host
 * callback draws a rubber-band outline from the shared DragState. Only after that does it find or
 * create the image dictionary and definition, make the IMAGE entity and link both through an
 * IMAGEDEF_REACTOR. DragSession points the global g_drag at one state for one prompt and
 * afterwards restores a callback that only returns RTNORM.
 */
#include "raster/command/insert_command.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_interface/sds.h"
#include "raster/core/insert_settings.h"
#include "raster/core/record_layouts.h"
#include "raster/sds/result_lists.h"
#include "raster/store/gdiplus_support.h"
#include "raster/store/image_files.h"
#include "raster/store/image_info.h"
#include "support/core/guarded_call.h"
#include "support/win/text_encoding.h"

namespace palumen {
namespace {

namespace gdip = Gdiplus::DllExports;
using raster::Point3;
using raster::ReadField;
namespace request_layout = raster::insert_request;

// A prompt from the library's string table, or the built-in text when the
// library has none (it ships none).
std::string Text(unsigned id, const char* built_in) {
    // The module holding this code is found from this function's own address; the
    // unchanged-refcount flag means the handle needs no release.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Text), &module);
    char buffer[512];
    // A missing string id makes LoadStringA return 0, so the built-in text is used; longer strings
    // are cut to the 512-byte buffer.
    if (module && LoadStringA(module, id, buffer, sizeof buffer) > 0) return buffer;
    return built_in;
}

// Pixel dimensions and dots per inch of an image file; a zero width or height marks a file that
// GDI+ could not open.
struct PixelSize {
    std::uint32_t width = 0, height = 0;
    double horizontal_dpi = 0, vertical_dpi = 0;
};

// Size and resolution as GDI+ reads them; a zero size when it cannot.
PixelSize ReadPixelSize(const std::string& path) {
    PixelSize size;
    // Without GDI+ the size stays zero, which callers treat as an unreadable file.
    if (!EnsureGdiplus()) return size;
    const std::wstring wide = support::ansi_to_wide(path);
    unique_gp_bitmap bitmap;
    // A file that cannot be opened keeps the zero size; the getters below are not checked, so a
    // failed one leaves its 0.
    if (gdip::GdipCreateBitmapFromFile(wide.c_str(), bitmap.put()) != Gdiplus::Ok || !bitmap) return size;
    UINT w = 0, h = 0;
    Gdiplus::REAL x = 0, y = 0;
    gdip::GdipGetImageWidth(bitmap.get(), &w);
    gdip::GdipGetImageHeight(bitmap.get(), &h);
    gdip::GdipGetImageHorizontalResolution(bitmap.get(), &x);
    gdip::GdipGetImageVerticalResolution(bitmap.get(), &y);
    return {w, h, x, y};
}

// Installed when a drag session ends, so later host callbacks do nothing and report success.
int ReturnNormal(int, double*, double*, double*) { return RTNORM; }

// What the drag callback needs; one command at a time.
struct DragState {
    // The insertion point the outline is drawn from, in the coordinates the prompts return.
    Point3 base{};
    double angle = 0;
    // Image height over width in pixels, which sets the V side from the U length.
    double aspect = 1;
    double fixed_length = 0;
    // With measure_distance the U length is the cursor's distance from base, else fixed_length.
    // With measure_angle the rotation is the cursor's angle from base, else angle. The length is
    // then multiplied by length_factor, so the scale prompt can show scale times base width.
    bool measure_distance = false;
    bool measure_angle = false;
    double length_factor = 1;
    unique_list outline;  // the vectors shown now
};
// Set only while a DragSession lives; the callback signature carries no context, so the state is
// reached through this pointer.
DragState* g_drag = nullptr;

void EraseOutline(DragState& drag) {
    // Temporary vectors drawn again disappear.
    if (drag.outline) sds_grvecs(drag.outline.get(), nullptr);
    drag.outline.reset();
}

// The prompt ended: the host erases its temporary vectors itself, so the
// outline is forgotten, not drawn again (that would show it once more).
void ReleaseOutline(DragState& drag) { drag.outline.reset(); }

void ShowOutline(DragState& drag, double angle, double length) {
    const raster::ImageCorners c = raster::CornersOf(drag.base, angle, length, drag.aspect);
    // The previous outline is erased before the new list replaces it, so the old one does not stay
    // on screen.
    EraseOutline(drag);
    // The closed outline, corner by corner.
    const std::vector<Point3> ends = {drag.base, c.u_end, c.corner, c.v_end, drag.base};
    // Each segment is a short list holding a 256 code and two points. tail is walked to the end of
    // each appended list so the four segments chain into one.
    sds_resbuf* first = nullptr;
    sds_resbuf** tail = &first;
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        sds_resbuf* segment = sds_buildlist(RTSHORT, 256, RT3DPOINT, ends[i].data(), RT3DPOINT, ends[i + 1].data(), 0);
        // When a list cannot be built the outline stops there, showing only the segments already
        // chained.
        if (!segment) break;
        *tail = segment;
        while (*tail) tail = &(*tail)->rbnext;
    }
    // The list is kept so the next move, or EraseOutline, can draw it again to erase it.
    drag.outline.reset(first);
    if (drag.outline) sds_grvecs(drag.outline.get(), nullptr);
}

int FollowCursor(int event, double* x, double* y, double* z) {
    DragState* drag = g_drag;
    // Events that arrive when no session is active are ignored.
    if (!drag) return RTNORM;
    if (event == SDS_CBDRAGEND) {
        ReleaseOutline(*drag);
        return RTNORM;
    }
    // Other events and missing coordinates leave the outline as it is.
    if (event != SDS_CBMOUSEMOVE || !x || !y || !z) return RTNORM;
    sds_point cursor = {*x, *y, *z}, snapped = {*x, *y, *z};
    const std::string modes = raster::ObjectSnapModes(ShortVariable("OSMODE").value_or(0));
    // No modes (the command holds OSMODE at 0) or no snap: the cursor itself.
    if (sds_osnap(cursor, modes.c_str(), snapped) != RTNORM || modes.empty())
        std::memcpy(snapped, cursor, sizeof snapped);
    // Example: with length_factor 2.5 (a base width) and the cursor 4 units from base, the
    // outline's U side is 10 units long.
    const double length =
        (drag->measure_distance ? sds_distance(drag->base.data(), snapped) : drag->fixed_length) * drag->length_factor;
    const double angle = drag->measure_angle ? sds_angle(drag->base.data(), snapped) : drag->angle;
    ShowOutline(*drag, angle, length);
    return RTNORM;
}

// Called by the host for every cursor move: a failure (no memory for the
// outline) is the callback's error result, never an exception in the host.
int DragCallback(int event, double* x, double* y, double* z) {
    return support::GuardedCall(RTERROR, [&] { return FollowCursor(event, x, y, z); });
}

// The drag callback for one prompt; replaced by one that only returns
// RTNORM, and the outline removed, however the prompt ends.
class DragSession {
public:
    // Only one session may exist at a time: a second would overwrite g_drag, and when it ended it
    // would clear g_drag for the first one too.
    explicit DragSession(DragState& drag) : drag_(drag) {
        g_drag = &drag_;
        sds_setcallbackfunc(DragCallback);
    }
    ~DragSession() {
        // FollowCursor also checks g_drag, so an event that arrives after this destructor has run
        // does nothing.
        sds_setcallbackfunc(ReturnNormal);
        ReleaseOutline(drag_);
        g_drag = nullptr;
    }
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

private:
    DragState& drag_;
};

// OSMODE at 0 while the command asks for points; restored on every way out.
class SnapModesOff {
public:
    // When OSMODE cannot be read, nothing is changed and nothing is restored.
    SnapModesOff() : saved_(ShortVariable("OSMODE")) {
        if (saved_) SetShortVariable("OSMODE", 0);
    }
    ~SnapModesOff() {
        if (saved_) SetShortVariable("OSMODE", *saved_);
    }
    SnapModesOff(const SnapModesOff&) = delete;
    SnapModesOff& operator=(const SnapModesOff&) = delete;

private:
    std::optional<short> saved_;
};

// The defaults describe an interactive run with every value asked for; display is written to the
// image as group 70.
struct Settings {
    bool prompt_point = true, prompt_scale = true, prompt_rotation = true;
    Point3 point{};
    double rotation = 0, width = 0;
    PixelSize pixels;
    short display = 7;
    std::string file_name, key;
};

struct Geometry {
    Point3 point, u_end, v_end, corner;
};

// Converts a point from UCS (code 1) to world (code 0); world starts as a copy of the input point.
Point3 ToWorld(const Point3& ucs) {
    sds_resbuf from{}, to{};
    from.restype = to.restype = RTSHORT;
    from.resval.rint = 1;
    to.resval.rint = 0;
    Point3 world = ucs;
    sds_trans(ucs.data(), &from, &to, 0, world.data());
    return world;
}

// The U side's length through the scale prompt (with the unit loop when the
// resolution is known); nothing when the user cancels or a prompt fails.
std::optional<double> AskLength(const Settings& settings, DragState& drag) {
    // A zero width does not reach here, because RunInsertCommand stops on a zero pixel size before
    // asking.
    const double aspect = settings.pixels.height / double(settings.pixels.width);
    drag.aspect = aspect;
    // During the scale prompt the outline is drawn unrotated when rotation is asked next;
    // otherwise it uses the given rotation.
    drag.angle = settings.prompt_rotation ? 0.0 : settings.rotation;
    drag.measure_distance = true;
    drag.measure_angle = false;
    // Without a scale prompt, the request's width is the U length as is.
    if (!settings.prompt_scale) return settings.width;
    // Unit 1 is used here only to learn whether the DPI yields a base size at all.
    const bool resolution_known = raster::BaseSizeFor(settings.pixels.width, settings.pixels.height,
                                                      settings.pixels.horizontal_dpi, settings.pixels.vertical_dpi, 1)
                                      .has_value();
    double scale = 1;
    // Without a base size, the typed distance is the U length itself, and Enter gives 1.
    if (!resolution_known) {
        drag.length_factor = 1.0;
        DragSession session(drag);
        const int result = sds_getdist(settings.point.data(), Text(117, "\nScale: ").c_str(), &scale);
        if (result == RTNONE) return 1.0;
        if (result != RTNORM) return std::nullopt;
        return scale;
    }
    // Each pass reads INSUNITS again, so a unit chosen through the keyword changes the base size
    // that is shown and used on the next pass.
    for (;;) {
        const std::optional<short> insunits = ShortVariable("INSUNITS");
        const int unit = insunits.value_or(1);
        const auto base = raster::BaseSizeFor(settings.pixels.width, settings.pixels.height,
                                              settings.pixels.horizontal_dpi, settings.pixels.vertical_dpi,
                                              insunits && *insunits >= 0 && *insunits <= 20 ? unit : 1);
        sds_printf(Text(60, "\nBase image size: Width: %lf, Height: %lf, %s").c_str(), base->width, base->height,
                   raster::UnitName(unit));
        // The drag shows scale times base width, which matches the value returned below.
        drag.length_factor = base->width;
        int result;
        {
            // The session is scoped to this block, so the outline callback is gone before the unit
            // prompt is shown.
            DragSession session(drag);
            sds_initget(0, Text(82, "Unit").c_str());
            result = sds_getdist(settings.point.data(), Text(3, "\nScale or [Unit] <1.0>: ").c_str(), &scale);
        }
        if (result == RTKWORD) {
            char prompt[512];
            std::snprintf(prompt, sizeof prompt,
                          Text(83, "\nEnter unit [MM/Centimeter/Meter/Kilometer/Inch/Foot/Yard/MILe/Unitless] <%s>: ").c_str(),
                          raster::UnitName(unit));
            sds_initget(0, Text(84, "MM Centimeter Meter Kilometer Inch Foot Yard MILe Unitless ~-MM ~_Centimeter "
                                    "~_Meter ~_Kilometer ~_Inch ~_Foot ~_Yard ~_MILe ~_Unitless")
                               .c_str());
            char answer[SDS_MAX_TEXT] = {};
            const int chosen = sds_getkword(prompt, answer);
            // Cancel or error ends the whole command; Enter keeps the current unit.
            if (chosen != RTNORM && chosen != RTNONE) return std::nullopt;
            // An unlisted or empty answer keeps the unit.
            if (auto value = raster::UnitOfKeyword(answer)) SetShortVariable("INSUNITS", *value);
            continue;
        }
        if (result == RTNONE) scale = 1.0;
        else if (result != RTNORM) return std::nullopt;
        // Example: base width 2.5 in the current unit and scale 4 give a U side of 10.
        return scale * base->width;
    }
}

std::optional<Geometry> AskGeometry(Settings& settings) {
    // OSMODE stays 0 for every point, distance and angle prompt below, and is restored on any
    // return.
    SnapModesOff snap_off;
    if (settings.prompt_point) {
        sds_point point = {0, 0, 0};
        const int result = sds_getpoint(nullptr, Text(2, "\nInsertion point <0.0,0.0,0.0>: ").c_str(), point);
        // Only error and cancel stop here; Enter means the origin, and any other result is taken
        // as the picked point.
        if (result == RTERROR || result == RTCAN) return std::nullopt;
        if (result == RTNONE) {
            settings.point = {0, 0, 0};
        } else {
            settings.point = {point[0], point[1], point[2]};
            sds_printf("%lf,%lf,%lf", point[0], point[1], point[2]);
        }
    }
    // One DragState serves both the scale and the rotation prompt; its base is the insertion point
    // in UCS.
    DragState drag;
    drag.base = settings.point;
    const std::optional<double> length = AskLength(settings, drag);
    if (!length) return std::nullopt;
    double angle = settings.rotation;
    if (settings.prompt_rotation) {
        // For the rotation prompt the U length is fixed and the cursor sets the angle;
        // length_factor 1 keeps the length as computed.
        drag.measure_distance = false;
        drag.measure_angle = true;
        drag.fixed_length = *length;
        drag.length_factor = 1.0;
        drag.angle = 0;
        DragSession session(drag);
        // Drawn once before the prompt, so an outline is visible before the cursor first moves.
        ShowOutline(drag, 0, *length);
        const int result = sds_getangle(settings.point.data(), Text(4, "\nRotation in degrees <0.0>: ").c_str(), &angle);
        if (result == RTNONE) angle = 0;
        else if (result != RTNORM) return std::nullopt;
    }
    // Corners are computed in UCS from the final angle and length; each corner is then converted
    // to world for the entity.
    const double aspect = settings.pixels.height / double(settings.pixels.width);
    const raster::ImageCorners c = raster::CornersOf(settings.point, angle, *length, aspect);
    return Geometry{ToWorld(settings.point), ToWorld(c.u_end), ToWorld(c.v_end), ToWorld(c.corner)};
}

// The entity name from group -1 of an entity list, as two longs.
std::optional<std::array<long, 2>> NameOf(sds_resbuf* list) {
    sds_resbuf* name = FindGroup(list, -1);
    if (!name) return std::nullopt;
    return std::array<long, 2>{name->resval.rlname[0], name->resval.rlname[1]};
}

// Takes ownership of the list and frees it on return; a null list from a failed sds_buildlist
// gives nothing.
std::optional<std::array<long, 2>> Make(sds_resbuf* list) {
    unique_list owned(list);
    sds_name made;
    if (!owned || sds_entmakex(owned.get(), made) != RTNORM) return std::nullopt;
    return std::array<long, 2>{made[0], made[1]};
}

// The raster variables under "ACAD_IMAGE_VARS"; failures are ignored.
void EnsureRasterVariables(const sds_name dictionary) {
    unique_list found(sds_dictsearch(dictionary, "ACAD_IMAGE_VARS", 0));
    if (found) return;
    // The new object names the named object dictionary as its owner through the 330 inside the
    // reactor group.
    auto made = Make(sds_buildlist(RTDXF0, "RASTERVARIABLES", 102, "{ACAD_REACTORS", 330, dictionary, 102, "}", 70, 1,
                                   71, 1, 72, 1, 90, 2L, 0));
    if (made) sds_dictadd(dictionary, "ACAD_IMAGE_VARS", made->data());
}

// The ACAD_IMAGE_DICT entry, found or made; a made dictionary that cannot be added gives nothing.
std::optional<std::array<long, 2>> ImageDictionary(const sds_name dictionary) {
    unique_list found(sds_dictsearch(dictionary, "ACAD_IMAGE_DICT", 0));
    if (found) return NameOf(found.get());
    auto made = Make(sds_buildlist(RTDXF0, "DICTIONARY", 102, "{ACAD_REACTORS", 330, dictionary, 102, "}", 0));
    if (!made || sds_dictadd(dictionary, "ACAD_IMAGE_DICT", made->data()) != RTNORM) return std::nullopt;
    return made;
}

// Example: "maps/site.plan.tif" gives "site.plan". The dot is searched for only after the
// directory is cut, so "v1.2/photo" gives "photo".
std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:") + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// What a new definition holds, worked out before anything is added to the
// drawing: a failure (out of memory) then leaves the drawing as it was.
struct DefinitionData {
    std::string key;
    double size[3] = {};
    double pixel[3] = {};
};

DefinitionData PrepareDefinition(const Settings& settings) {
    DefinitionData data;
    // Keys longer than 255 characters are cut, and an empty key falls back to the file's base
    // name; the third entries of size and pixel stay zero.
    data.key = settings.key.substr(0, 255);
    if (data.key.empty()) data.key = BaseName(settings.file_name);
    const auto pixel_size = DefinitionPixelSize(settings.file_name, settings.pixels.width, settings.pixels.height);
    data.size[0] = settings.pixels.width, data.size[1] = settings.pixels.height;
    data.pixel[0] = pixel_size[0], data.pixel[1] = pixel_size[1];
    return data;
}

std::optional<std::array<long, 2>> Definition(const Settings& settings, const DefinitionData& data,
                                              const long* image_dictionary) {
    const char* key = data.key.c_str();
    unique_list found(sds_dictsearch(image_dictionary, key, 0));
    // An existing definition under the key is reused as it is, so this insert does not change its
    // file name or sizes.
    if (found) return NameOf(found.get());
    auto made = Make(sds_buildlist(RTDXF0, "IMAGEDEF", 102, "{ACAD_REACTORS", 330, image_dictionary, 102, "}", 100,
                                   "AcDbRasterImageDef", 90, 0L, 1, settings.file_name.c_str(), 10, data.size, 11,
                                   data.pixel, 280, 1, 281, 0, 0));
    if (!made) return std::nullopt;
    // The key is added only when a lookup after creation does not already find it, so the
    // dictionary does not get it twice.
    unique_list appeared(sds_dictsearch(image_dictionary, key, 0));
    if (!appeared && sds_dictadd(image_dictionary, key, made->data()) != RTNORM) return std::nullopt;
    // The new definition must read back before it is used.
    unique_list read_back(sds_entget(made->data()));
    if (!read_back) return std::nullopt;
    return made;
}

// The reactor: a group 360 in the image, one more 330 in the definition's
// reactor group.
bool Link(const long* image, const long* definition) {
    // The reactor refers back to the image through its 330 group.
    auto reactor = Make(sds_buildlist(RTDXF0, "IMAGEDEF_REACTOR", 90, 2L, 330, image, 0));
    if (!reactor) return false;
    // The image's 360 group, made holding a zero name, now receives the reactor's name.
    unique_list image_list(sds_entget(image));
    sds_resbuf* link = image_list ? FindGroup(image_list.get(), 360) : nullptr;
    if (!link) return false;
    link->resval.rlname[0] = (*reactor)[0];
    link->resval.rlname[1] = (*reactor)[1];
    if (sds_entmod_ex(image_list.get(), 1) != RTNORM) return false;

    unique_list definition_list(sds_entget(definition));
    if (!definition_list) return false;
    // The 102 "}" after "{ACAD_REACTORS" closes the reactor group.
    sds_resbuf* before = nullptr;
    bool inside = false;
    // Stops at the node whose successor is the first "}" after "{ACAD_REACTORS"; a "}" before that
    // group is ignored, and the loop ends at the last node.
    for (sds_resbuf* node = definition_list.get(); node->rbnext; node = node->rbnext) {
        sds_resbuf* next = node->rbnext;
        if (node->restype == 102 && node->resval.rstring && std::strcmp(node->resval.rstring, "{ACAD_REACTORS") == 0)
            inside = true;
        if (inside && next->restype == 102 && next->resval.rstring && std::strcmp(next->resval.rstring, "}") == 0) {
            before = node;
            break;
        }
    }
    if (!before) return false;
    sds_resbuf* added = sds_newrb(330);
    if (!added) return false;
    added->resval.rlname[0] = (*reactor)[0];
    added->resval.rlname[1] = (*reactor)[1];
    // Inserting after that node puts the new 330 last in the reactor group; the list now owns the
    // node and frees it with the rest.
    added->rbnext = before->rbnext;
    before->rbnext = added;
    return sds_entmod_ex(definition_list.get(), 1) == RTNORM;
}

// Returns false so a caller can report the failure and fail in one statement.
bool CannotAttach(const std::string& name) {
    sds_printf("\nCan not attach %s.", name.c_str());
    return false;
}

}  // namespace

// Reads settings from the request or by prompting; the drawing is changed only after every prompt
// has succeeded.
bool RunInsertCommand(const void* request) {
    Settings settings;
    std::string resolved_path;
    if (request) {
        // The request holds 32-bit values, which are read as the addresses of the strings.
        const auto* file = reinterpret_cast<const char*>(
            static_cast<std::uintptr_t>(ReadField<std::uint32_t>(request, request_layout::kFileName)));
        const auto* image_name = reinterpret_cast<const char*>(
            static_cast<std::uintptr_t>(ReadField<std::uint32_t>(request, request_layout::kImageName)));
        const bool key_from_file = ReadField<std::int32_t>(request, request_layout::kKeyFromFileName) != 0;
        if (!file || (!key_from_file && !image_name)) return false;  // nothing to read: nothing done
        settings.file_name = file;
        // With key_from_file, the whole file name as given, path included, becomes the key; it is
        // later cut to 255 characters.
        settings.key = key_from_file ? file : image_name;
        settings.display = ReadField<std::int16_t>(request, request_layout::kDisplayProperties);
        settings.prompt_point = ReadField<std::int32_t>(request, request_layout::kPromptPoint) != 0;
        settings.prompt_scale = ReadField<std::int32_t>(request, request_layout::kPromptScale) != 0;
        settings.prompt_rotation = ReadField<std::int32_t>(request, request_layout::kPromptRotation) != 0;
        settings.point = {ReadField<double>(request, request_layout::kPointX),
                          ReadField<double>(request, request_layout::kPointY),
                          ReadField<double>(request, request_layout::kPointZ)};
        settings.width = ReadField<double>(request, request_layout::kWidth);
        settings.rotation = ReadField<double>(request, request_layout::kRotation);
        // The found flag is not consulted here: an unresolved path leaves a zero pixel size, and
        // the attach fails below.
        resolved_path = ResolveImagePath(file).path;
    } else {
        // Asks until a name resolves; cancel or error returns false with no message.
        for (;;) {
            char typed[SDS_MAX_TEXT] = {};
            if (sds_getstring(1, Text(32, "\nEnter the name of the image file to be inserted: ").c_str(), typed) != RTNORM)
                return false;
            const ResolvedPath resolved = ResolveImagePath(typed);
            if (resolved.found) {
                // The name as typed, not the resolved path, is stored in the definition.
                settings.file_name = settings.key = typed;
                resolved_path = resolved.path;
                break;
            }
            sds_printf("%s", Text(33, "\nThe specified file does not exist. Please try again. ").c_str());
        }
    }
    settings.pixels = ReadPixelSize(resolved_path);
    if (settings.pixels.width == 0 || settings.pixels.height == 0) return CannotAttach(settings.file_name);

    const std::optional<Geometry> geometry = AskGeometry(settings);
    if (!geometry) return CannotAttach(settings.file_name);

    const DefinitionData definition_data = PrepareDefinition(settings);
    sds_name dictionary;
    // Failures from here on print no message.
    if (sds_namedobjdict(dictionary) != RTNORM) return false;
    EnsureRasterVariables(dictionary);
    const auto image_dictionary = ImageDictionary(dictionary);
    if (!image_dictionary) return false;
    const auto definition = Definition(settings, definition_data, image_dictionary->data());
    if (!definition) return false;

    // u and v are the world vectors of one pixel; for example, a U side of 10 units over 2000
    // pixels gives a u of length 0.005.
    const double w = settings.pixels.width, h = settings.pixels.height;
    double u[3], v[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = (geometry->u_end[i] - geometry->point[i]) / w;
        v[i] = (geometry->v_end[i] - geometry->point[i]) / h;
    }
    // The two clip boundary vertices run from -0.5 to w-0.5 and h-0.5, spanning exactly w by h
    // pixel units.
    const double size[3] = {w, h, 0}, first_vertex[3] = {-0.5, -0.5, 0}, last_vertex[3] = {w - 0.5, h - 0.5, 0};
    // The 360 group starts with a zero name; Link replaces it with the reactor.
    const long no_reactor[2] = {0, 0};
    auto image = Make(sds_buildlist(RTDXF0, "IMAGE", 90, 0L, 10, geometry->point.data(), 11, u, 12, v, 13, size, 340,
                                    definition->data(), 70, static_cast<int>(settings.display), 100, "AcDbEntity", 100,
                                    "AcDbRasterImage", 410, "Model", 280, 0, 281, 50, 282, 50, 283, 0, 360, no_reactor,
                                    71, 1, 91, 2L, 14, first_vertex, 14, last_vertex, 0));
    if (!image) return CannotAttach(settings.file_name);
    // The image already exists when Link runs; Link's result alone decides the return value.
    return Link(image->data(), definition->data());
}

bool UpdateImageEntity(const void* update) {
    if (!update) return false;
    const auto* file = reinterpret_cast<const char*>(
        static_cast<std::uintptr_t>(ReadField<std::uint32_t>(update, raster::update_record::kFileName)));
    if (!file) return false;
    // The entity name comes from two consecutive 32-bit fields.
    const long entity[2] = {ReadField<std::int32_t>(update, raster::update_record::kEntityName),
                            ReadField<std::int32_t>(update, raster::update_record::kEntityName + 4)};
    PixelSize pixels = ReadPixelSize(ResolveImagePath(file).path);
    // An unreadable file still updates the entity, as 1 by 1 pixels.
    if (pixels.width == 0 || pixels.height == 0) pixels.width = pixels.height = 1;

    unique_list image(sds_entget(entity));
    sds_resbuf* size = image ? FindGroup(image.get(), 13) : nullptr;
    sds_resbuf* link = image ? FindGroup(image.get(), 340) : nullptr;
    if (!size || !link) return false;
    size->resval.rpoint[0] = pixels.width;
    size->resval.rpoint[1] = pixels.height;
    size->resval.rpoint[2] = 0;
    // The definition is the object named by the image's 340 group.
    unique_list definition(sds_entget(link->resval.rlname));
    sds_resbuf* name = definition ? FindGroup(definition.get(), 1) : nullptr;
    sds_resbuf* definition_size = definition ? FindGroup(definition.get(), 10) : nullptr;
    sds_resbuf* pixel_size = definition ? FindGroup(definition.get(), 11) : nullptr;
    if (!name || !definition_size || !pixel_size) return false;
    // The new text replaces the old one in the list, which then owns it:
    // releasing the list frees each text exactly once.
    auto* text = static_cast<char*>(sds_calloc(std::strlen(file) + 1, 1));
    if (!text) return false;
    std::strcpy(text, file);
    sds_free(name->resval.rstring);
    name->resval.rstring = text;
    definition_size->resval.rpoint[0] = pixels.width;
    definition_size->resval.rpoint[1] = pixels.height;
    definition_size->resval.rpoint[2] = 0;
    // The pixel size every updated definition gets.
    for (int i = 0; i < 2; ++i) pixel_size->resval.rpoint[i] = 1.0 / 180;
    pixel_size->resval.rpoint[2] = 0;
    // The definition is written first; if that write fails, the image is left as it was because &&
    // stops.
    return sds_entmod_ex(definition.get(), 1) == RTNORM && sds_entmod_ex(image.get(), 1) == RTNORM;
}

std::array<double, 2> DefinitionPixelSize(const std::string& file_name, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> info(image_info_layout::kPath + kMaxPathBytes, 0);  // zeroed: a missing file reads as 0
    GetImageInfo(file_name.c_str(), info.data());
    return raster::DefaultPixelSize(ReadField<std::int32_t>(info.data(), image_info_layout::kFormatCode), width, height);
}

}  // namespace palumen
