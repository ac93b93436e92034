// Uncompressed RGB TIFF files for tests, written a row at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tessik::testing {

// Uncompressed RGB in strips of 16 rows, left half red and right half blue;
// the directory after the pixels.
inline bool WriteSplitRgbTiff(const std::string& path, std::uint32_t width, std::uint32_t height) {
    // Strips round up, so 40 rows make 3 strips with 8 rows in the last; rows have no padding, at
    // 3 bytes a pixel.
    const std::uint32_t rows = 16, strips = (height + rows - 1) / rows, stride = width * 3;
    std::vector<std::uint8_t> row(stride, 0);
    // Columns below width / 2 get red and the rest get blue, so a 5-wide row has 2 red and 3 blue.
    for (std::uint32_t x = 0; x < width; ++x) row[3 * x + (x < width / 2 ? 0 : 2)] = 255;
    std::ofstream out(path, std::ios::binary);
    // Writes the low byte first, matching the little-endian "II" header.
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
    };
    // Every offset is fixed before writing: the header, the pixels, three bits-per-sample shorts,
    // the strip offsets, the strip byte counts and then the directory.
    const std::uint32_t pixels_end = 8 + stride * height;
    const std::uint32_t bits_at = pixels_end, offsets_at = bits_at + 6, counts_at = offsets_at + 4 * strips,
                        directory_at = counts_at + 4 * strips;
    out.write("II*\0", 4);
    put(directory_at, 4);
    for (std::uint32_t y = 0; y < height; ++y) out.write(reinterpret_cast<const char*>(row.data()), stride);
    put(8, 2), put(8, 2), put(8, 2);
    for (std::uint32_t s = 0; s < strips; ++s) put(8 + s * rows * stride, 4);
    for (std::uint32_t s = 0; s < strips; ++s) put(std::min(rows, height - s * rows) * stride, 4);
    // Each entry holds a tag, a field type (3 short, 4 long), a count and a value or offset, with
    // tags in ascending order; tag 258's three values do not fit in four bytes, so it points at
    // bits_at.
    const std::uint32_t entries[][4] = {{256, 4, 1, width},      {257, 4, 1, height},   {258, 3, 3, bits_at},
                                        {259, 3, 1, 1},           {262, 3, 1, 2},         {273, 4, strips, offsets_at},
                                        {277, 3, 1, 3},           {278, 4, 1, rows},     {279, 4, strips, counts_at}};
    put(sizeof entries / sizeof entries[0], 2);
    for (const auto& e : entries) put(e[0], 2), put(e[1], 2), put(e[2], 4), put(e[3], 4);
    // A zero next-directory offset ends the chain.
    put(0, 4);
    return static_cast<bool>(out);
}

}  // namespace tessik::testing
