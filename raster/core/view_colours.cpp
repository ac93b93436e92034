/*
 * Builds a byte table per channel for brightness, contrast and fade, then maps pixels through it
 * and premultiplies them. The table uses the gain and offset of the matrix's red column for all
 * three colour channels. It truncates after the matrix step and again after the gamma power.
 */
#include "raster/core/view_colours.h"

#include <algorithm>
#include <cmath>

#include "raster/core/draw_geometry.h"

namespace raster {

float GammaExponent(const ColourAdjustment& adjustment) { return 1.0f / adjustment.gamma; }

ChannelTable ColourTableFor(int brightness, int contrast, int fade) {
    const ColourAdjustment adjustment = AdjustmentFor(brightness, contrast, fade);
    const float gain = adjustment.matrix[0][0], offset = adjustment.matrix[4][0];
    const float exponent = GammaExponent(adjustment);
    ChannelTable table{};
    for (int c = 0; c < 256; ++c) {
        const float v = std::clamp(c / 255.0f * gain + offset, 0.0f, 1.0f);
        // Truncated, not rounded, before the power is applied.
        const int m = static_cast<int>(v * 255.0f);
        const float g = std::pow(m / 255.0f, exponent);
        table[c] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(g * 255.0f), 0, 255));
    }
    return table;
}

void AdjustAndPremultiply(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::ptrdiff_t stride,
                          const ChannelTable* table) {
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::uint32_t x = 0; x < width; ++x, p += 4) {
            if (table) p[0] = (*table)[p[0]], p[1] = (*table)[p[1]], p[2] = (*table)[p[2]];
            const std::uint32_t a = p[3];
            // Opaque pixels need no premultiplying.
            if (a == 255) continue;
            // v * a / 255 rounded, exact for every pair of bytes.
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t t = p[c] * a + 128;
                // For v 200 and a 128, t is 25728; adding 100 gives 25828, which shifts to 100,
                // the rounding of 100.4.
                p[c] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
            }
        }
    }
}

}  // namespace raster
