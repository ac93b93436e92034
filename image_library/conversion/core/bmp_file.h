// The uncompressed Windows bitmap file as the converters read and write it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace zandor {

inline constexpr std::uint32_t kFileHeaderSize = 14;
inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::uint32_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;  // 54
inline constexpr std::uint32_t kPaletteSize = 256 * 4;
inline constexpr std::uint32_t kPaletteOffset = kHeadersSize + kPaletteSize;  // 1078
// The whole image is held in memory at once; beyond this it is refused rather
// than attempted (a 32-bit process could not hold it anyway).
inline constexpr std::uint64_t kMaxImageBytes = 1ull << 30;

struct BmpHeaders {
    std::uint32_t pixel_offset = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bits_per_pixel = 0;
};

// Decodes the two headers from their 54 bytes.
BmpHeaders ParseBmpHeaders(const std::uint8_t (&bytes)[kHeadersSize]);

// Padded row length in bytes, or 0 when width × bytes per pixel does not fit.
std::uint32_t PaddedRowLength(std::uint32_t width, std::uint32_t bytes_per_pixel);

// width and height positive (bottom-up only) and the padded image within kMaxImageBytes.
bool ImageSizeAcceptable(std::int32_t width, std::int32_t height, std::uint32_t bytes_per_pixel,
                         std::uint32_t& row_length, std::uint32_t& image_size);

// Writes the 54 header bytes for a bottom-up image of `components` bytes per pixel.
void WriteBmpHeaders(std::uint8_t (&bytes)[kHeadersSize], std::uint32_t width, std::uint32_t height,
                     std::uint32_t components);

}  // namespace zandor
