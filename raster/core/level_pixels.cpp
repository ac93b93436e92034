/*
 * Computes byte counts for source rows and level buffers in 64 bits and refuses any that leave
 * 32-bit range; a source maps to a Grey16 level when it is Coverage1 or Grey16 and to a Bgra32
 * level otherwise.
 */
#include "raster/core/level_pixels.h"

namespace raster {

LevelLayout LevelLayoutFor(SourceLayout source) {
    return source == SourceLayout::Coverage1 || source == SourceLayout::Grey16 ? LevelLayout::Grey16
                                                                                : LevelLayout::Bgra32;
}

std::optional<std::uint32_t> RowBytes(SourceLayout layout, std::uint32_t width) {
    std::uint64_t w = width, bytes = 0;
    switch (layout) {
    // Partial bytes round up: 9 coverage pixels take 2 bytes, and 3 indexed-4 pixels take 2.
    case SourceLayout::Coverage1: bytes = (w + 7) / 8; break;
    case SourceLayout::Indexed4: bytes = (w + 1) / 2; break;
    case SourceLayout::Indexed8: bytes = w; break;
    case SourceLayout::Grey16:
    case SourceLayout::Argb1555: bytes = 2 * w; break;
    case SourceLayout::Bgr24: bytes = 3 * w; break;
    case SourceLayout::Bgra32: bytes = 4 * w; break;
    }
    // The width is widened to 64 bits first, since 4 x a width near UINT32_MAX would wrap in 32
    // bits.
    if (bytes > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(bytes);
}

std::optional<LevelGeometry> LevelBufferGeometry(LevelLayout layout, std::uint32_t width,
                                                 std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    // Grey rows are padded to a multiple of 4 bytes: width 3 gives 6 bytes of samples, stored as
    // 8.
    std::uint64_t stride = layout == LevelLayout::Grey16 ? (std::uint64_t{width} * 2 + 3) / 4 * 4
                                                          : std::uint64_t{width} * 4;
    // Levels are handed to GDI+ with a signed 32-bit stride and addressed by
    // 32-bit offsets on the target, so both must stay in range.
    if (stride > INT32_MAX) return std::nullopt;
    std::uint64_t size = stride * height;
    if (size > UINT32_MAX) return std::nullopt;
    return LevelGeometry{static_cast<std::uint32_t>(stride), static_cast<std::uint32_t>(size)};
}

}  // namespace raster
