/*
 * Writes and reads back a picture as two 32-bit integers, the width then the height, followed by
 * the pixel words, so that one test run can keep pixels for another to compare against.
 */
#include "thumbnail/tests/reference_pixels.h"

#include <cstdint>
#include <fstream>

namespace vespari::testing {

std::string reference_file(const std::string& drawing, int side) {
    return std::string(VESPARI_REFERENCE_DIR) + "/" + drawing + "." + std::to_string(side) + ".pixels";
}

bool save_pixels(const std::string& path, const Pixels& pixels) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The two sizes are written in the host's own byte order, as raw int32 values.
    const std::int32_t size[2] = {pixels.width, pixels.height};
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    out.write(reinterpret_cast<const char*>(pixels.rgb.data()),
              static_cast<std::streamsize>(pixels.rgb.size() * sizeof(std::uint32_t)));
    // The stream's state reports both a failed open and a failed write, so this returns false for
    // either.
    return static_cast<bool>(out);
}

Pixels load_pixels(const std::string& path) {
    Pixels pixels;
    std::ifstream in(path, std::ios::binary);
    std::int32_t size[2] = {};
    // Thumbnails are at most a few hundred pixels a side.
    if (!in.read(reinterpret_cast<char*>(size), sizeof size) || size[0] <= 0 || size[1] <= 0 || size[0] > 4096 ||
        size[1] > 4096)
        return {};
    pixels.width = size[0];
    pixels.height = size[1];
    // The sizes were checked to be between 1 and 4096, so this size_t product is at most 4096 *
    // 4096 pixels.
    pixels.rgb.resize(static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]));
    // A file cut short fails this read, and the caller gets an empty picture rather than a partly
    // filled one.
    if (!in.read(reinterpret_cast<char*>(pixels.rgb.data()),
                 static_cast<std::streamsize>(pixels.rgb.size() * sizeof(std::uint32_t))))
        return {};
    return pixels;
}

}  // namespace vespari::testing
