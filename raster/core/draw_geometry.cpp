/*
 * Geometry for drawing an image into a view, with the host's projection passed in as a callback.
 * ProjectRegion maps a region's four corners through that callback, Overlaps tests the projected
 * quadrilateral against the view, and VisiblePart combines them, moving each side inward by
 * bisection through StripMeets and ShrinkSide. The resulting region goes through SourceOf into
 * level pixels, where CropFor and RefitFor decide between copying a sub-rectangle and building a
 * smaller temporary level. IsUpright and IsPixelCopy pick the cheaper form of draw. No function
 * keeps state between calls.
 */
#include "raster/core/draw_geometry.h"

#include <algorithm>
#include <cmath>

namespace raster {
namespace {

// Twice the signed area of the triangle o, a, b: its sign says which side of line oa point b lies
// on, and it is zero when the three are collinear; o=(0,0), a=(1,0), b=(0,1) gives 1.
double Cross(ViewPoint o, ViewPoint a, ViewPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool Inside(ViewPoint p, const ViewRect& view) {
    return p.x >= view.left && p.x <= view.right && p.y >= view.top && p.y <= view.bottom;
}

// A proper crossing needs a and b strictly on opposite sides of line cd, and c and d strictly on
// opposite sides of line ab; touching ends and collinear overlaps are caught afterwards by the
// on-segment checks, so a shared endpoint counts as a crossing.
bool SegmentsCross(ViewPoint a, ViewPoint b, ViewPoint c, ViewPoint d) {
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto on = [](ViewPoint p, ViewPoint q, ViewPoint r) {  // r on segment pq, given collinear
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return (d1 == 0 && on(c, d, a)) || (d2 == 0 && on(c, d, b)) || (d3 == 0 && on(a, b, c)) ||
           (d4 == 0 && on(a, b, d));
}

// One side of the region at a position along its axis.
enum class Side { left, right, bottom, top };

// Returns a copy with one coordinate replaced, which commits the bisection's result for the chosen
// side.
ImageRegion WithSide(ImageRegion region, Side side, double position) {
    switch (side) {
    case Side::left: region.left = position; break;
    case Side::right: region.right = position; break;
    case Side::bottom: region.bottom = position; break;
    case Side::top: region.top = position; break;
    }
    return region;
}

// The strip of the region from `side` (as it stands) to `position` meets the view.
bool StripMeets(const ImageRegion& region, Side side, double position, const ViewRect& view,
                const ImageProjection& project) {
    // Moves the opposite side to `position`, so the strip spans from the current side to position;
    // with left 0, right 100, side left and position 30, the strip is 0..30.
    ImageRegion strip = region;
    switch (side) {
    case Side::left: strip.right = position; break;
    case Side::right: strip.left = position; break;
    case Side::bottom: strip.top = position; break;
    case Side::top: strip.bottom = position; break;
    }
    auto corners = ProjectRegion(strip, project);
    // A strip whose corners cannot all be projected counts as missing the view, so the bisection
    // treats it as outside.
    return corners && Overlaps(*corners, view);
}

// Moves one side inward to where the region starts to meet the view.
ImageRegion ShrinkSide(const ImageRegion& region, Side side, const ViewRect& view, const ImageProjection& project) {
    // `from` is the side being moved and `to` the opposite side; the bisection runs between them.
    const double from = side == Side::left ? region.left : side == Side::right ? region.right
                        : side == Side::bottom ? region.bottom : region.top;
    const double to = side == Side::left ? region.right : side == Side::right ? region.left
                      : side == Side::bottom ? region.top : region.bottom;
    // `outside`: a strip up to here misses the view; `inside`: it meets it.
    double outside = from, inside = to;
    if (StripMeets(region, side, from, view, project)) return region;  // the edge itself shows
    // Each step halves the bracket between a position known to miss and one taken to meet,
    // stopping after 32 steps or once the bracket is under one image pixel; from 0 to 1000 takes
    // 10 halvings.
    for (int halving = 0; halving < 32 && std::fabs(inside - outside) >= 1.0; ++halving) {
        const double middle = (outside + inside) / 2;
        (StripMeets(region, side, middle, view, project) ? inside : outside) = middle;
    }
    // One pixel of margin toward the outside, never past the old side.
    const double direction = to > from ? 1.0 : -1.0;
    // Steps one pixel back from the last missing position toward the old side; a left side
    // starting at 0 with outside at 412.3 becomes 411.3.
    double position = outside - direction;
    // Keeps the side from moving outward past where it was: with from 0 and outside 0.4, position
    // would be -0.6 and is reset to 0.
    if ((position - from) * direction < 0) position = from;
    return WithSide(region, side, position);
}

}  // namespace

// Pixel centres sit at whole numbers, so the image edges are half a pixel beyond the outer
// centres; a 4x3 image spans -0.5..3.5 across and -0.5..2.5 up.
ImageRegion WholeImage(std::uint32_t width, std::uint32_t height) {
    return {-0.5, -0.5, width - 0.5, height - 0.5};
}

std::optional<ProjectedCorners> ProjectRegion(const ImageRegion& region, const ImageProjection& project) {
    ProjectedCorners c;
    // All four corners must project; one failure gives nothing rather than a partial
    // quadrilateral.
    if (!project(region.left, region.top, c.top_left) || !project(region.right, region.top, c.top_right) ||
        !project(region.left, region.bottom, c.bottom_left) || !project(region.right, region.bottom, c.bottom_right))
        return std::nullopt;
    return c;
}

bool SegmentMeetsRect(ViewPoint a, ViewPoint b, const ViewRect& view) {
    // Both ends inside keeps the whole segment inside, because the rectangle is convex; otherwise
    // it has to cross or touch an edge, and one end inside with the other outside always does.
    if (Inside(a, view) && Inside(b, view)) return true;
    const ViewPoint tl{view.left, view.top}, tr{view.right, view.top}, br{view.right, view.bottom},
        bl{view.left, view.bottom};
    return SegmentsCross(a, b, tl, tr) || SegmentsCross(a, b, tr, br) || SegmentsCross(a, b, br, bl) ||
           SegmentsCross(a, b, bl, tl);
}

bool Overlaps(const ProjectedCorners& c, const ViewRect& view) {
    const ViewPoint quad[4] = {c.top_left, c.top_right, c.bottom_right, c.bottom_left};
    // Range test: all corners beyond one side of the view.
    auto all = [&](auto beyond) { return std::all_of(std::begin(quad), std::end(quad), beyond); };
    if (all([&](ViewPoint p) { return p.x < view.left; }) || all([&](ViewPoint p) { return p.x > view.right; }) ||
        all([&](ViewPoint p) { return p.y < view.top; }) || all([&](ViewPoint p) { return p.y > view.bottom; }))
        return false;
    // Orientation test: all view corners outside one edge of the quadrilateral.
    const ViewPoint corners[4] = {{view.left, view.top}, {view.right, view.top}, {view.right, view.bottom},
                                  {view.left, view.bottom}};
    double area = 0;
    // Shoelace sum, twice the signed area of the quadrilateral: its sign gives the winding and so
    // which side of each edge is inside, and it is zero for a segment or a point.
    for (int i = 0; i < 4; ++i) area += quad[i].x * quad[(i + 1) % 4].y - quad[(i + 1) % 4].x * quad[i].y;
    for (int i = 0; i < 4; ++i) {
        const ViewPoint a = quad[i], b = quad[(i + 1) % 4];
        // An edge of zero length has no line to test against, so it is skipped.
        if (a.x == b.x && a.y == b.y) continue;
        int positive = 0, negative = 0;
        // View corners lying exactly on the edge's line count on neither side, so a view that only
        // touches an edge is not rejected.
        for (const ViewPoint& p : corners) {
            const double side = Cross(a, b, p);
            positive += side > 0;
            negative += side < 0;
        }
        // A proper quadrilateral has its inside on one side of each edge; a
        // degenerate one (a segment) is missed when the view lies wholly on
        // either side of its line.
        if (area > 0 && negative == 4) return false;
        if (area < 0 && positive == 4) return false;
        if (area == 0 && (positive == 4 || negative == 4)) return false;
    }
    // For convex shapes, no separating line along the view's axes or along the quadrilateral's
    // edges means they meet.
    return true;
}

// Needs at least one vertex, since the first seeds all four bounds; bottom and top take the
// smallest and largest y, matching y-up image units.
ImageRegion BoundingRegion(const std::vector<ViewPoint>& vertices) {
    ImageRegion r{vertices.front().x, vertices.front().y, vertices.front().x, vertices.front().y};
    for (const ViewPoint& p : vertices) {
        r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x);
        r.bottom = std::min(r.bottom, p.y), r.top = std::max(r.top, p.y);
    }
    return r;
}

ClipBoundary MakeClipBoundary(int boundary_type, std::int32_t declared_count, const std::vector<ViewPoint>& vertices,
                              std::uint32_t width, std::uint32_t height) {
    ClipBoundary clip;
    // A non-positive declared count uses no vertices, and one larger than the list is cut to the
    // pairs present: declared 5 with 3 pairs gives 3.
    const std::size_t count =
        declared_count <= 0 ? 0 : std::min(vertices.size(), static_cast<std::size_t>(declared_count));
    std::vector<ViewPoint> flipped;
    flipped.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = std::clamp(vertices[i].x, -0.5, width - 0.5);
        // Flips y to count from the bottom and clamps it to the image: with height 100, a stored
        // 10 becomes 89, and a stored -20 becomes 119, clamped to 99.5.
        const double y = std::clamp((height - vertices[i].y) - 1, -0.5, height - 0.5);
        flipped.push_back({x, y});
    }
    // Treats the first two vertices as opposite corners and expands them into a closed five-point
    // ring; any later vertices are ignored.
    if (boundary_type == 1 && count >= 2) {
        const ViewPoint a = flipped[0], b = flipped[1];
        clip.kind = ClipKind::rectangle;
        clip.vertices = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
    } else if (boundary_type == 2 && count > 2) {
        clip.kind = ClipKind::polygon;
        // Closes an open polygon by repeating its first vertex, so both kinds hand back closed
        // rings.
        if (flipped.back().x != flipped.front().x || flipped.back().y != flipped.front().y)
            flipped.push_back(flipped.front());
        clip.vertices = std::move(flipped);
    }
    // Any other type, or too few vertices, leaves kind none with no vertices.
    return clip;
}

std::optional<ImageRegion> VisiblePart(const ImageRegion& region, const ViewRect& view,
                                       const ImageProjection& project) {
    auto corners = ProjectRegion(region, project);
    if (!corners || !Overlaps(*corners, view)) return std::nullopt;
    ImageRegion visible = region;
    // Sides are trimmed one after another, and each search runs on the region already trimmed by
    // the sides before it.
    for (Side side : {Side::left, Side::right, Side::bottom, Side::top})
        visible = ShrinkSide(visible, side, view, project);
    return visible;
}

DeviceBox BoundingBox(const ProjectedCorners& c) {
    const ViewPoint all[4] = {c.top_left, c.top_right, c.bottom_left, c.bottom_right};
    double left = all[0].x, right = all[0].x, top = all[0].y, bottom = all[0].y;
    for (const ViewPoint& p : all) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    // Axis-aligned bounds of the corners, so rotated or mirrored corners still give a non-negative
    // width and height.
    return {left, top, right - left, bottom - top};
}

SourceRect SourceOf(const ImageRegion& region, std::uint32_t image_height, double scale) {
    // Pixel-centre units to edge units: +0.5; rows counted from the top.
    const double y_from_top = (image_height - 1) - region.top;
    return {(region.left + 0.5) * scale, (y_from_top + 0.5) * scale, (region.right - region.left) * scale,
            (region.top - region.bottom) * scale};
}

ScreenSize OnScreenSize(const ProjectedCorners& c) {
    auto length = [](ViewPoint a, ViewPoint b) {
        // Differences are truncated to whole view pixels; an edge that rises by less than one
        // pixel takes its horizontal length alone, so (0,0) to (300.7,0.9) gives 300, while (0,0)
        // to (300,400) gives 500.
        const double first = std::trunc(std::fabs(b.x - a.x)), second = std::trunc(std::fabs(b.y - a.y));
        return second <= 0.0001 ? first : std::sqrt(first * first + second * second);
    };
    return {length(c.top_left, c.top_right), length(c.top_left, c.bottom_left)};
}

namespace {
bool Finite(const SourceRect& s) {
    return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.width) && std::isfinite(s.height);
}
}  // namespace

