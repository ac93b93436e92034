/*
 * Saves an HBITMAP as a PNG file through the GDI+ flat API, starting and shutting down GDI+ around
 * each call.
 */
#include "thumbnail/tools/png_writer.h"

#include <objidl.h>
#include <gdiplus.h>

namespace vespari {

bool save_bitmap_as_png(HBITMAP bitmap, const std::wstring& path) {
    using namespace Gdiplus;
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok) return false;
    // {557CF406-1A04-11D3-9A73-0000F81EF32E}: the built-in PNG encoder.
    const CLSID png_encoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    GpBitmap* image = nullptr;
    bool saved = false;
    if (DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Ok && image) {
        saved = DllExports::GdipSaveImageToFile(image, path.c_str(), &png_encoder, nullptr) == Ok;
        // The image is disposed before GdiplusShutdown, which must come only after every GDI+
        // object is released.
        DllExports::GdipDisposeImage(image);
    }
    GdiplusShutdown(token);
    return saved;
}

}  // namespace vespari
