// The pixels of an upright view of a level, made straight at their size on
// screen: the part of the level under each view pixel, resampled in one
// separable pass (no temporary level, no second resampling by GDI+).
//
// Coordinates are those of the drawing: view pixel d has its centre at d,
// level pixel j has its centre at j, and the destination rectangle
// (left, top, width, height in view pixels) shows the source rectangle
// (x, y, width, height in level pixels, already shifted by the half pixel
// that puts the level's first pixel centre at 0). A view pixel is drawn when
// its centre lies inside the destination rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "raster/core/level_pixels.h"

namespace raster {

struct UprightMapping {
    double source_x = 0, source_y = 0, source_width = 0, source_height = 0;
    double left = 0, top = 0, width = 0, height = 0;
};

// View pixels [left, right) x [top, bottom).
struct PixelSpan {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t Width() const { return static_cast<std::uint32_t>(right - left); }
    std::uint32_t Height() const { return static_cast<std::uint32_t>(bottom - top); }
};

// The view pixels whose centres the destination covers, inside `view`
// (the same kind of span); nothing when none or when the mapping is not a
// finite, non-empty rectangle.
std::optional<PixelSpan> CoveredPixels(const UprightMapping& mapping, const PixelSpan& view);

// How a view pixel is made from the level pixels under it.
enum class ViewFilter {
    kNearest,   // the pixel whose centre is nearest
    kBilinear,  // the four nearest pixels, by distance (reductions beyond 1.41 average the area)
    kSmooth,    // bilinear when enlarging, the area-weighted mean when reducing
};

// Layout of the result for a source layout: Grey16 samples (paper coverage,
// 0..65535) for Coverage1 and Grey16, Bgra32 (straight alpha) for Bgr24 and
// Bgra32; nothing for the other layouts.
std::optional<LevelLayout> ViewLayoutFor(SourceLayout layout);

// Writes span.Width() x span.Height() pixels in ViewLayoutFor(source.layout)
// at `out`, `out_stride` bytes a row. Flat areas keep their value exactly;
// the weights of every pixel add up to one. False for a source it cannot
// read (empty, a layout without a view layout, a stride shorter than a row).
// Throws std::bad_alloc when its row buffers cannot be had.
bool ResampleToView(const SourcePixels& source, const UprightMapping& mapping, const PixelSpan& span,
                    ViewFilter filter, std::uint8_t* out, std::ptrdiff_t out_stride);

}  // namespace raster

namespace raster {

// A view of a level as a parallelogram (a turned or skewed image): the
// source rectangle (level pixels, shifted as for UprightMapping) lands on
// the parallelogram with these three corners (view pixels).
struct ParallelogramMapping {
    double source_x = 0, source_y = 0, source_width = 0, source_height = 0;
    double top_left[2] = {}, top_right[2] = {}, bottom_left[2] = {};
};

// The view pixels of the parallelogram's bounding box inside `view`;
// nothing when it is degenerate, not finite or outside.
std::optional<PixelSpan> ParallelogramBox(const ParallelogramMapping& mapping, const PixelSpan& view);

// For each row of `span`, the view pixels whose centres lie inside the
// parallelogram are sampled (bilinear, or nearest with kNearest; the source
// should be no more than about 1.41 times the parallelogram's size, as a
// reduced copy made with ResampleToView is) and written through `row_out(y,
// first_x, count, pixels)` in ViewLayoutFor(source.layout); pixels outside
// are not written. Throws std::bad_alloc when its row buffer cannot be had.
bool ResampleParallelogram(const SourcePixels& source, const ParallelogramMapping& mapping, const PixelSpan& span,
                           ViewFilter filter,
                           const std::function<void(std::int32_t y, std::int32_t x, std::uint32_t count,
                                                    const std::uint8_t* pixels)>& row_out);

}  // namespace raster