std::optional<CropRect> CropFor(const SourceRect& source, std::uint32_t level_width, std::uint32_t level_height) {
    if (!Finite(source)) return std::nullopt;
    // Uses the whole level unless the source is at most three quarters of it in some direction; a
    // 900x700 source on a 1000x800 level exceeds 750 and 600, so it gets no crop.
    if (!(source.width <= 0.75 * level_width || source.height <= 0.75 * level_height)) return std::nullopt;
    const double x = std::clamp(std::floor(source.x), 0.0, static_cast<double>(level_width));
    const double y = std::clamp(std::floor(source.y), 0.0, static_cast<double>(level_height));
    // Flooring the start can add up to one pixel, so the size gets one extra pixel after ceiling
    // and is clamped to end inside the level: x 10.6 with width 20.2 gives x 10, width 22.
    const double w = std::clamp(std::ceil(source.width) + 1, 0.0, level_width - x);
    const double h = std::clamp(std::ceil(source.height) + 1, 0.0, level_height - y);
    // A source lying wholly past the level's far edge clamps to zero size and gives nothing.
    if (w < 1 || h < 1) return std::nullopt;
    return CropRect{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(w),
                    static_cast<std::uint32_t>(h)};
}

std::optional<RefitSize> RefitFor(const SourceRect& source, std::uint32_t bitmap_width, std::uint32_t bitmap_height,
                                  const ScreenSize& screen, bool grey_level_of_mono_image) {
    constexpr double kLimit = 1 / 0.7071067811865475;
    if (!Finite(source) || !std::isfinite(screen.width) || !std::isfinite(screen.height) || source.width <= 0 ||
        source.height <= 0 || bitmap_width == 0 || bitmap_height == 0)
        return std::nullopt;
    // Both directions must exceed about 1.414 times the screen size: a 2000x1000 source on a
    // 1000x800 screen fails, because 1000 is under 1131.
    const bool much_larger = source.width > kLimit * screen.width && source.height > kLimit * screen.height;
    if (!much_larger && !grey_level_of_mono_image) return std::nullopt;
    // The larger ratio keeps neither side below the screen; a 4000x3000 bitmap and source on a
    // 1000x500 screen give r 0.25 and a size of 1001x751.
    const double r = std::max(screen.width / source.width, screen.height / source.height);
    auto side = [&](std::uint32_t size) {
        const double wanted = std::ceil(r * size) + 1;
        return static_cast<std::uint32_t>(std::clamp(wanted, 1.0, static_cast<double>(size)));
    };
    return RefitSize{side(bitmap_width), side(bitmap_height)};
}

