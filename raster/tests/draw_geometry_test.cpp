/*
 * Tests the geometry used to draw a raster image into a view: which part of an image a projection
 * makes visible, how clips, source rectangles, crops and refits follow from stored values, and
 * when a draw is upright or a plain pixel copy. Projections come from Placed, whose view y axis
 * points down, and expected values are worked out by hand from the inputs.
 */
#include "raster/core/draw_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace raster {
namespace {

// An image placed in a view: `scale` view pixels an image pixel, turned by
// `degrees`, its lower-left corner (-0.5, -0.5) at (ox, oy).
ImageProjection Placed(double scale, double degrees, double ox, double oy, bool mirrored = false) {
    // Image y grows upward and view y downward, hence the subtraction; at 0 degrees and scale 1,
    // image point (-0.5, -0.5) gives u = v = 0 and lands on (ox, oy).
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    return [=](double x, double y, ViewPoint& out) {
        const double u = (x + 0.5) * scale * (mirrored ? -1 : 1), v = (y + 0.5) * scale;
        out = {ox + u * c - v * s, oy - (u * s + v * c)};
        return true;
    };
}

const ViewRect kView{0, 0, 639, 479};

TEST(raster_draw_geometry, WholeImageInsideTheViewIsAllVisible) {
    // Image x 199.5 projects to view x 300 and y 99.5 to view y 400 - 100 = 300, both inside, so
    // the whole image from -0.5 to 199.5 and -0.5 to 99.5 comes back.
    auto project = Placed(1.0, 0, 100, 400);
    auto visible = VisiblePart(WholeImage(200, 100), kView, project);
    ASSERT_TRUE(visible);
    EXPECT_DOUBLE_EQ(visible->left, -0.5);
    EXPECT_DOUBLE_EQ(visible->right, 199.5);
    EXPECT_DOUBLE_EQ(visible->bottom, -0.5);
    EXPECT_DOUBLE_EQ(visible->top, 99.5);
}

TEST(raster_draw_geometry, ImagesOffTheViewShowNothing) {
    struct Case {
        const char* what;
        ImageProjection project;
    };
    // Placed at x -500, the 200 pixel wide image ends at view x -300; placed at y 900, its 100
    // rows reach up only to view y 800, past row 479.
    const Case cases[] = {
        {"left of the view", Placed(1.0, 0, -500, 200)},
        {"below the view", Placed(1.0, 0, 100, 900)},
    };
    for (const Case& c : cases) EXPECT_FALSE(VisiblePart(WholeImage(200, 100), kView, c.project)) << c.what;
}

TEST(raster_draw_geometry, FarZoomFetchesOnlyTheVisiblePart) {
    // 20000 x 14000 pixels at 32 view pixels a pixel, the view over pixel (5000, 7000).
    const double scale = 32;
    // Pixel x 5000 has u = 5000.5 * 32, so it lands on view x 320, the middle of the view; pixel
    // row 7000 likewise lands on view y 240.
    auto project = Placed(scale, 0, 320 - 5000.5 * scale, 240 + 7000.5 * scale);
    auto visible = VisiblePart(WholeImage(20000, 14000), kView, project);
    ASSERT_TRUE(visible);
    const double width = visible->right - visible->left, height = visible->top - visible->bottom;
    // 640 / 32 = 20 pixels across, 480 / 32 = 15 up, within a pixel and the margin.
    EXPECT_GE(width, 20.0);
    EXPECT_LE(width, 24.0);
    EXPECT_GE(height, 15.0);
    EXPECT_LE(height, 19.0);
    EXPECT_LE(visible->left, 5000 - 10.0);
    EXPECT_GE(visible->left, 5000 - 13.0);
}

TEST(raster_draw_geometry, RotatedImageKeepsWhatCrossesTheView) {
    auto project = Placed(4.0, 30, 320, 240);
    auto visible = VisiblePart(WholeImage(1000, 1000), kView, project);
    ASSERT_TRUE(visible);
    // Every image point whose projection is inside the view lies in the visible part.
    for (double x = -0.5; x < 1000; x += 7)
        for (double y = -0.5; y < 1000; y += 7) {
            ViewPoint p;
            project(x, y, p);
            if (p.x >= 0 && p.x <= 639 && p.y >= 0 && p.y <= 479) {
                ASSERT_GE(x, visible->left);
                ASSERT_LE(x, visible->right);
                ASSERT_GE(y, visible->bottom);
                ASSERT_LE(y, visible->top);
            }
        }
    EXPECT_LT(visible->right - visible->left, 1000);
}

TEST(raster_draw_geometry, TurnedImagePastTheCornerDoesNotOverlap) {
    // A diamond whose bounding box covers the view's top-left corner.
    const ProjectedCorners diamond{{-100, -40}, {-40, -100}, {-40, 20}, {20, -40}};
    EXPECT_FALSE(Overlaps(diamond, kView));
    const ProjectedCorners nearer{{-100, -40}, {-40, -100}, {-40, 40}, {40, -40}};
    EXPECT_TRUE(Overlaps(nearer, kView));
    // Mirrored (the other winding) gives the same answers.
    EXPECT_FALSE(Overlaps({{-40, -100}, {-100, -40}, {20, -40}, {-40, 20}}, kView));
    // A degenerate image (a segment) across the view still overlaps.
    EXPECT_TRUE(Overlaps({{-10, 100}, {700, 100}, {-10, 100}, {700, 100}}, kView));
}

TEST(raster_draw_geometry, SegmentAgainstRectangle) {
    EXPECT_TRUE(SegmentMeetsRect({10, 10}, {20, 20}, kView));     // inside
    EXPECT_TRUE(SegmentMeetsRect({-10, 100}, {700, 100}, kView));  // across
    EXPECT_TRUE(SegmentMeetsRect({-10, 100}, {10, 100}, kView));   // one end in
    EXPECT_FALSE(SegmentMeetsRect({-10, -10}, {-10, 900}, kView));
    // That segment lies on x + y = -40, outside the view, although its box spans the view's
    // corner.
    EXPECT_FALSE(SegmentMeetsRect({-50, 10}, {10, -50}, kView));  // passes the corner outside
}

TEST(raster_draw_geometry, ClipBoundaries) {
    // Rectangle: flipped (rows counted from the top), clamped, closed.
    auto box = MakeClipBoundary(1, 2, {{-3, -0.5}, {49.5, 20.5}}, 100, 50);
    ASSERT_EQ(box.kind, ClipKind::rectangle);
    ASSERT_EQ(box.vertices.size(), 5u);
    EXPECT_DOUBLE_EQ(box.vertices[0].x, -0.5);
    EXPECT_DOUBLE_EQ(box.vertices[0].y, 49.5);
    EXPECT_DOUBLE_EQ(box.vertices[2].x, 49.5);
    EXPECT_DOUBLE_EQ(box.vertices[2].y, 28.5);
    auto region = BoundingRegion(box.vertices);
    EXPECT_DOUBLE_EQ(region.bottom, 28.5);
    EXPECT_DOUBLE_EQ(region.top, 49.5);

    // Polygon: closed by repeating the first vertex.
    auto triangle = MakeClipBoundary(2, 3, {{0, 0}, {10, 0}, {0, 10}}, 100, 50);
    ASSERT_EQ(triangle.kind, ClipKind::polygon);
    EXPECT_EQ(triangle.vertices.size(), 4u);
    auto closed = MakeClipBoundary(2, 4, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}, 100, 50);
    EXPECT_EQ(closed.vertices.size(), 4u);

