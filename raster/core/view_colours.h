// The colour steps of a view drawn with our own pixels: brightness,
// contrast and fade as a table per channel (the colour matrix has no cross
// terms, so each channel maps on its own), and the premultiplied pixels a
// view picture blends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace raster {

struct ColourAdjustment;

// The power each channel (0..1) is raised to for a gamma value: its
// reciprocal, so that a larger fade lightens.
float GammaExponent(const ColourAdjustment& adjustment);

// The colour matrix (gain and offset on red, green and blue, the result
// truncated to a byte) and then the gamma power (truncated again), for
// every byte value, as GDI+ applies them. Alpha is left as it is.
using ChannelTable = std::array<std::uint8_t, 256>;
ChannelTable ColourTableFor(int brightness, int contrast, int fade);

// Rows of blue, green, red, alpha (straight alpha) mapped through `table`
// and premultiplied in place.
void AdjustAndPremultiply(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::ptrdiff_t stride,
                          const ChannelTable* table);

}  // namespace raster
