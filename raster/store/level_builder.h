// Builds a reduced level of an image at an exact size: an exact area-averaging
// resampler for the common pixel formats, GDI+ scaling for the rest and for
// every case a resampler declines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raster/store/gdiplus_support.h"

namespace palumen {

// A level's pixels: the GDI+ BitmapData record and the buffer it describes.
// The level's bitmap is created over that buffer, so the descriptor must
// outlive the bitmap. While the preview is packed, `pixels` is empty,
// `packed` holds the stream and the level has no bitmap.
struct PixelDescriptor {
    Gdiplus::BitmapData data{};
    std::unique_ptr<std::uint8_t[]> pixels;
    std::vector<std::uint8_t> packed;
};

// A new bitmap of width x height made from `source` (read through
// `source_descriptor` when given, else through GdipBitmapLockBits), or
// nothing. `descriptor` receives the level's pixels when a resampler built
// it and is reset otherwise. `mono` selects the GDI+ fallback's nearest-
// neighbour modes; `line_emphasis` applies to 16-bit grey levels.
unique_gp_bitmap BuildLevel(Gdiplus::GpBitmap* source, const PixelDescriptor* source_descriptor, std::uint32_t width,
                            std::uint32_t height, bool mono, std::unique_ptr<PixelDescriptor>& descriptor,
                            bool line_emphasis);

// Pixels of a bitmap (all or a rectangle) read through GdipBitmapLockBits
// in a given format; unlocked when this goes. GDI+ supplies the buffer:
// given one of ours, Wine's GDI+ leaves out the last, partial byte of 1- and
// 4-bit rows. Level building and the crop of a drawing share it.
class LockedPixels {
public:
    LockedPixels(Gdiplus::GpBitmap* bitmap, Gdiplus::PixelFormat format, UINT x, UINT y, UINT width, UINT height);
    ~LockedPixels();
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;
    bool ok() const { return locked_; }
    const Gdiplus::BitmapData& data() const { return data_; }

private:
    Gdiplus::GpBitmap* bitmap_;
    Gdiplus::BitmapData locked_data_{};  // as GDI+ gave it, for the unlock
    Gdiplus::BitmapData data_{};         // the part asked for
    bool locked_ = false;
};

// The palette of an indexed bitmap as 0xAARRGGBB colours; empty when GDI+ gives none.
std::vector<std::uint32_t> PaletteOf(Gdiplus::GpBitmap* bitmap);

// Pixels read out of bitmaps and descriptors by level building and crops.
extern std::uint64_t g_pixels_fetched;
// Levels built (resampled or scaled by GDI+), temporary ones included.
extern std::uint64_t g_levels_built;

// A bitmap over a descriptor's unpacked pixels, or nothing.
unique_gp_bitmap BitmapOverDescriptor(const PixelDescriptor& descriptor);

}  // namespace palumen