    // Group 91 claims more vertices than are present: only those present count.
    EXPECT_EQ(MakeClipBoundary(2, 1000, {{0, 0}, {10, 0}}, 100, 50).kind, ClipKind::none);
    EXPECT_EQ(MakeClipBoundary(2, 3, {{0, 0}, {10, 0}, {0, 10}, {5, 5}}, 100, 50).vertices.size(), 4u);
    // Other types, too few vertices, negative counts: no clipping.
    EXPECT_EQ(MakeClipBoundary(3, 2, {{0, 0}, {10, 10}}, 100, 50).kind, ClipKind::none);
    EXPECT_EQ(MakeClipBoundary(1, 1, {{0, 0}, {10, 10}}, 100, 50).kind, ClipKind::none);
    EXPECT_EQ(MakeClipBoundary(2, -4, {{0, 0}, {10, 0}, {0, 10}}, 100, 50).kind, ClipKind::none);
}

TEST(raster_draw_geometry, SourceRectangleAndScreenSize) {
    const ImageRegion region{9.5, 19.5, 29.5, 49.5};
    // x = (9.5 + 0.5) * 0.5 = 5, width (29.5 - 9.5) * 0.5 = 10, and y counts from the top of the
    // 100 row image: (99 - 49.5 + 0.5) * 0.5 = 25.
    SourceRect s = SourceOf(region, 100, 0.5);
    EXPECT_DOUBLE_EQ(s.x, 5);
    EXPECT_DOUBLE_EQ(s.y, (99 - 49.5 + 0.5) * 0.5);
    EXPECT_DOUBLE_EQ(s.width, 10);
    EXPECT_DOUBLE_EQ(s.height, 15);

    ProjectedCorners upright{{10, 10}, {110.7, 10}, {10, 60.9}, {110.7, 60.9}};
    ScreenSize size = OnScreenSize(upright);
    EXPECT_DOUBLE_EQ(size.width, 100);  // differences truncated
    EXPECT_DOUBLE_EQ(size.height, 50);
    // The sides from (0, 0) to (30, 40) and to (-40, 30) are each 50 long, so the size follows
    // side lengths, not the 70 by 70 bounding box.
    ProjectedCorners turned{{0, 0}, {30, 40}, {-40, 30}, {-10, 70}};
    size = OnScreenSize(turned);
    EXPECT_DOUBLE_EQ(size.width, 50);
    EXPECT_DOUBLE_EQ(size.height, 50);
}

