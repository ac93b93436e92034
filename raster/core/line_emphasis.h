// Line emphasis for 16-bit grey levels of scanned drawings: any pixel that is
// not almost entirely paper becomes full ink, so thin lines survive strong
// reductions.
#pragma once

#include <cstdint>

namespace raster {

// Stretches the samples to the full range 0..65535 (unless they are uniform
// or already span it), then maps values below 61440 to 0 and v >= 61440 to
// 16 (v - 61440) + 15. Row padding is neither read nor written. Throws
// std::bad_alloc when its table of results cannot be had.
void ApplyLineEmphasis(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       std::uint32_t stride);

}  // namespace raster
