#include "drawing_preview/core/packed_dib.h"

#include <algorithm>
#include <cstring>

#include "support/core/byte_reader.h"

namespace drawing_preview {
namespace {

constexpr std::uint32_t kCompressionRgb = 0;
// The header sizes of the information-header family (plain, with masks, with alpha, version 4, version 5).
constexpr std::uint32_t kKnownHeaderSizes[] = {40, 52, 56, 108, 124};
constexpr std::uint32_t kCoreHeaderSize = 12;

void put_u32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::uint32_t full_table_entries(std::uint16_t bits_per_pixel) {
    switch (bits_per_pixel) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

DibProblem describe_packed_dib(std::span<const std::uint8_t> dib, DibLayout& layout) {
    layout = DibLayout{};
    support::ByteReader r(dib);
    layout.header_size = r.u32();
    if (!r.ok()) return DibProblem::truncated;
    if (layout.header_size == kCoreHeaderSize) return DibProblem::unsupported;
    if (std::find(std::begin(kKnownHeaderSizes), std::end(kKnownHeaderSizes), layout.header_size) ==
        std::end(kKnownHeaderSizes))
        return DibProblem::invalid;
    if (!r.contains(0, layout.header_size)) return DibProblem::truncated;
    layout.width = r.i32();
    layout.height = r.i32();
    r.u16();  // planes: always 1, and nobody draws by it
    layout.bits_per_pixel = r.u16();
    const std::uint32_t compression = r.u32();
    r.skip(12);  // image size and resolution: recomputed or not needed
    const std::uint32_t colours_used = r.u32();

    // The height is checked before it is negated: the smallest 32-bit value has no positive twin.
    if (layout.width <= 0 || layout.width > kMaxDibSide) return DibProblem::invalid;
    if (layout.height == 0 || layout.height < -kMaxDibSide || layout.height > kMaxDibSide) return DibProblem::invalid;
    const std::uint32_t full = full_table_entries(layout.bits_per_pixel);
    switch (layout.bits_per_pixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return DibProblem::invalid;
    }
    if (compression != kCompressionRgb) return DibProblem::unsupported;
    if (full != 0) {
        if (colours_used > full) return DibProblem::invalid;
        layout.table_entries = colours_used ? colours_used : full;
    } else {
        // Above 8 bits the colour count only says which colours matter for a
        // palette display; the pixels follow the header directly. Writers fill
        // the count in without storing a table, so it is never skipped as one.
        layout.table_entries = 0;
    }

    const std::size_t rows = static_cast<std::size_t>(layout.height < 0 ? -layout.height : layout.height);
    layout.row_bytes = (static_cast<std::size_t>(layout.width) * layout.bits_per_pixel + 31) / 32 * 4;
    layout.pixel_bytes = layout.row_bytes * rows;  // both factors are capped above: no overflow
    layout.pixel_offset = layout.header_size + std::size_t{layout.table_entries} * 4;
    if (!r.contains(layout.pixel_offset, layout.pixel_bytes)) return DibProblem::truncated;
    return DibProblem::none;
}

DibProblem normalise_packed_dib(std::span<const std::uint8_t> dib, std::vector<std::uint8_t>& out) {
    out.clear();
    DibLayout layout;
    if (DibProblem problem = describe_packed_dib(dib, layout); problem != DibProblem::none) return problem;

    const std::uint32_t full = full_table_entries(layout.bits_per_pixel);
    const std::size_t rows = static_cast<std::size_t>(layout.height < 0 ? -layout.height : layout.height);
    out.assign(kDibHeaderSize + std::size_t{full} * 4 + layout.pixel_bytes, 0);

    std::memcpy(out.data(), dib.data(), kDibHeaderSize);
    put_u32(out.data() + 0, kDibHeaderSize);
    put_u32(out.data() + 8, static_cast<std::uint32_t>(rows));                      // bottom-up
    put_u32(out.data() + 16, kCompressionRgb);
    put_u32(out.data() + 20, static_cast<std::uint32_t>(layout.pixel_bytes));
    put_u32(out.data() + 32, 0);  // colours used: the full table
    put_u32(out.data() + 36, 0);  // colours important: all

    // A shorter stored table is padded with black entries.
    if (full) std::memcpy(out.data() + kDibHeaderSize, dib.data() + layout.header_size, std::size_t{layout.table_entries} * 4);

    const std::uint8_t* source = dib.data() + layout.pixel_offset;
    std::uint8_t* target = out.data() + kDibHeaderSize + std::size_t{full} * 4;
    for (std::size_t row = 0; row < rows; ++row) {
        // Top-down rows are turned over so that every plain bitmap is bottom-up.
        const std::size_t from = layout.height < 0 ? rows - 1 - row : row;
        std::memcpy(target + row * layout.row_bytes, source + from * layout.row_bytes, layout.row_bytes);
    }
    return DibProblem::none;
}

std::size_t plain_pixel_offset(std::span<const std::uint8_t> dib) {
    support::ByteReader r(dib);
    const std::uint32_t header_size = r.u32();
    r.seek(14);
    const std::uint16_t bits = r.u16();
    return std::size_t{header_size} + std::size_t{full_table_entries(bits)} * 4;
}

std::vector<std::uint8_t> plain_dib_from_argb(std::int32_t width, std::int32_t height,
                                              std::span<const std::uint32_t> top_down_argb,
                                              std::size_t stride_pixels) {
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 24 + 31) / 32 * 4;
    std::vector<std::uint8_t> out(kDibHeaderSize + row_bytes * static_cast<std::size_t>(height), 0);
    put_u32(out.data() + 0, kDibHeaderSize);
    put_u32(out.data() + 4, static_cast<std::uint32_t>(width));
    put_u32(out.data() + 8, static_cast<std::uint32_t>(height));
    out[12] = 1;
    out[14] = 24;
    put_u32(out.data() + 20, static_cast<std::uint32_t>(row_bytes * static_cast<std::size_t>(height)));
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = out.data() + kDibHeaderSize + static_cast<std::size_t>(height - 1 - y) * row_bytes;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t argb = top_down_argb[static_cast<std::size_t>(y) * stride_pixels + static_cast<std::size_t>(x)];
            const std::uint32_t alpha = argb >> 24;
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint32_t value = (argb >> (8 * channel)) & 0xFF;
                // Blend over white: a transparent preview background shows as paper.
                row[x * 3 + channel] = static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
            }
        }
    }
    return out;
}

const char* to_string(DibProblem problem) {
    switch (problem) {
        case DibProblem::none: return "none";
        case DibProblem::truncated: return "truncated";
        case DibProblem::invalid: return "invalid";
        case DibProblem::unsupported: return "unsupported";
    }
    return "?";
}

}  // namespace drawing_preview
