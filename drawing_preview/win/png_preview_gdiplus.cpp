// PNG previews decoded with GDI+ into a plain 24-bit packed bitmap.
#include "drawing_preview/core/png_preview.h"

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include "support/win/unique_handle.h"
#include "drawing_preview/core/packed_dib.h"

namespace drawing_preview {
namespace {

using namespace Gdiplus;

// Starts GDI+ for the lifetime of one object and shuts it down only if the start succeeded, so a
// failed start never gets a matching shutdown.
class GdiplusSession {
public:
    GdiplusSession() {
        GdiplusStartupInput input;
        ok_ = GdiplusStartup(&token_, &input, nullptr) == Ok;
    }
    ~GdiplusSession() {
        if (ok_) GdiplusShutdown(token_);
    }
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// Owns a bitmap made through the flat GDI+ functions and disposes of it when it leaves scope; a
// null pointer is left alone.
struct GpBitmapOwner {
    GpBitmap* bitmap = nullptr;
    ~GpBitmapOwner() {
        if (bitmap) DllExports::GdipDisposeImage(bitmap);
    }
};

// The part of the decoded picture to convert, from its full size.
struct Part {
    UINT left, top, width, height;
};

// Decodes the picture and converts the part that `choose(width, height)` gives.
template <typename ChoosePart>
bool decode_part(std::span<const std::uint8_t> png, std::vector<std::uint8_t>& dib, ChoosePart&& choose) {
    // Cleared first, so every false return below leaves an empty result.
    dib.clear();
    // The upper bound keeps the later cast of the size to UINT exact.
    if (png.empty() || png.size() > 0x7FFFFFFF) return false;
    // Declared before the stream, the image and the locked bits, so it is destroyed after all of
    // them and GDI+ shuts down only once they are released.
    GdiplusSession session;
    if (!session.ok()) return false;
    support::com_ptr<IStream> stream(SHCreateMemStream(png.data(), static_cast<UINT>(png.size())));
    if (!stream) return false;
    GpBitmapOwner image;
    if (DllExports::GdipCreateBitmapFromStream(stream.get(), &image.bitmap) != Ok || !image.bitmap) return false;
    UINT width = 0, height = 0;
    if (DllExports::GdipGetImageWidth(image.bitmap, &width) != Ok ||
        DllExports::GdipGetImageHeight(image.bitmap, &height) != Ok)
        return false;
    // The bounds are checked before choose runs, so the part it returns and the INT casts below
    // only see sides up to kMaxPngPreviewSide.
    if (width == 0 || height == 0 || width > kMaxPngPreviewSide || height > kMaxPngPreviewSide) return false;
    const Part part = choose(width, height);

    GpRect rect(static_cast<INT>(part.left), static_cast<INT>(part.top), static_cast<INT>(part.width),
                static_cast<INT>(part.height));
    BitmapData data{};
    // The lock converts whatever pixel format the PNG decoded to into 32-bit ARGB, for the chosen
    // rectangle only.
    if (DllExports::GdipBitmapLockBits(image.bitmap, &rect, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
        return false;
    // The bits are unlocked on every way out, also when the copy runs out of memory.
    struct LockedBits {
        GpBitmap* bitmap;
        BitmapData* data;
        ~LockedBits() { DllExports::GdipBitmapUnlockBits(bitmap, data); }
    } locked{image.bitmap, &data};
    const auto* first = static_cast<const std::uint32_t*>(data.Scan0);
    const bool top_down = data.Stride > 0;
    if (top_down) {
        // Stride is in bytes; dividing by 4 gives the row step in 32-bit pixels, the unit the span
        // and plain_dib_from_argb take.
        const std::size_t stride = static_cast<std::size_t>(data.Stride) / 4;
        dib = plain_dib_from_argb(static_cast<std::int32_t>(part.width), static_cast<std::int32_t>(part.height),
                                  std::span<const std::uint32_t>(first, stride * part.height), stride);
    }
    // Success is judged by the converted bytes, so a conversion that gives nothing reports false.
    return !dib.empty();
}

// Where a window of `window` pixels cuts a side of `side` pixels centred in it.
void centre_cut(UINT side, UINT window, UINT& start, UINT& length) {
    // Example: side 1000 in window 300 gives start 350, length 300; side 200 in window 300 gives
    // start 0, length 200.
    start = side > window ? (side - window) / 2 : 0;
    length = side > window ? window : side;
}

}  // namespace

bool decode_png_preview(std::span<const std::uint8_t> png, std::vector<std::uint8_t>& dib) {
    // The whole picture, from its top-left corner.
    return decode_part(png, dib, [](UINT width, UINT height) { return Part{0, 0, width, height}; });
}

bool decode_png_preview_centre(std::span<const std::uint8_t> png, unsigned max_width, unsigned max_height,
                               std::vector<std::uint8_t>& dib) {
    // A zero window would give an empty part, so it is refused before anything is decoded.
    if (max_width == 0 || max_height == 0) {
        dib.clear();
        return false;
    }
    return decode_part(png, dib, [&](UINT width, UINT height) {
        Part part{};
        centre_cut(width, max_width, part.left, part.width);
        centre_cut(height, max_height, part.top, part.height);
        return part;
    });
}

}  // namespace drawing_preview
