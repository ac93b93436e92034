#include "block_manager/core/thumbnail_cell.h"

#include "drawing_preview/core/packed_dib.h"

namespace grimbal {
namespace {

using drawing_preview::DibLayout;
using drawing_preview::DibProblem;

// The colour of a plain bitmap's pixel; rows counted from the top.
class PlainPixels {
public:
    PlainPixels(std::span<const std::uint8_t> dib, const DibLayout& layout)
        : dib_(dib), layout_(layout), pixels_(dib.data() + layout.pixel_offset) {}

    std::uint32_t at(int x, int y) const {
        const std::size_t row = static_cast<std::size_t>(layout_.height - 1 - y);  // bottom-up
        const std::uint8_t* line = pixels_ + row * layout_.row_bytes;
        switch (layout_.bits_per_pixel) {
            case 1: return table((line[x / 8] >> (7 - x % 8)) & 1);
            case 4: return table((line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
            case 8: return table(line[x]);
            case 16: {
                // Five bits each of red, green and blue, widened to eight.
                const unsigned v = line[x * 2] | (line[x * 2 + 1] << 8);
                const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
            }
            case 24: return pack(line + x * 3);
            default: return pack(line + x * 4);  // 32: blue, green, red, unused
        }
    }

private:
    // The plain form carries the full table for 1, 4 and 8 bits, so every index is inside it.
    std::uint32_t table(unsigned index) const { return pack(dib_.data() + layout_.header_size + index * 4); }
    static std::uint32_t pack(const std::uint8_t* bgr) { return (bgr[2] << 16) | (bgr[1] << 8) | bgr[0]; }

    std::span<const std::uint8_t> dib_;
    DibLayout layout_;
    const std::uint8_t* pixels_;
};

void put(CellPixels& cell, int x, int y, std::uint32_t rgb) {
    std::uint8_t* p = cell.data() + static_cast<std::size_t>(kCellHeight - 1 - y) * kCellRowBytes + x * 3;
    p[0] = static_cast<std::uint8_t>(rgb);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb >> 16);
}

}  // namespace

bool build_thumbnail_cell(std::span<const std::uint8_t> plain_dib, CellPixels& cell) {
    DibLayout layout;
    if (drawing_preview::describe_packed_dib(plain_dib, layout) != DibProblem::none || layout.height < 0 ||
        layout.pixel_offset != layout.header_size + std::size_t{drawing_preview::full_table_entries(layout.bits_per_pixel)} * 4)
        return false;
    cell.assign(kCellRowBytes * kCellHeight, 0);
    const PlainPixels pixels(plain_dib, layout);
    // Centred at its own size; the division truncates toward zero, so a
    // larger preview's odd excess is cut one pixel more on the right or bottom.
    const int left = (kCellWidth - layout.width) / 2;
    const int top = (kCellHeight - layout.height) / 2;
    for (int y = 0; y < kCellHeight; ++y) {
        const int source_y = y - top;
        if (source_y < 0 || source_y >= layout.height) continue;
        for (int x = 0; x < kCellWidth; ++x) {
            const int source_x = x - left;
            if (source_x < 0 || source_x >= layout.width) continue;
            put(cell, x, y, pixels.at(source_x, source_y));
        }
    }
    for (int x = 0; x < kCellWidth; ++x) {
        put(cell, x, 0, kCellFrameColour);
        put(cell, x, kCellHeight - 1, kCellFrameColour);
    }
    for (int y = 0; y < kCellHeight; ++y) {
        put(cell, 0, y, kCellFrameColour);
        put(cell, kCellWidth - 1, y, kCellFrameColour);
    }
    return true;
}

std::uint32_t cell_colour(const CellPixels& cell, int x, int y) {
    const std::uint8_t* p = cell.data() + static_cast<std::size_t>(kCellHeight - 1 - y) * kCellRowBytes + x * 3;
    return (p[2] << 16) | (p[1] << 8) | p[0];
}

CellSource read_thumbnail_cell(drawing_preview::PreviewSource& source, CellPixels& cell, std::vector<std::uint8_t>& png) {
    cell.clear();
    png.clear();
    drawing_preview::StoredPreview preview;
    const unsigned kinds = drawing_preview::kPreviewBitmap | drawing_preview::kPreviewPng;
    // A damaged entry of one kind leaves the other kind's picture usable.
    const drawing_preview::PreviewReadResult result = drawing_preview::read_stored_preview(source, preview, kinds);
    if (result != drawing_preview::PreviewReadResult::found && result != drawing_preview::PreviewReadResult::damaged)
        return CellSource::none;
    // The colour table is sized by the bitmap's depth and colour count, never taken as 1024 bytes.
    std::vector<std::uint8_t> plain;
    if (!preview.bitmap.empty() && drawing_preview::normalise_packed_dib(preview.bitmap, plain) == DibProblem::none &&
        build_thumbnail_cell(plain, cell))
        return CellSource::bitmap;
    if (!preview.png.empty()) {
        png = std::move(preview.png);
        return CellSource::png;
    }
    return CellSource::none;
}

}  // namespace grimbal
