// Two-colour images (1-bit scans and their 16-bit grey levels) turned into
// 32-bit ARGB pixels in the ink and background colours of the view.
#pragma once

#include <cstdint>

#include "raster/core/level_pixels.h"

namespace raster {

// Colours as the host gives them: 0x00BBGGRR.
struct TwoColours {
    std::uint32_t ink = 0x00FFFFFF;
    std::uint32_t background = 0x00000000;
    bool transparent = false;  // paper shows what lies under the image
};

// Pixels count by index, not by palette colour: index 0 (a clear bit) is ink
// and index 1 paper; a grey sample is the paper coverage, so its ink
// fraction is (65535 - s) / 65535. Writes width x height pixels (blue, green,
// red, alpha) at `out` with `out_stride` bytes a row. False for layouts
// other than Coverage1 and Grey16.
bool ConvertTwoColour(const SourcePixels& source, const TwoColours& colours, std::uint8_t* out,
                      std::uint32_t out_stride);

}  // namespace raster
