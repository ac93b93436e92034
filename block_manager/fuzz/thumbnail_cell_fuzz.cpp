// Any bytes as a drawing in the block browser's list: the bitmap and PNG
// entries read and the cell built. No crash, no read outside the bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "block_manager/core/thumbnail_cell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    drawing_preview::MemoryPreviewSource source(std::span<const std::uint8_t>(data, size));
    grimbal::CellPixels cell;
    std::vector<std::uint8_t> png;
    grimbal::read_thumbnail_cell(source, cell, png);
    volatile std::uint8_t sum = 0;
    for (std::uint8_t b : cell) sum = sum + b;
    for (std::uint8_t b : png) sum = sum + b;
    return 0;
}