bool IsUpright(const ProjectedCorners& c, const DeviceBox& box) {
    constexpr double kTolerance = 0.00001;
    auto near = [](double a, double b) { return std::fabs(a - b) <= kTolerance; };
    // Each corner must match its own corner of the box, so a rotated or mirrored projection with
    // the same bounds fails, and so does a box of zero width or height.
    const double right = box.left + box.width, bottom = box.top + box.height;
    return box.width > 0 && box.height > 0 && near(c.top_left.x, box.left) && near(c.top_left.y, box.top) &&
           near(c.top_right.x, right) && near(c.top_right.y, box.top) && near(c.bottom_left.x, box.left) &&
           near(c.bottom_left.y, bottom) && near(c.bottom_right.x, right) && near(c.bottom_right.y, bottom);
}

bool IsPixelCopy(const DrawRect& d, const DrawRect& s) {
    // Differences of two floats are exact in double.
    auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
    // Sizes must match exactly and the offsets must be whole: destination x 10.5 against source x
    // 2.5 passes, while 10.25 against 2.5 does not.
    return d.width > 0 && d.height > 0 && d.width == s.width && d.height == s.height &&
           whole(double(d.x) - double(s.x)) && whole(double(d.y) - double(s.y));
}

Interpolation InterpolationFor(std::optional<short> quality) {
    // Only an explicit 0 selects low quality; a missing value gives high quality.
    return quality && *quality == 0 ? Interpolation::kLowQuality : Interpolation::kHighQuality;
}