TEST(raster_draw_geometry, CropIsClampedToTheLevel) {
    EXPECT_FALSE(CropFor({0, 0, 90, 90}, 100, 100));  // most of the level: no crop
    auto crop = CropFor({10.4, 20.6, 30.2, 90}, 100, 100);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->x, 10u);
    EXPECT_EQ(crop->y, 20u);
    EXPECT_EQ(crop->width, 32u);
    EXPECT_EQ(crop->height, 80u);  // 91 + 1 clamped to what is left below row 20
    crop = CropFor({-3, -2, 10, 10}, 100, 100);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->x, 0u);
    EXPECT_EQ(crop->y, 0u);
}

TEST(raster_draw_geometry, RefitOnlyReduces) {
    // Source 3 times its screen size in both directions: reduced.
    auto refit = RefitFor({0, 0, 300, 150}, 300, 150, {100, 50}, false);
    ASSERT_TRUE(refit);
    EXPECT_EQ(refit->width, 101u);
    EXPECT_EQ(refit->height, 51u);
    // Larger in one direction only: kept.
    EXPECT_FALSE(RefitFor({0, 0, 300, 60}, 300, 60, {100, 50}, false));
    EXPECT_FALSE(RefitFor({0, 0, 140, 70}, 140, 70, {100, 50}, false));  // under 1.41 times
    // A grey level of a 1-bit image is always refitted, but never enlarged.
    refit = RefitFor({0, 0, 50, 25}, 50, 25, {500, 250}, true);
    ASSERT_TRUE(refit);
    EXPECT_EQ(refit->width, 50u);
    EXPECT_EQ(refit->height, 25u);
}

