// Test photographs of any size, written row by row with the JPEG library: a
// colour gradient whose pixel (x, y) is red x * 255 / (width - 1), green
// y * 255 / (height - 1), blue 64.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace tessik::testing {

inline bool WriteGradientJpeg(const std::string& path, std::uint32_t width, std::uint32_t height, int quality = 80) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (std::uint32_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<JSAMPLE>(width > 1 ? x * 255u / (width - 1) : 0);
        row[3 * x + 2] = 64;
    }
    while (info.next_scanline < height) {
        const JSAMPLE green = static_cast<JSAMPLE>(height > 1 ? info.next_scanline * 255u / (height - 1) : 0);
        for (std::uint32_t x = 0; x < width; ++x) row[3 * x + 1] = green;
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

}  // namespace tessik::testing