ColourAdjustment AdjustmentFor(int brightness, int contrast, int fade) {
    brightness = std::clamp(brightness, 0, 100);
    contrast = std::clamp(contrast, 0, 100);
    fade = std::clamp(fade, 0, 100);
    ColourAdjustment a;
    // Contrast 50 gives a gain of 1 and brightness 50 an offset of 0, which leave colours
    // unchanged; brightness 75 and contrast 100 give an offset of 0.5 and a gain of 2 on red,
    // green and blue.
    const float gain = static_cast<float>(contrast * 0.02), offset = static_cast<float>((brightness - 50) * 0.02);
    for (int i = 0; i < 3; ++i) {
        a.matrix[i][i] = gain;
        a.matrix[4][i] = offset;
    }
    // Alpha passes through unscaled, and the offset row keeps its own diagonal at 1.
    a.matrix[3][3] = 1.0f;
    a.matrix[4][4] = 1.0f;
    // Fade raises gamma from 1.0: fade 0 gives 50 (gamma 1), fade 10 gives 80 (1.6), and fade 100
    // gives 350 (7.0).
    const int g = fade > 0 ? 3 * fade + 50 : 50;
    a.gamma = static_cast<float>(g * 0.02);
    return a;
}

bool IsNeutral(int brightness, int contrast, int fade) {
    // Clamps exactly as AdjustmentFor does, so an out-of-range value such as fade -5 still counts
    // as neutral.
    return std::clamp(brightness, 0, 100) == 50 && std::clamp(contrast, 0, 100) == 50 && std::clamp(fade, 0, 100) == 0;
}

