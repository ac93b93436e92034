// Packed device-independent bitmaps (information header, colour table,
// pixels, no file header) as the preview code hands them around.
//
// A preview stored in a drawing is checked and brought into one plain form
// before anyone draws it: a 40-byte header, a full colour table (2, 16 or 256
// entries for 1, 4 or 8 bits per pixel, none otherwise), bottom-up rows,
// uncompressed. Whoever draws it can then find the pixels by the simple rule
// "header, then the full table" and trust that every row is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace drawing_preview {

enum class DibProblem {
    none,
    truncated,            // the bytes end before the header, table or pixels do
    invalid,              // sizes or fields that no bitmap has
    unsupported,          // a valid bitmap of a kind we do not draw (compressed, core header)
};

struct DibLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;  // as stored: negative for top-down rows
    std::uint16_t bits_per_pixel = 0;
    std::uint32_t header_size = 0;
    std::uint32_t table_entries = 0;  // entries actually stored
    std::size_t row_bytes = 0;
    std::size_t pixel_offset = 0;     // header + stored table
    std::size_t pixel_bytes = 0;
};

inline constexpr std::uint32_t kDibHeaderSize = 40;
// Previews are small pictures; anything larger than this is refused.
inline constexpr std::int32_t kMaxDibSide = 16384;

// Checks a stored bitmap and describes it.
DibProblem describe_packed_dib(std::span<const std::uint8_t> dib, DibLayout& layout);

// Brings a stored bitmap into the plain form described above.
DibProblem normalise_packed_dib(std::span<const std::uint8_t> dib, std::vector<std::uint8_t>& out);

// Colour table entries a plain bitmap of this depth carries: 2, 16, 256, or none.
std::uint32_t full_table_entries(std::uint16_t bits_per_pixel);

// Where the pixels of a plain bitmap start: its stated header size plus the full table.
std::size_t plain_pixel_offset(std::span<const std::uint8_t> dib);

// A plain 24-bit bottom-up bitmap from top-down 0xAARRGGBB pixels blended over white.
std::vector<std::uint8_t> plain_dib_from_argb(std::int32_t width, std::int32_t height,
                                              std::span<const std::uint32_t> top_down_argb,
                                              std::size_t stride_pixels);

const char* to_string(DibProblem problem);

}  // namespace drawing_preview

// The thumbnail extension's code names these from its own namespace.
namespace vespari {
using namespace drawing_preview;
}  // namespace vespari
