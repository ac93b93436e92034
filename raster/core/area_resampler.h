// Exact area-averaging reduction of a pixel buffer.
//
// Every target pixel is the area-weighted mean of the source pixels under it,
// computed in integers: along a row each source pixel is w units wide and each
// target pixel W units (W, w = source and target width), down the columns each
// source row is h units and each target row H units, so the weights of one
// target pixel add up to W x H exactly. The mean is rounded to nearest, ties
// to even. 1-bit sources give the coverage of set bits scaled to 0..65535.
#pragma once

#include <cstdint>

#include "raster/core/level_pixels.h"

namespace raster {

// Writes the reduced image into `target` (rows of `target_stride` bytes in
// LevelLayoutFor(source.layout)). Declines, writing nothing, when the target
// is empty or larger than the source in either dimension, when W x H does not
// fit in 32 bits, when the source view is inconsistent (no pixels, a stride
// shorter than a row, an indexed layout without a palette) or when the target
// stride is shorter than a target row.
bool ResampleArea(const SourcePixels& source, std::uint32_t target_width, std::uint32_t target_height,
                  std::uint8_t* target, std::uint32_t target_stride);

// value = sum x scale / divisor rounded to nearest, ties to even. The
// product must fit in 53 bits and the divisor must not be 0.
std::uint64_t RoundedQuotient(std::uint64_t numerator, std::uint64_t divisor);

}  // namespace raster