std::optional<FrameRect> FitIntoFrame(const FrameRect& target, std::uint32_t level_width, std::uint32_t level_height) {
    const double target_width = static_cast<double>(target.right) - target.left;
    const double target_height = static_cast<double>(target.bottom) - target.top;
    if (target_width <= 0 || target_height <= 0 || level_width == 0 || level_height == 0) return std::nullopt;
    // The smaller ratio makes the whole level fit: a target of 0,0,200,100 with a 400x100 level
    // gives c 0.5, centre (100,50) and the result 0,25,200,75.
    const double c = std::min(target_width / level_width, target_height / level_height);
    // Sums the coordinates in 64 bits so that extreme 32-bit values cannot overflow.
    const std::int64_t cx = (std::int64_t{target.left} + target.right) / 2;
    const std::int64_t cy = (std::int64_t{target.top} + target.bottom) / 2;
    const double half_width = level_width * c / 2, half_height = level_height * c / 2;
    FrameRect r{static_cast<std::int32_t>(std::trunc(cx - half_width)),
                static_cast<std::int32_t>(std::trunc(cy - half_height)),
                static_cast<std::int32_t>(std::trunc(cx + half_width)),
                static_cast<std::int32_t>(std::trunc(cy + half_height))};
    // A rectangle that truncation leaves with no width or height gives nothing.
    if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
    return r;
}

}  // namespace raster
