/*
 * Has a plug-in's RasterDrawtoFrame export draw into a bitmap the size of the view. The export is
 * looked up by name, and paint_view_bitmap supplies a device context over the bitmap, filled with
 * request.fill. The lambda packs the request into the 44-byte record the export takes, with the
 * address of the device-context object first. The export's return value goes to result. When the
 * export is missing, an error text is set and nothing is painted.
 */
#include "host/frame_picture.h"

#include <windows.h>

#include <cstring>

#include "host/application_link.h"
#include "host/view_picture.h"

namespace host {
namespace {

// The host's device-context object: something first, the handle in its
// second 32-bit word.
struct DeviceContextObject {
    std::uint32_t kind = 0x4443;
    HDC dc = nullptr;
};
// Pointers and handles are copied into 4-byte slots of the record, so the layout only holds where
// a device-context handle is 32 bits wide.
static_assert(sizeof(HDC) == 4, "the frame record is a 32-bit layout");

using RasterDrawtoFrameFn = int(__cdecl*)(void*);

}  // namespace

bool render_frame(const Application& drawer, const FrameRequest& request, std::vector<std::uint32_t>& pixels,
                  int& result, std::string& error) {
    auto draw = reinterpret_cast<RasterDrawtoFrameFn>(reinterpret_cast<void*>(drawer.find("RasterDrawtoFrame")));
    if (!draw) {
        error = "the plug-in exports no RasterDrawtoFrame";
        return false;
    }
    return paint_view_bitmap(
        request.fill,
        [&](HDC dc) {
            DeviceContextObject object;
            object.dc = dc;
            unsigned char record[44] = {};
            // With null_device_context the record's first slot holds a null pointer instead of the
            // object's address.
            const void* object_address = request.null_device_context ? nullptr : &object;
            const char* name = request.image.c_str();
            const std::int32_t sides[] = {request.left, request.top, request.right, request.bottom};
            const std::int32_t settings[] = {request.brightness, request.contrast, request.fade,
                                             request.draw_nothing ? 1 : 0};
            // Layout of the 44 bytes: the object pointer is at 0, bytes 4 to 7 stay zero, the four
            // sides fill 8 to 23, and the name pointer sits at 24. Brightness, contrast, fade and
            // the draw-nothing flag fill 28 to 43.
            std::memcpy(record + 0, &object_address, 4);
            std::memcpy(record + 8, sides, sizeof sides);
            std::memcpy(record + 24, &name, 4);
            std::memcpy(record + 28, settings, sizeof settings);
            result = draw(record);
        },
        pixels, error);
}

}  // namespace host
