// A bitmap made over a pixel buffer, kept together with the buffer. The
// bitmap reads the buffer until it is disposed of, so on every way the pair
// goes (destroyed, cleared, moved over, given new contents) the bitmap goes
// first. Portable: the owners are parameters (GDI+ bitmap and descriptor in
// the plug-in, recording stand-ins in tests).
#pragma once

#include <utility>

namespace raster {

// `Bitmap` and `Pixels` are movable owners with reset(); either may be empty.
template <typename Bitmap, typename Pixels>
struct BitmapOverPixels {
    Pixels descriptor;  // declared first: destroyed last
    Bitmap bitmap;

    BitmapOverPixels() = default;
    BitmapOverPixels(BitmapOverPixels&&) noexcept = default;
    BitmapOverPixels& operator=(BitmapOverPixels&& other) noexcept {
        if (this != &other) Replace(std::move(other.bitmap), std::move(other.descriptor));
        return *this;
    }
    ~BitmapOverPixels() { Clear(); }

    void Clear() {
        bitmap.reset();
        descriptor.reset();
    }
    // The old bitmap, then the old buffer, go before the new pair is taken.
    void Replace(Bitmap new_bitmap, Pixels new_descriptor) {
        Clear();
        descriptor = std::move(new_descriptor);
        bitmap = std::move(new_bitmap);
    }
};

}  // namespace raster