TEST(raster_draw_geometry, UprightOrParallelogram) {
    struct Case {
        const char* what;
        ProjectedCorners corners;
        bool upright;
    };
    // Corners run top-left, top-right, bottom-left, bottom-right with view y down, as the upright
    // case shows; reordering them mirrors or flips the image, and an offset of 0.000001 passes
    // where 0.01 fails.
    const Case cases[] = {
        {"upright", {{10, 20}, {110, 20}, {10, 70}, {110, 70}}, true},
        {"within the tolerance", {{10.000001, 20}, {110, 20}, {10, 70}, {110, 70.000001}}, true},
        {"mirrored left to right", {{110, 20}, {10, 20}, {110, 70}, {10, 70}}, false},
        {"upside down", {{10, 70}, {110, 70}, {10, 20}, {110, 20}}, false},
        {"turned a little", {{10, 20}, {110, 20.01}, {10, 70}, {110, 70.01}}, false},
        {"turned a quarter", {{10, 70}, {10, 20}, {60, 70}, {60, 20}}, false},
        {"sheared", {{10, 20}, {110, 20}, {15, 70}, {115, 70}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsUpright(c.corners, BoundingBox(c.corners)), c.upright) << c.what;
}

TEST(DrawGeometry, PixelCopyNeedsEqualSizesAndAWholePixelShift) {
    struct Case {
        const char* what;
        DrawRect destination, source;
        bool copy;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // In the fractional case, source minus destination is 8 across and 1 down with equal sizes, a
    // whole pixel shift, so it still counts as a copy.
    const Case cases[] = {
        {"same place", {0, 0, 100, 50}, {0, 0, 100, 50}, true},
        {"fractions, whole shift", {-1.148438f, -1.23332f, 1282.372f, 1026.4286f}, {6.851562f, -0.23332f, 1282.372f, 1026.4286f}, true},
        {"half a pixel across", {0.5f, 0, 100, 50}, {0, 0, 100, 50}, false},
        {"a little down", {0, 0.001f, 100, 50}, {0, 0, 100, 50}, false},
        {"one pixel wider", {0, 0, 101, 50}, {0, 0, 100, 50}, false},
        {"enlarged", {0, 0, 200, 100}, {0, 0, 100, 50}, false},
        {"a float's step shorter", {0, 0, 100, std::nextafter(50.0f, 0.0f)}, {0, 0, 100, 50}, false},
        {"empty", {0, 0, 0, 0}, {0, 0, 0, 0}, false},
        {"mirrored", {100, 0, -100, 50}, {0, 0, -100, 50}, false},
        {"not a number", {nan, 0, 100, 50}, {0, 0, 100, 50}, false},
        {"infinite", {inf, 0, 100, 50}, {inf, 0, 100, 50}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPixelCopy(c.destination, c.source), c.copy) << c.what;
}

TEST(raster_draw_geometry, InterpolationFromTheRasterVariables) {
    const struct {
        // Only a stored 0 picks low quality; any other value, negative included, or none at all
        // gives high quality.
        std::optional<short> quality;
        Interpolation expected;
    } cases[] = {
        {short{0}, Interpolation::kLowQuality},    {short{1}, Interpolation::kHighQuality},
        {short{2}, Interpolation::kHighQuality},   {short{-1}, Interpolation::kHighQuality},
        {std::nullopt, Interpolation::kHighQuality},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterpolationFor(c.quality), c.expected) << (c.quality ? std::to_string(*c.quality) : "missing");
}

TEST(raster_draw_geometry, ColourAdjustment) {
    auto neutral = AdjustmentFor(50, 50, 0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(neutral.matrix[r][c], r == c ? 1.0f : 0.0f) << r << c;
    EXPECT_FLOAT_EQ(neutral.gamma, 1.0f);
    EXPECT_TRUE(IsNeutral(50, 50, 0));

    // The expected values fit a diagonal of the second value / 50 (75 gives 1.5), a last-row
    // offset of (first - 50) / 50 (80 gives 0.6) and gamma 1 + 0.06 times the third (10 gives
    // 1.6).
    auto strong = AdjustmentFor(80, 75, 10);
    EXPECT_FLOAT_EQ(strong.matrix[0][0], 1.5f);
    EXPECT_FLOAT_EQ(strong.matrix[4][1], 0.6f);
    EXPECT_FLOAT_EQ(strong.matrix[3][3], 1.0f);
    EXPECT_FLOAT_EQ(strong.gamma, 1.6f);
    // Out of range values are clamped to 0..100.
    auto clamped = AdjustmentFor(1000, -7, 500);
    EXPECT_FLOAT_EQ(clamped.matrix[4][0], 1.0f);
    EXPECT_FLOAT_EQ(clamped.matrix[0][0], 0.0f);
    EXPECT_FLOAT_EQ(clamped.gamma, 7.0f);
}

TEST(raster_draw_geometry, FrameFitIsCentred) {
    // A 200 by 100 rectangle in a square frame becomes 100 by 100, centred at (200 - 100) / 2 = 50
    // from the left.
    auto fit = FitIntoFrame({0, 0, 200, 100}, 400, 400);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->left, 50);
    EXPECT_EQ(fit->right, 150);
    EXPECT_EQ(fit->top, 0);
    EXPECT_EQ(fit->bottom, 100);
    // A 100 by 200 rectangle in a 2 to 1 frame becomes 100 by 50, centred at 10 + (200 - 50) / 2 =
    // 85 from the top.
    fit = FitIntoFrame({10, 10, 110, 210}, 300, 150);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->left, 10);
    EXPECT_EQ(fit->right, 110);
    EXPECT_EQ(fit->top, 85);
    EXPECT_EQ(fit->bottom, 135);
    EXPECT_FALSE(FitIntoFrame({10, 10, 10, 50}, 30, 30));   // empty
    EXPECT_FALSE(FitIntoFrame({50, 10, 10, 50}, 30, 30));   // inverted
    EXPECT_FALSE(FitIntoFrame({0, 0, 100, 100}, 0, 30));    // no level
}

}  // namespace
}  // namespace raster
