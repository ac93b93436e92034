// The picture of one drawing in the browser's list: a 110 x 80 cell, 24-bit,
// black, with the drawing's preview at its own size in the middle (a larger
// one cut to the cell, a smaller one whole) and a grey one-pixel frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "drawing_preview/core/stored_preview.h"

namespace grimbal {

inline constexpr int kCellWidth = 110;
inline constexpr int kCellHeight = 80;
inline constexpr std::size_t kCellRowBytes = (kCellWidth * 3 + 3) / 4 * 4;
inline constexpr std::uint32_t kCellFrameColour = 0x505050;  // RGB(80, 80, 80)

// Bottom-up rows of blue, green, red bytes, as a 24-bit device-independent bitmap holds them.
using CellPixels = std::vector<std::uint8_t>;

// Builds the cell from a plain packed bitmap (drawing_preview's plain form);
// false when the bitmap is not one.
bool build_thumbnail_cell(std::span<const std::uint8_t> plain_dib, CellPixels& cell);

// The colour at (x, y), y counted from the top, as 0xRRGGBB.
std::uint32_t cell_colour(const CellPixels& cell, int x, int y);

// What a drawing file gives the browser: a cell from its bitmap preview, PNG
// bytes for the caller to decode, or nothing usable.
enum class CellSource { bitmap, png, none };

// Reads only the bitmap and PNG entries of the preview section.
CellSource read_thumbnail_cell(drawing_preview::PreviewSource& source, CellPixels& cell, std::vector<std::uint8_t>& png);

}  // namespace grimbal
