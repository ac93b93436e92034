// The browser's pictures of drawing files: a 110 x 80 cell made from the
// file's stored preview (bitmap entry, or PNG entry decoded with GDI+), or
// one of the plug-in's bitmaps when there is none.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "support/win/unique_handle.h"

namespace grimbal {

struct ThumbnailOutcome {
    support::unique_hbitmap bitmap;  // null: no usable preview
    std::uint64_t bytes_read = 0;
};

// The cell of one drawing file; no bitmap when the file holds no usable preview.
ThumbnailOutcome make_thumbnail(const std::string& path);

// The stand-in picture: bitmap 130 for a DXF file, 131 for any other.
bool is_dxf_path(const std::string& path);

}  // namespace grimbal
