/*
 * The native build's decoder: it empties the bitmap and answers false.
 */
#include "thumbnail/drawing_library/png_preview.h"

namespace vespari {
bool decode_png_preview(std::span<const std::uint8_t>, std::vector<std::uint8_t>& dib) {
    dib.clear();
    return false;
}
}  // namespace vespari
