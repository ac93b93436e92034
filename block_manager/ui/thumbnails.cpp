/*
 * Builds a drawing's thumbnail cell from the preview stored in its file, wraps a finished cell in
 * a 24-bit bitmap, and tells DXF paths apart. make_thumbnail opens the file through a
 * FilePreviewSource that honours the cancel flag. read_thumbnail_cell then either fills the cell
 * from a bitmap entry or hands back PNG bytes, whose centre is decoded at the cell's size and then
 * turned into the cell.
 */
#include "block_manager/ui/thumbnails.h"

#include <cstring>
#include <vector>

#include "block_manager/win/file_preview_source.h"
#include "drawing_preview/core/png_preview.h"

namespace grimbal {

ThumbnailOutcome make_thumbnail(const std::string& path, const std::atomic<bool>* cancelled) {
    ThumbnailOutcome outcome;
    FilePreviewSource source(path, cancelled);
    if (!source.opened()) return outcome;
    std::vector<std::uint8_t> png;
    const CellSource found = read_thumbnail_cell(source, outcome.cell, png);
    outcome.bytes_read = source.bytes_read();
    if (found == CellSource::png) {
        std::vector<std::uint8_t> plain;
        // Only the cell-sized middle of the PNG is converted; where no decoder is built in, this
        // answers false and the drawing gets no cell.
        outcome.found = drawing_preview::decode_png_preview_centre(png, kCellWidth, kCellHeight, plain) &&
                        build_thumbnail_cell(plain, outcome.cell);
    } else {
        outcome.found = found == CellSource::bitmap;
    }
    // Clearing on every failure keeps the rule that a cell holds pixels only when found is true.
    if (!outcome.found) outcome.cell.clear();
    return outcome;
}

support::unique_hbitmap cell_bitmap(const CellPixels& cell) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kCellWidth;
    info.bmiHeader.biHeight = kCellHeight;  // bottom-up, as the cell's rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    support::unique_hbitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // A cell whose size is not exactly 80 rows of kCellRowBytes gives an empty handle, and the
    // created bitmap is released by its owner.
    if (!bitmap || !bits || cell.size() != kCellRowBytes * kCellHeight) return {};
    std::memcpy(bits, cell.data(), cell.size());
    return bitmap;
}

bool is_dxf_path(const std::string& path) {
    std::string upper = path;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // The extension is matched anywhere in the upper-cased path, so "part.dxf.bak" counts as DXF
    // as well.
    return upper.find(".DXF") != std::string::npos;
}

}  // namespace grimbal
