/*
 * Builds reduced copies of a bitmap for the image levels. For the pixel formats the area resampler
 * reads, the source pixels come either straight from a descriptor's own buffer or from a GDI+ read
 * lock held by LockedPixels. The result is a descriptor that owns a zeroed buffer, with a GDI+
 * bitmap made over that buffer by BitmapOverDescriptor. Any other format, and any failure on that
 * path, falls back to GDI+ drawing the image into a bitmap it allocates itself, which carries no
 * descriptor.
 */
#include "raster/store/level_builder.h"

#include <new>
#include <optional>

#include "raster/core/area_resampler.h"
#include "raster/core/line_emphasis.h"

namespace palumen {
namespace {

using namespace Gdiplus;
namespace gdip = Gdiplus::DllExports;

std::optional<raster::SourceLayout> ResamplerFor(PixelFormat format) {
    // Formats without a resampler layout, such as the 48- and 64-bit ones, give nullopt and are
    // scaled by GDI+ instead.
    switch (format) {
    case PixelFormat1bppIndexed: return raster::SourceLayout::Coverage1;
    case PixelFormat16bppGrayScale: return raster::SourceLayout::Grey16;
    case PixelFormat24bppRGB: return raster::SourceLayout::Bgr24;
    case PixelFormat32bppARGB: return raster::SourceLayout::Bgra32;
    case PixelFormat4bppIndexed: return raster::SourceLayout::Indexed4;
    case PixelFormat8bppIndexed: return raster::SourceLayout::Indexed8;
    case PixelFormat16bppARGB1555: return raster::SourceLayout::Argb1555;
    default: return std::nullopt;
    }
}

// The palette of an indexed bitmap as 0xAARRGGBB colours; empty when GDI+ gives none.
}  // namespace

std::vector<std::uint32_t> PaletteOf(GpBitmap* bitmap) {
    INT size = 0;
    // The size must cover at least the palette header and its first entry before the bytes are
    // read as a ColorPalette.
    if (gdip::GdipGetImagePaletteSize(bitmap, &size) != Ok || size < static_cast<INT>(sizeof(ColorPalette)))
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    auto* palette = reinterpret_cast<ColorPalette*>(bytes.data());
    if (gdip::GdipGetImagePalette(bitmap, palette, size) != Ok) return {};
    const std::size_t room = (bytes.size() - offsetof(ColorPalette, Entries)) / sizeof(ARGB);
    // Count is capped by what the buffer holds: 1032 bytes have room for (1032 - 8) / 4 = 256
    // entries.
    const std::size_t count = palette->Count < room ? palette->Count : room;
    return std::vector<std::uint32_t>(palette->Entries, palette->Entries + count);
}

namespace {

unique_gp_bitmap Resample(GpBitmap* source, const PixelDescriptor* source_descriptor, PixelFormat format,
                          raster::SourceLayout layout, UINT source_width, UINT source_height, std::uint32_t width,
                          std::uint32_t height, std::unique_ptr<PixelDescriptor>& descriptor, bool line_emphasis) {
    // A null result here, like every early return below, sends BuildLevel on to GDI+ scaling.
    if (width > source_width || height > source_height) return {};  // the resamplers only reduce
    const raster::LevelLayout level_layout = raster::LevelLayoutFor(layout);
    const auto geometry = raster::LevelBufferGeometry(level_layout, width, height);
    if (!geometry) return {};

    std::optional<LockedPixels> locked;
    raster::SourcePixels pixels;
    // A descriptor with its own buffer is read directly. A descriptor without pixels, such as a
    // packed preview, or no descriptor at all, leads to locking the GDI+ bitmap instead.
    if (source_descriptor && source_descriptor->pixels) {
        const BitmapData& d = source_descriptor->data;
        pixels = {static_cast<const std::uint8_t*>(d.Scan0), d.Stride, d.Width, d.Height, layout, nullptr, 0};
        g_pixels_fetched += std::uint64_t{d.Width} * d.Height;
    } else {
        // The lock lives in locked until the function returns, so the rows stay valid through the
        // resampling below and are unlocked afterwards.
        locked.emplace(source, format, 0u, 0u, source_width, source_height);
        if (!locked->ok()) return {};
        const BitmapData& d = locked->data();
        pixels = {static_cast<const std::uint8_t*>(d.Scan0), d.Stride, d.Width, d.Height, layout, nullptr, 0};
    }
    std::vector<std::uint32_t> palette;
    if (layout == raster::SourceLayout::Indexed4 || layout == raster::SourceLayout::Indexed8) {
        palette = PaletteOf(source);
        // Indexed pixels cannot become colours without a palette, so an empty palette declines the
        // resampler.
        if (palette.empty()) return {};
        pixels.palette = palette.data();
        pixels.palette_count = static_cast<std::uint32_t>(palette.size());
    }

    // A nothrow allocation turns a lack of memory into a null result rather than an exception.
    auto level = std::unique_ptr<PixelDescriptor>(new (std::nothrow) PixelDescriptor);
    if (!level) return {};
    level->pixels.reset(new (std::nothrow) std::uint8_t[geometry->size]());  // row padding reads as 0
    if (!level->pixels) return {};
    if (!raster::ResampleArea(pixels, width, height, level->pixels.get(), geometry->stride)) return {};
    if (line_emphasis && level_layout == raster::LevelLayout::Grey16)
        raster::ApplyLineEmphasis(level->pixels.get(), width, height, geometry->stride);
    level->data.Width = width;
    level->data.Height = height;
    level->data.Stride = static_cast<INT>(geometry->stride);
    // The level layout decides the stored format: 16-bit grey for grey levels, and 32-bit ARGB for
    // all others.
    level->data.PixelFormat =
        level_layout == raster::LevelLayout::Grey16 ? PixelFormat16bppGrayScale : PixelFormat32bppARGB;
    level->data.Scan0 = level->pixels.get();
    level->data.Reserved = 0;
    unique_gp_bitmap bitmap = BitmapOverDescriptor(*level);
    // The bitmap reads the level's buffer, so the caller receives the descriptor that owns it.
    // When no bitmap could be made, the buffer is freed on return and descriptor stays empty.
    if (bitmap) descriptor = std::move(level);
    return bitmap;
}

// GDI+ scales the image itself: nearest neighbour into 16-bit 565 for mono
// images, high-quality bicubic into 32-bit ARGB otherwise.
unique_gp_bitmap ScaleWithGdiplus(GpBitmap* source, std::uint32_t width, std::uint32_t height, bool mono) {
    // The same bound as a resampled level, so an absurd size is declined.
    if (!raster::LevelBufferGeometry(raster::LevelLayout::Bgra32, width, height)) return {};
    unique_gp_bitmap bitmap;
    // A zero stride and a null buffer let GDI+ allocate the pixels, so this level has no
    // descriptor.
    if (gdip::GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0,
                                        mono ? PixelFormat16bppRGB565 : PixelFormat32bppARGB, nullptr,
                                        bitmap.put()) != Ok)
        return {};
    unique_gp_graphics graphics;
    if (gdip::GdipGetImageGraphicsContext(bitmap.get(), graphics.put()) != Ok) return {};
    if (mono) {
        gdip::GdipSetInterpolationMode(graphics.get(), InterpolationModeNearestNeighbor);
        gdip::GdipSetSmoothingMode(graphics.get(), SmoothingModeNone);
        gdip::GdipSetPixelOffsetMode(graphics.get(), PixelOffsetModeHighSpeed);
    } else {
        gdip::GdipSetInterpolationMode(graphics.get(), InterpolationModeHighQualityBicubic);
        gdip::GdipSetSmoothingMode(graphics.get(), SmoothingModeHighQuality);
        gdip::GdipSetPixelOffsetMode(graphics.get(), PixelOffsetModeHighQuality);
    }
    // A failed draw leaves an empty level; GDI+ keeps the status, nothing else reports it.
    gdip::GdipDrawImageRectI(graphics.get(), source, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    return bitmap;
}

}  // namespace

std::uint64_t g_pixels_fetched = 0;
std::uint64_t g_levels_built = 0;

LockedPixels::LockedPixels(GpBitmap* bitmap, PixelFormat format, UINT x, UINT y, UINT width, UINT height)
    : bitmap_(bitmap) {
    // Wine's GDI+ hands out 1- and 4-bit rows from their first pixel
    // whatever the left edge asked for: such rows are locked from the left
    // edge of the bitmap and the part starts that many whole bytes in.
    const UINT bits = GetPixelFormatSize(format);
    // Example for 1-bit pixels at x = 16: 16 bits are whole bytes, so skipped is 16, the lock
    // starts at 0 and is 16 pixels wider, and Scan0 moves 2 bytes in. At x = 3 the bits are not
    // whole bytes, so the lock starts at 3.
    const UINT skipped = bits < 8 && x * bits % 8 == 0 ? x : 0;
    Rect part(static_cast<INT>(x - skipped), static_cast<INT>(y), static_cast<INT>(width + skipped), static_cast<INT>(height));
    // A lock whose size differs from the one asked for counts as failed, so callers never read
    // rows of the wrong size.
    locked_ = gdip::GdipBitmapLockBits(bitmap, &part, ImageLockModeRead, format, &locked_data_) == Ok &&
              locked_data_.Scan0 && locked_data_.Width == width + skipped && locked_data_.Height == height;
    data_ = locked_data_;
    if (locked_) {
        data_.Width = width;
        data_.Scan0 = static_cast<BYTE*>(locked_data_.Scan0) + skipped * bits / 8;
        g_pixels_fetched += std::uint64_t{width} * height;
    }
}

LockedPixels::~LockedPixels() {
    // Unlocking also happens when GDI+ gave a buffer but the size check refused it, because the
    // bitmap is still locked then.
    if (locked_ || locked_data_.Scan0) gdip::GdipBitmapUnlockBits(bitmap_, &locked_data_);
}

unique_gp_bitmap BitmapOverDescriptor(const PixelDescriptor& descriptor) {
    if (!descriptor.pixels) return {};
    const BitmapData& d = descriptor.data;
    unique_gp_bitmap bitmap;
    // The bitmap reads the descriptor's buffer in place, so that buffer must outlive the bitmap.
    if (gdip::GdipCreateBitmapFromScan0(static_cast<INT>(d.Width), static_cast<INT>(d.Height), d.Stride,
                                        d.PixelFormat, static_cast<BYTE*>(d.Scan0), bitmap.put()) != Ok)
        return {};
    return bitmap;
}

unique_gp_bitmap BuildLevel(GpBitmap* source, const PixelDescriptor* source_descriptor, std::uint32_t width,
                            std::uint32_t height, bool mono, std::unique_ptr<PixelDescriptor>& descriptor,
                            bool line_emphasis) {
    // The descriptor is cleared first, so a failed build never leaves an earlier descriptor with
    // the caller.
    descriptor.reset();
    if (!source || width == 0 || height == 0 || !EnsureGdiplus()) return {};
    PixelFormat format = 0;
    UINT source_width = 0, source_height = 0;
    // A descriptor gives the source's format and size directly; otherwise GDI+ is asked, and any
    // failed query ends the build.
    if (source_descriptor) {
        format = source_descriptor->data.PixelFormat;
        source_width = source_descriptor->data.Width;
        source_height = source_descriptor->data.Height;
    } else if (gdip::GdipGetImagePixelFormat(source, &format) != Ok ||
               gdip::GdipGetImageWidth(source, &source_width) != Ok ||
               gdip::GdipGetImageHeight(source, &source_height) != Ok) {
        return {};
    }
    // The count is taken before either path, so GDI+ fallbacks are counted too, but the early
    // refusals above are not.
    ++g_levels_built;
    if (const auto layout = ResamplerFor(format)) {
        // Running out of memory on the resampler path, for example in the palette vector, falls
        // through to GDI+ scaling.
        try {
            if (auto bitmap = Resample(source, source_descriptor, format, *layout, source_width, source_height,
                                       width, height, descriptor, line_emphasis))
                return bitmap;
        } catch (const std::bad_alloc&) {
        }
        descriptor.reset();
    }
    // Reached for unsupported formats and after every failed resample; mono chooses the target
    // format GDI+ draws into.
    return ScaleWithGdiplus(source, width, height, mono);
}

}  // namespace palumen
