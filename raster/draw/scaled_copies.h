// Reduced copies of a level at the scale of a view, kept between draws: a
// pan at that scale copies view pixels out of one, a zoom step reduces at
// most twice from the nearest one instead of reading the level (up to 14
// times larger on each side) again. A copy holds the level's samples as the
// view resampler makes them (16-bit paper coverage for two-colour levels,
// straight colour for colour ones), before any colouring, so the line
// emphasis, colours and adjustments of each view still apply at its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "raster/core/draw_geometry.h"
#include "raster/core/view_resampler.h"
#include "raster/draw/view_pictures.h"

namespace palumen {

struct ScaledCopy {
    PictureKey level;                 // which level it was made from
    double scale_x = 1, scale_y = 1;  // level pixels a copy pixel covers
    double origin_x = 0, origin_y = 0;  // level coordinates copy pixel (0, 0) shows, as a view pixel does
    std::uint32_t width = 0, height = 0;
    bool left_edge = false, top_edge = false, right_edge = false, bottom_edge = false;  // reaches the level's edge
    // Grey16, Bgra32, or Bgr24 for colour without transparency (a quarter
    // less memory).
    raster::SourceLayout layout = raster::SourceLayout::Grey16;
    std::ptrdiff_t stride = 0;
    std::vector<std::uint8_t> pixels;

    raster::SourcePixels Pixels() const;
    std::size_t bytes() const { return pixels.size(); }
};

// The part of the level under a view, as the view resampler maps it: the
// source rectangle (level pixels from the level's top left edge) shown on
// `span` of a destination box.
struct ViewOfLevel {
    double source_x = 0, source_y = 0, source_width = 0, source_height = 0;
    double left = 0, top = 0, width = 0, height = 0;
    raster::PixelSpan span;
};

// A kept copy of `level` from which the view can be resampled: the view's
// scale from `narrowest` (1: the copy is never enlarged) up to `widest`
// times the copy's, covering every level pixel the view reads. Null when none.
const ScaledCopy* FindScaledCopy(const PictureKey& level, const ViewOfLevel& view, double widest = 2.0,
                                 double narrowest = 1.0);

// Where the view lies in a copy: the mapping to resample the copy with.
raster::UprightMapping MappingInCopy(const ScaledCopy& copy, const ViewOfLevel& view);

// What a copy at the view's scale covers: the view and a margin around it,
// inside the level.
struct CopyPlan {
    double scale_x = 1, scale_y = 1, origin_x = 0, origin_y = 0;
    std::uint32_t width = 0, height = 0;
};
// Nothing when the view is not a reduction or the copy would be larger than
// the copies may hold together.
std::optional<CopyPlan> PlanScaledCopy(const ViewOfLevel& view, std::uint32_t level_width, std::uint32_t level_height);

// A kept copy at the plan's scale that shares part of its area, and the
// plan moved onto that copy's pixel grid (whole copy pixels apart); null,
// and the plan as it was, when none. Unless `any_phase`, only a copy whose
// grid the plan's view lies on already (a pan by whole view pixels).
const ScaledCopy* AlignToKeptCopy(const PictureKey& level, CopyPlan& plan, bool any_phase);

// The level pixels under the planned copy's pixels `pixels`, and the
// mapping that resamples a part of the level read from (part_x, part_y) to
// the copy's pixels.
raster::CropRect PartUnderCopyPixels(const CopyPlan& plan, const raster::PixelSpan& pixels, std::uint32_t level_width,
                                     std::uint32_t level_height);
raster::UprightMapping MappingOfCopy(const CopyPlan& plan, std::uint32_t part_x, std::uint32_t part_y);

// Resamples the copy's pixels `pixels` (16-bit grey or 32-bit colour) into
// `out`, `stride` bytes a row; false when the level cannot be read that way.
using ResampleCopyPixels =
    std::function<bool(const raster::PixelSpan& pixels, std::uint8_t* out, std::ptrdiff_t stride)>;

// Makes the planned copy and keeps it, least recently used ones going first
// to keep the bytes bounded; `level` begins with the image's id (its copies
// go with the image). The pixels it shares with `kept` (a copy on its
// grid, or null) are taken from there, the others resampled from the level.
// Null when the level cannot be read; throws std::bad_alloc when memory
// runs out.
const ScaledCopy* MakeScaledCopy(const PictureKey& level, const CopyPlan& plan, bool grey, const ScaledCopy* kept,
                                 const ResampleCopyPixels& resample, std::uint32_t level_width,
                                 std::uint32_t level_height);

// A buffer of at least `size` bytes for the grey samples of a view, kept
// between draws (a new one each time costs Wine's page faults on it).
std::vector<std::uint8_t>& ViewGreyBuffer(std::size_t size);

// Frees the copies and the grey buffer.
void ForgetScaledCopies();

// False: views are resampled from the level each time (tests compare both ways).
extern bool g_scaled_copies;
std::size_t ScaledCopyBytes();

}  // namespace palumen
