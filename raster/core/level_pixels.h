// Pixel layouts that the area resamplers read and write, and the sizes of
// level buffers. Portable: no Windows headers; the Windows shell maps GDI+
// pixel formats onto these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace raster {

// Source layouts with an exact area resampler.
enum class SourceLayout : std::uint8_t {
    Coverage1,  // 1 bit a pixel, most significant bit first; set = paper (full intensity)
    Grey16,     // one 16-bit little-endian sample a pixel
    Bgr24,      // blue, green, red bytes
    Bgra32,     // blue, green, red, alpha bytes, each channel averaged on its own
    Indexed4,   // 4-bit palette index, high nibble first
    Indexed8,   // 8-bit palette index
    Argb1555,   // 16-bit little-endian, alpha bit 15, then 5 bits each of red, green, blue
};

// Layouts of a built level.
enum class LevelLayout : std::uint8_t {
    Grey16,  // stride = 2 x width rounded up to 4 bytes
    Bgra32,  // stride = 4 x width
};

LevelLayout LevelLayoutFor(SourceLayout source);

// A read-only view of source pixels. The stride may be negative (bottom-up rows).
struct SourcePixels {
    const std::uint8_t* scan0 = nullptr;
    std::ptrdiff_t stride = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    SourceLayout layout = SourceLayout::Bgr24;
    // Indexed layouts: colours as 0xAARRGGBB; indices past the end read as 0.
    const std::uint32_t* palette = nullptr;
    std::uint32_t palette_count = 0;
};

// Bytes one row of `width` pixels occupies in a layout (without padding);
// nothing when it does not fit in 32 bits.
std::optional<std::uint32_t> RowBytes(SourceLayout layout, std::uint32_t width);

struct LevelGeometry {
    std::uint32_t stride = 0;
    std::uint32_t size = 0;  // stride x height
};

// Stride and buffer size of a level; nothing when either overflows 32 bits or
// the level is empty.
std::optional<LevelGeometry> LevelBufferGeometry(LevelLayout layout, std::uint32_t width,
                                                 std::uint32_t height);

}  // namespace raster
