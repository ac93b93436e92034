// Small drawings and bitmaps made in memory for the tests: a preview section
// with chosen entries, and bitmaps whose pixels say where they are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace drawing_preview::testing {

using Bytes = std::vector<std::uint8_t>;

struct FixtureEntry {
    std::uint8_t code;
    Bytes data;
};

// A release-2000 style drawing: version, preview address at 13, the section
// (sentinels, size, entry list), then the entries' data after it.
Bytes make_drawing(const std::vector<FixtureEntry>& entries, const std::string& version = "AC1015");

// Offsets inside a drawing made by make_drawing, for damaging it on purpose.
inline constexpr std::size_t kFixtureSectionAddress = 0x20;
inline constexpr std::size_t kFixtureSizeOffset = kFixtureSectionAddress + 16;
inline constexpr std::size_t kFixtureCountOffset = kFixtureSizeOffset + 4;
inline constexpr std::size_t kFixtureFirstEntryOffset = kFixtureCountOffset + 1;

// A 24-bit bottom-up bitmap; pixel(x, y) with y counted from the top gives 0xRRGGBB.
Bytes make_dib24(int width, int height, const std::function<std::uint32_t(int, int)>& pixel);
// An 8-bit bitmap with a `table_entries` colour table (0 = stored as "all 256");
// index(x, y) picks the entry; entry i is the colour palette(i).
Bytes make_dib8(int width, int height, int table_entries, const std::function<std::uint8_t(int, int)>& index,
                const std::function<std::uint32_t(int)>& palette);

// The colour a coordinate fixture gives each pixel: red = x, green = y, blue 0x5A.
inline std::uint32_t coordinate_colour(int x, int y) {
    return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) | 0x5A;
}

// A grey PNG, 8 bits per pixel, every pixel `level`; its data is stored
// uncompressed, so it is about width x height bytes long.
Bytes make_grey_png(int width, int height, std::uint8_t level);

bool write_file(const std::string& path, const Bytes& bytes);
Bytes read_file(const std::string& path);

}  // namespace drawing_preview::testing

namespace vespari::testing {
using namespace drawing_preview::testing;
}  // namespace vespari::testing
