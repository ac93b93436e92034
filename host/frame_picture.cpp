#include "host/frame_picture.h"

#include <windows.h>

#include <cstring>

#include "host/application_link.h"
#include "host/host_state.h"
#include "support/win/unique_handle.h"

namespace host {
namespace {

// The host's device-context object: something first, the handle in its
// second 32-bit word.
struct DeviceContextObject {
    std::uint32_t kind = 0x4443;
    HDC dc = nullptr;
};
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
    const ViewSetup& setup = state().view.view();
    support::unique_hdc dc(CreateCompatibleDC(nullptr));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = setup.width_pixels;
    info.bmiHeader.biHeight = -setup.height_pixels;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    support::unique_hbitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap || !bits) {
        error = "cannot make the frame bitmap";
        return false;
    }
    HGDIOBJ old_bitmap = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, setup.width_pixels, setup.height_pixels};
    support::unique_hbrush fill(CreateSolidBrush(request.fill & 0xFFFFFF));
    FillRect(dc.get(), &all, fill.get());

    DeviceContextObject object;
    object.dc = dc.get();
    unsigned char record[44] = {};
    const void* object_address = request.null_device_context ? nullptr : &object;
    const char* name = request.image.c_str();
    const std::int32_t words[] = {request.left, request.top, request.right, request.bottom};
    const std::int32_t settings[] = {request.brightness, request.contrast, request.fade, request.draw_nothing ? 1 : 0};
    std::memcpy(record + 0, &object_address, 4);
    std::memcpy(record + 8, words, sizeof words);
    std::memcpy(record + 24, &name, 4);
    std::memcpy(record + 28, settings, sizeof settings);
    result = draw(record);
    GdiFlush();
    SelectObject(dc.get(), old_bitmap);
    const auto* p = static_cast<const std::uint32_t*>(bits);
    pixels.assign(p, p + std::size_t(setup.width_pixels) * setup.height_pixels);
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return true;
}

}  // namespace host
