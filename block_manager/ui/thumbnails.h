// The browser's pictures of drawing files: a 110 x 80 cell made from the
// file's stored preview (bitmap entry, or PNG entry decoded with GDI+), or
// one of the plug-in's bitmaps when there is none.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "block_manager/core/thumbnail_cell.h"
#include "support/win/unique_handle.h"

namespace grimbal {

struct ThumbnailOutcome {
    bool found = false;  // false: no usable preview
    CellPixels cell;     // when found
    std::uint64_t bytes_read = 0;
};

// The cell of one drawing file. Reading stops, without a cell, once
// `cancelled` is set.
ThumbnailOutcome make_thumbnail(const std::string& path, const std::atomic<bool>* cancelled = nullptr);

// A 24-bit bitmap holding a cell, for an image list.
support::unique_hbitmap cell_bitmap(const CellPixels& cell);

// The stand-in picture: bitmap 130 for a DXF file, 131 for any other.
bool is_dxf_path(const std::string& path);

}  // namespace grimbal
