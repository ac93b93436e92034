/*
 * Helpers that make temporary copies of GDI+ levels and the colour attributes they are drawn with.
 * CropLevel, TwoColourLevel and OpaqueLevel each take a zeroed buffer from NewDescriptor and fill
 * it from the level's own buffer or from pixels locked out of its bitmap. Finish then wraps that
 * buffer in a bitmap, and the descriptor moves into the TemporaryLevel so the buffer lasts as long
 * as the bitmap. LevelView answers format and size from its descriptor first, else from GDI+.
 */
#include "raster/draw/gdiplus_drawing.h"

#include "raster/core/view_colours.h"

#include <cstring>
#include <new>

namespace palumen {
namespace {

using namespace Gdiplus;
namespace gdip = Gdiplus::DllExports;

// A descriptor with a zeroed buffer for width x height pixels of `format`
// (rows padded to 4 bytes); nothing for a size no level has. Running out of
// memory throws: the drawing fails rather than showing nothing as success.
std::unique_ptr<PixelDescriptor> NewDescriptor(PixelFormat format, std::uint32_t width, std::uint32_t height) {
    // Each row's bits are rounded up to 32 and taken as bytes: 10 pixels at 1 bit give
    // (10+31)/32*4 = 4 bytes, 3 pixels at 24 bits give 12. 64-bit arithmetic keeps width x bits x
    // height from wrapping before the size check.
    const std::uint64_t bits = std::uint64_t{width} * GetPixelFormatSize(format);
    const std::uint64_t stride = (bits + 31) / 32 * 4;
    const std::uint64_t size = stride * height;
    if (width == 0 || height == 0 || size > 0x7FFFFFFF) return nullptr;
    auto d = std::make_unique<PixelDescriptor>();
    // The trailing () zero-fills the buffer.
    d->pixels.reset(new std::uint8_t[static_cast<std::size_t>(size)]());
    d->data.Width = width;
    d->data.Height = height;
    d->data.Stride = static_cast<INT>(stride);
    d->data.PixelFormat = format;
    d->data.Scan0 = d->pixels.get();
    return d;
}

// The descriptor moves into the level only after a bitmap over its buffer exists; moving the
// unique_ptr leaves the buffer where the bitmap reads it. On failure the buffer is freed on
// return.
std::optional<TemporaryLevel> Finish(std::unique_ptr<PixelDescriptor> descriptor) {
    TemporaryLevel level;
    level.bitmap = BitmapOverDescriptor(*descriptor);
    if (!level.bitmap) return std::nullopt;
    level.descriptor = std::move(descriptor);
    return level;
}

void CopyRows(const std::uint8_t* from, std::ptrdiff_t from_stride, std::uint8_t* to, std::ptrdiff_t to_stride,
              std::size_t row_bytes, std::uint32_t rows) {
    for (std::uint32_t y = 0; y < rows; ++y) std::memcpy(to + y * to_stride, from + y * from_stride, row_bytes);
}

}  // namespace

// Width, height and format come from the descriptor when there is one, otherwise from GDI+; with
// neither, 0.
PixelFormat LevelView::Format() const {
    if (descriptor) return descriptor->data.PixelFormat;
    PixelFormat format = 0;
    if (bitmap) gdip::GdipGetImagePixelFormat(bitmap, &format);
    return format;
}

std::uint32_t LevelView::Width() const {
    if (descriptor) return descriptor->data.Width;
    UINT w = 0;
    if (bitmap) gdip::GdipGetImageWidth(bitmap, &w);
    return w;
}

std::uint32_t LevelView::Height() const {
    if (descriptor) return descriptor->data.Height;
    UINT h = 0;
    if (bitmap) gdip::GdipGetImageHeight(bitmap, &h);
    return h;
}

// A level with its own buffer is copied byte for byte; otherwise the rectangle is locked out of
// the bitmap. `crop` may be widened in place for 1- and 4-bit pixels, so the caller sees the
// rectangle actually copied.
std::optional<TemporaryLevel> CropLevel(const LevelView& level, raster::CropRect& crop) {
    if (level.descriptor && level.descriptor->pixels) {
        const BitmapData& d = level.descriptor->data;
        const std::uint32_t bytes_per_pixel = GetPixelFormatSize(d.PixelFormat) / 8;
        auto copy = NewDescriptor(d.PixelFormat, crop.width, crop.height);
        // Formats under 8 bits give 0 bytes a pixel, so they are not cropped on this path.
        if (!copy || bytes_per_pixel == 0) return std::nullopt;
        const auto* from = static_cast<const std::uint8_t*>(d.Scan0) + static_cast<std::ptrdiff_t>(crop.y) * d.Stride +
                           std::size_t{crop.x} * bytes_per_pixel;
        CopyRows(from, d.Stride, copy->pixels.get(), copy->data.Stride, std::size_t{crop.width} * bytes_per_pixel,
                 crop.height);
        g_pixels_fetched += std::uint64_t{crop.width} * crop.height;
        return Finish(std::move(copy));
    }
    if (!level.bitmap) return std::nullopt;
    PixelFormat format = level.Format();
    const bool indexed = format == PixelFormat1bppIndexed || format == PixelFormat4bppIndexed ||
                         format == PixelFormat8bppIndexed;
    // Indexed and 24-bit formats are locked as they are; every other format is locked as 32-bit
    // ARGB.
    if (!indexed && format != PixelFormat24bppRGB) format = PixelFormat32bppARGB;
    if (format == PixelFormat1bppIndexed || format == PixelFormat4bppIndexed) {
        // Whole bytes: the pixels keep their place in each byte.
        const std::uint32_t aligned = crop.x / 8 * 8;
        crop.width += crop.x - aligned;
        crop.x = aligned;
    }
    LockedPixels locked(level.bitmap, format, crop.x, crop.y, crop.width, crop.height);
    if (!locked.ok()) return std::nullopt;
    auto copy = NewDescriptor(format, crop.width, crop.height);
    if (!copy) return std::nullopt;
    const BitmapData& d = locked.data();
    // Bits are rounded up to whole bytes: 10 pixels at 1 bit copy 2 bytes a row.
    const std::size_t row_bytes = (std::size_t{crop.width} * GetPixelFormatSize(format) + 7) / 8;
    CopyRows(static_cast<const std::uint8_t*>(d.Scan0), d.Stride, copy->pixels.get(), copy->data.Stride, row_bytes,
             crop.height);
    auto result = Finish(std::move(copy));
    // Indexed pixels mean nothing without their colours, so the source's palette is set on the
    // copy.
    if (result && indexed) {
        const auto palette = PaletteOf(level.bitmap);
        if (!palette.empty()) {
            // ColorPalette ends in a variable-length array, so it is built in a byte buffer sized
            // for the header plus Count entries.
            std::vector<std::uint8_t> bytes(offsetof(ColorPalette, Entries) + palette.size() * sizeof(ARGB));
            auto* p = reinterpret_cast<ColorPalette*>(bytes.data());
            p->Flags = 0;
            p->Count = static_cast<UINT>(palette.size());
            std::memcpy(p->Entries, palette.data(), palette.size() * sizeof(ARGB));
            gdip::GdipSetImagePalette(result->bitmap.get(), p);
        }
    }
    return result;
}

// Only 16-bit grey and 1-bit indexed levels are converted, into 32-bit ARGB, by ConvertTwoColour.
// When the level has no buffer of its own, `locked` holds the lock until the conversion has read
// the pixels.
std::optional<TemporaryLevel> TwoColourLevel(const LevelView& level, const raster::TwoColours& colours) {
    const PixelFormat format = level.Format();
    const bool grey = format == PixelFormat16bppGrayScale;
    if (!grey && format != PixelFormat1bppIndexed) return std::nullopt;
    const std::uint32_t width = level.Width(), height = level.Height();
    auto out = NewDescriptor(PixelFormat32bppARGB, width, height);
    if (!out) return std::nullopt;
    raster::SourcePixels source;
    source.width = width;
    source.height = height;
    source.layout = grey ? raster::SourceLayout::Grey16 : raster::SourceLayout::Coverage1;
    std::optional<LockedPixels> locked;
    if (level.descriptor && level.descriptor->pixels) {
        source.scan0 = static_cast<const std::uint8_t*>(level.descriptor->data.Scan0);
        source.stride = level.descriptor->data.Stride;
    } else {
        locked.emplace(level.bitmap, format, 0u, 0u, width, height);
        if (!locked->ok()) return std::nullopt;
        source.scan0 = static_cast<const std::uint8_t*>(locked->data().Scan0);
        source.stride = locked->data().Stride;
    }
    if (!raster::ConvertTwoColour(source, colours, out->pixels.get(), static_cast<std::uint32_t>(out->data.Stride)))
        return std::nullopt;
    return Finish(std::move(out));
}

// Every alpha is set to 255; formats without alpha give nothing. A buffer already at 32-bit ARGB
// is read directly, while any other source is locked as 32-bit ARGB.
std::optional<TemporaryLevel> OpaqueLevel(const LevelView& level) {
    if (!IsAlphaPixelFormat(level.Format())) return std::nullopt;
    const std::uint32_t width = level.Width(), height = level.Height();
    auto out = NewDescriptor(PixelFormat32bppARGB, width, height);
    if (!out) return std::nullopt;
    std::optional<LockedPixels> locked;
    const std::uint8_t* from;
    std::ptrdiff_t stride;
    if (level.descriptor && level.descriptor->pixels && level.descriptor->data.PixelFormat == PixelFormat32bppARGB) {
        from = static_cast<const std::uint8_t*>(level.descriptor->data.Scan0);
        stride = level.descriptor->data.Stride;
    } else {
        locked.emplace(level.bitmap, PixelFormat32bppARGB, 0u, 0u, width, height);
        if (!locked->ok()) return std::nullopt;
        from = static_cast<const std::uint8_t*>(locked->data().Scan0);
        stride = locked->data().Stride;
    }
    CopyRows(from, stride, out->pixels.get(), out->data.Stride, std::size_t{width} * 4, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = out->pixels.get() + std::size_t{y} * out->data.Stride;
        // 32-bit ARGB pixels lie in memory as B, G, R, A, so byte 3 is alpha.
        for (std::uint32_t x = 0; x < width; ++x) row[4 * x + 3] = 255;
    }
    return Finish(std::move(out));
}

unique_gp_attributes AttributesFor(int brightness, int contrast, int fade) {
    // Empty attributes mean either neutral settings or failed creation; in both cases the level is
    // drawn without adjustment.
    if (raster::IsNeutral(brightness, contrast, fade)) return {};
    const raster::ColourAdjustment adjustment = raster::AdjustmentFor(brightness, contrast, fade);
    unique_gp_attributes attributes;
    if (gdip::GdipCreateImageAttributes(attributes.put()) != Ok) return {};
    ColorMatrix matrix;
    std::memcpy(matrix.m, adjustment.matrix, sizeof matrix.m);
    gdip::GdipSetImageAttributesColorMatrix(attributes.get(), ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                            ColorMatrixFlagsDefault);
    // GDI+ raises each channel to the power given: the reciprocal makes a
    // larger fade lighter (washed out toward paper), not darker.
    gdip::GdipSetImageAttributesGamma(attributes.get(), ColorAdjustTypeDefault, TRUE, raster::GammaExponent(adjustment));
    return attributes;
}

ARGB ToArgb(std::uint32_t host_colour) {
    // The host's low byte becomes red and its third byte blue, the top byte is dropped and alpha
    // is opaque: 0x00332211 gives 0xFF112233.
    return 0xFF000000u | (host_colour & 0xFF) << 16 | (host_colour & 0xFF00) | ((host_colour >> 16) & 0xFF);
}

}  // namespace palumen
