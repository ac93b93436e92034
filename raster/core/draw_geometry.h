// The geometry of drawing an image entity into a view: the clip boundary,
// the search for the visible part of the image, its size on screen, the
// crop and refit arithmetic and the choice between an upright and a
// parallelogram draw. Portable: the projection is handed in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace raster {

struct ViewPoint {
    double x = 0, y = 0;
};

// Image point in pixel units (pixel centres at whole numbers, the image from
// -0.5 to size - 0.5, y counted from the bottom row) to view pixels; false
// when the host cannot project it.
using ImageProjection = std::function<bool(double x, double y, ViewPoint& out)>;

// A part of the image in the same pixel units.
struct ImageRegion {
    double left = 0, bottom = 0, right = 0, top = 0;
};
ImageRegion WholeImage(std::uint32_t width, std::uint32_t height);

// The view's pixels, both ends inclusive.
struct ViewRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Corners of a region projected to the view.
struct ProjectedCorners {
    ViewPoint top_left, top_right, bottom_left, bottom_right;
};
std::optional<ProjectedCorners> ProjectRegion(const ImageRegion& region, const ImageProjection& project);

// True when the convex quadrilateral of the corners (a segment or a point
// when degenerate) and the rectangle share a point.
bool Overlaps(const ProjectedCorners& corners, const ViewRect& view);
// Both ends inside, or the segment crossing one of the rectangle's edges.
bool SegmentMeetsRect(ViewPoint a, ViewPoint b, const ViewRect& view);

// Clip boundary vertices as stored (y counted from the top row).
enum class ClipKind { none, rectangle, polygon };
struct ClipBoundary {
    ClipKind kind = ClipKind::none;
    std::vector<ViewPoint> vertices;  // image pixel units, y from the bottom; polygons closed
};
// `boundary_type` is group 71; `vertices` the group-14 pairs present, of
// which at most `declared_count` (group 91) are used. Vertices are flipped
// (y' = height - y - 1) and clamped to the image. Anything that is neither a
// rectangle of two vertices nor a polygon of more than two gives none.
ClipBoundary MakeClipBoundary(int boundary_type, std::int32_t declared_count, const std::vector<ViewPoint>& vertices,
                              std::uint32_t width, std::uint32_t height);
ImageRegion BoundingRegion(const std::vector<ViewPoint>& vertices);

// The part of `region` whose projection meets the view, found by bisection
// on each side (at most 32 halvings, to under one image pixel, with one
// pixel of margin); nothing when the region does not meet the view at all.
std::optional<ImageRegion> VisiblePart(const ImageRegion& region, const ViewRect& view,
                                       const ImageProjection& project);

struct DeviceBox {
    double left = 0, top = 0, width = 0, height = 0;
};
DeviceBox BoundingBox(const ProjectedCorners& corners);

// Source rectangle in image (or level) pixels, y counted from the top edge.
struct SourceRect {
    double x = 0, y = 0, width = 0, height = 0;
};
// The region as a rectangle from the top-left corner of the image, scaled
// to a level `scale` times the image's size.
SourceRect SourceOf(const ImageRegion& region, std::uint32_t image_height, double scale);

struct ScreenSize {
    double width = 0, height = 0;
};
// Lengths of the projected top and left edges, each from its truncated
// x and y differences.
ScreenSize OnScreenSize(const ProjectedCorners& corners);

// The integer rectangle a crop copies out of a level, clamped to it.
struct CropRect {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};
// A crop when the source covers at most three quarters of the level in one
// direction; nothing when the whole level is used.
std::optional<CropRect> CropFor(const SourceRect& source, std::uint32_t level_width, std::uint32_t level_height);

// Refit: a temporary level when the source is more than 1/sqrt(1/2) times its
// size on screen in both directions, or always for a grey level of a 1-bit
// image. The size never exceeds the source's: a grey level smaller than the
// screen would be enlarged by GDI+'s scaling (the area resamplers only
// reduce), which gives 16-bit colour pixels that the two-colour conversion
// cannot read, so the scan would show in grey instead of its ink and paper;
// the drawing's own interpolation enlarges it with the right colours.
struct RefitSize {
    std::uint32_t width = 0, height = 0;
};
std::optional<RefitSize> RefitFor(const SourceRect& source, std::uint32_t bitmap_width, std::uint32_t bitmap_height,
                                  const ScreenSize& screen, bool grey_level_of_mono_image);

// The corners form an upright, unmirrored rectangle that agrees with the
// box to within 0.00001: draw with a destination rectangle, not points.
bool IsUpright(const ProjectedCorners& corners, const DeviceBox& box);

// The upright drawing of a source rectangle (x, y, width, height, in the
// single precision GDI+ is handed) onto a destination rectangle maps view
// pixels onto level pixels one to one, shifted by whole pixels: every
// interpolation then reads pixel centres only and gives the level's pixels,
// so the cheapest one draws the same picture.
struct DrawRect {
    float x = 0, y = 0, width = 0, height = 0;
};
bool IsPixelCopy(const DrawRect& destination, const DrawRect& source);

// Group 71 of the raster variables object (nothing when the object or the
// group is missing): 0 asks for the fast interpolation, anything else for
// the smooth one. The values are those of GDI+'s interpolation modes.
enum class Interpolation { kLowQuality = 1, kHighQuality = 2 };
Interpolation InterpolationFor(std::optional<short> quality);

// Brightness, contrast and fade (each clamped to 0..100) as a 5 x 5 colour
// matrix (rows: red, green, blue, alpha, offset) and a gamma value.
struct ColourAdjustment {
    float matrix[5][5] = {};
    float gamma = 1.0f;
};
ColourAdjustment AdjustmentFor(int brightness, int contrast, int fade);
// 50/50/0 leave the pixels as they are.
bool IsNeutral(int brightness, int contrast, int fade);

// The largest rectangle of the level's aspect centred in the target, as
// integer left, top, right, bottom; nothing for an empty or inverted target.
struct FrameRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<FrameRect> FitIntoFrame(const FrameRect& target, std::uint32_t level_width, std::uint32_t level_height);

}  // namespace raster
