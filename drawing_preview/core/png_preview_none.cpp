/*
 * Stands in for the PNG decoder where none is built: both functions empty the output and answer
 * false, so callers find no PNG preview.
 */
#include "drawing_preview/core/png_preview.h"

namespace drawing_preview {
bool decode_png_preview(std::span<const std::uint8_t>, std::vector<std::uint8_t>& dib) {
    dib.clear();
    return false;
}

bool decode_png_preview_centre(std::span<const std::uint8_t>, unsigned, unsigned, std::vector<std::uint8_t>& dib) {
    dib.clear();
    return false;
}
}  // namespace drawing_preview
