// Image entities drawn into the host's view by Palumen.dll (through the
// host's own picture of the view, which hands RasterDraw its draw record)
// and, for what needs the store's inside, by the drawing code linked into
// the test: pixels are read back and compared with the image.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/application_link.h"
#include "host/frame_picture.h"
#include "host/host_control.h"
#include "host/host_test_fixture.h"
#include "host/view_picture.h"
#include "host_interface/sds.h"
#include "raster/core/record_layouts.h"
#include "raster/draw/view_drawing.h"
#include "raster/draw/scaled_copies.h"
#include "raster/draw/view_pictures.h"
#include "raster/store/image_store.h"
#include "raster/store/level_builder.h"
#include "raster/tests/palumen_in_host.h"
#include "support/win/unique_handle.h"

namespace {

using host::Group;
using host::GroupList;
using host::Point;

constexpr std::uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;
constexpr int kViewSize = 200;

struct ImageEntity {
    std::string path;
    std::uint32_t width = 0, height = 0;
    Point origin{-50, -25, 0}, u{1, 0, 0}, v{0, 1, 0};
    short display = 7, clipping = 0, brightness = 50, contrast = 50, fade = 0, boundary = 1;
    std::vector<Point> vertices;  // default: the whole image
};

host::EntityName MakeImage(const ImageEntity& wanted) {
    const double w = wanted.width, h = wanted.height;
    auto definition = host::make_object({{0, std::string("IMAGEDEF")}, {1, wanted.path}, {10, Point{w, h, 0}}});
    GroupList image = {{0, std::string("IMAGE")},  {10, wanted.origin},       {11, wanted.u},
                       {12, wanted.v},               {13, Point{w, h, 0}},    {340, *definition},
                       {70, wanted.display},         {280, wanted.clipping},    {281, wanted.brightness},
                       {282, wanted.contrast},       {283, wanted.fade},        {71, wanted.boundary}};
    std::vector<Point> vertices = wanted.vertices;
    if (vertices.empty()) vertices = {{-0.5, -0.5, 0}, {w - 0.5, h - 0.5, 0}};
    image.push_back({91, static_cast<std::int32_t>(vertices.size())});
    for (const Point& p : vertices) image.push_back({14, p});
    return *host::make_object(image);
}

// The pixel of a world point in the default 200 x 200 view of 200 units.
std::pair<int, int> PixelOf(double x, double y) {
    return {static_cast<int>(std::lround(99.5 + x)), static_cast<int>(std::lround(99.5 - y))};
}

class ViewDrawingTest : public raster_testing::PalumenInHostTest {
protected:
    void SetUp() override {
        PalumenInHostTest::SetUp();
        if (HasFatalFailure()) return;
        host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
        // Left half red, right half blue, 100 x 50 pixels.
        halves_ = folder_.file("halves.bmp");
        raster_testing::WriteBmp24(halves_, 100, 50, [](std::uint32_t x, std::uint32_t) { return x < 50 ? kRed : kBlue; });
    }
    void TearDown() override {
        palumen::FreeAllImages();  // the store linked into the test
        PalumenInHostTest::TearDown();
    }
    std::vector<std::uint32_t> Render(const host::ImageDrawOptions& options = {}) {
        std::vector<std::uint32_t> pixels;
        std::string error;
        EXPECT_TRUE(host::render_view(application_, options, pixels, error)) << error;
        return pixels;
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[std::size_t(y) * kViewSize + x];
    }
    static std::uint32_t AtWorld(const std::vector<std::uint32_t>& pixels, double x, double y) {
        auto [px, py] = PixelOf(x, y);
        return At(pixels, px, py);
    }
    static int Count(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
        int n = 0;
        for (std::uint32_t p : pixels) n += p == colour;
        return n;
    }

    std::string halves_;
};

TEST_F(ViewDrawingTest, UprightImageLandsOnItsOutline) {
    MakeImage({halves_, 100, 50});
    auto pixels = Render();
    // The image spans x -50..50, y -25..25; its left half red, right half blue.
    EXPECT_EQ(AtWorld(pixels, -40, 0), kRed);
    EXPECT_EQ(AtWorld(pixels, -1.5, 20), kRed);
    EXPECT_EQ(AtWorld(pixels, 1.5, -20), kBlue);
    EXPECT_EQ(AtWorld(pixels, 49, 24), kBlue);
    EXPECT_EQ(AtWorld(pixels, -49, -24), kRed);
    EXPECT_EQ(AtWorld(pixels, -52, 0), kWhite);
    EXPECT_EQ(AtWorld(pixels, 0, 27), kWhite);
    // Flat areas: exactly the image's pixel count (within the edge pixels).
    EXPECT_NEAR(Count(pixels, kRed), 50 * 50, 100);
    EXPECT_NEAR(Count(pixels, kBlue), 50 * 50, 100);
}

TEST_F(ViewDrawingTest, RotatedImageAndRotatedUcs) {
    struct Case {
        const char* what;
        double image_degrees, ucs_degrees;
    };
    for (const Case c : {Case{"image turned 30 degrees", 30, 0}, Case{"under a UCS turned 30 degrees", 0, 30},
                         Case{"both", 30, 45}}) {
        SCOPED_TRACE(c.what);
        host::reset();
        host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
        host::set_ucs({{5, -3, 0}, c.ucs_degrees * 3.14159265358979323846 / 180});
        const double a = c.image_degrees * 3.14159265358979323846 / 180;
        ImageEntity wanted{halves_, 100, 50};
        wanted.u = {std::cos(a), std::sin(a), 0};
        wanted.v = {-std::sin(a), std::cos(a), 0};
        wanted.origin = {-50 * std::cos(a) + 25 * std::sin(a), -50 * std::sin(a) - 25 * std::cos(a), 0};
        MakeImage(wanted);
        auto pixels = Render();
        // Image point (s, t) from its centre lies at the centre + s u + t v in the world.
        auto world = [&](double s, double t) {
            return AtWorld(pixels, s * wanted.u[0] + t * wanted.v[0], s * wanted.u[1] + t * wanted.v[1]);
        };
        EXPECT_EQ(world(-25, 0), kRed);
        EXPECT_EQ(world(-45, 20), kRed);
        EXPECT_EQ(world(25, 0), kBlue);
        EXPECT_EQ(world(45, -20), kBlue);
        EXPECT_EQ(world(0, 30), kWhite);
        EXPECT_EQ(world(55, 0), kWhite);
        EXPECT_NEAR(Count(pixels, kRed), 2500, 150);
    }
}

TEST_F(ViewDrawingTest, ClipBoundaries) {
    // Rectangle: image pixels 10..39 across and rows 5..24 from the top.
    ImageEntity box{halves_, 100, 50};
    box.clipping = 1;
    box.vertices = {{9.5, 4.5, 0}, {39.5, 24.5, 0}};
    MakeImage(box);
    auto pixels = Render();
    EXPECT_EQ(AtWorld(pixels, -25, 10), kRed);  // image x 25, row 15 from the top
    EXPECT_EQ(AtWorld(pixels, -45, 0), kWhite);
    EXPECT_EQ(AtWorld(pixels, 0, 0), kWhite);
    EXPECT_NEAR(Count(pixels, kRed), 30 * 20, 80);
    EXPECT_EQ(Count(pixels, kBlue), 0);

    // Polygon: a triangle over both halves; its inside drawn, the rest not.
    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    ImageEntity triangle{halves_, 100, 50};
    triangle.clipping = 1;
    triangle.boundary = 2;
    triangle.vertices = {{0, 49, 0}, {99, 49, 0}, {49.5, 0, 0}};
    MakeImage(triangle);
    pixels = Render();
    EXPECT_EQ(AtWorld(pixels, -20, -20), kRed);
    EXPECT_EQ(AtWorld(pixels, 20, -20), kBlue);
    EXPECT_EQ(AtWorld(pixels, -40, 20), kWhite);  // outside the triangle, inside the image
    EXPECT_NEAR(Count(pixels, kRed) + Count(pixels, kBlue), 100 * 50 / 2, 200);

    // Clipping asked for but not enabled by the display properties: the whole image.
    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    box.display = 3;
    MakeImage(box);
    EXPECT_NEAR(Count(Render(), kRed), 2500, 100);
}

TEST_F(ViewDrawingTest, BrightnessContrastAndFade) {
    const std::string grey = folder_.file("grey.bmp");
    raster_testing::WriteBmp24(grey, 100, 50, [](std::uint32_t, std::uint32_t) { return 0x808080; });
    ImageEntity wanted{grey, 100, 50};
    MakeImage(wanted);
    EXPECT_EQ(AtWorld(Render(), 0, 0), 0x808080u);  // 50 / 50 / 0: unmodified

    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    wanted.brightness = 75;  // + 0.5
    MakeImage(wanted);
    const std::uint32_t brighter = AtWorld(Render(), 0, 0);
    EXPECT_NEAR(brighter & 0xFF, 0xFF, 2);

    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    wanted.brightness = 50;
    wanted.contrast = 25;  // x 0.5
    MakeImage(wanted);
    EXPECT_NEAR(AtWorld(Render(), 0, 0) & 0xFF, 0x40, 2);

    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    wanted.contrast = 50;
    wanted.fade = 50;  // gamma 4
    MakeImage(wanted);
    EXPECT_NE(AtWorld(Render(), 0, 0), 0x808080u);
}

TEST_F(ViewDrawingTest, InterpolationFollowsTheRasterVariables) {
    // Group 71 of the drawing's raster variables, read through the host.
    // (Wine's GDI+ draws both modes as bilinear, so the pixels cannot show it.)
    const struct {
        const char* what;
        bool variables;
        std::optional<short> quality;
        Gdiplus::InterpolationMode expected;
    } cases[] = {
        {"no raster variables", false, std::nullopt, Gdiplus::InterpolationModeHighQuality},
        {"group 71 is 0", true, short{0}, Gdiplus::InterpolationModeLowQuality},
        {"group 71 is 1", true, short{1}, Gdiplus::InterpolationModeHighQuality},
        {"no group 71", true, std::nullopt, Gdiplus::InterpolationModeHighQuality},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::reset();
        if (c.variables) {
            GroupList groups = {{0, std::string("RASTERVARIABLES")}, {70, short{1}}};
            if (c.quality) groups.push_back({71, *c.quality});
            groups.push_back({72, short{1}});
            const auto variables = host::make_object(groups);
            ASSERT_TRUE(variables);
            const host::EntityName dictionary = host::named_object_dictionary();
            const sds_name dictionary_name = {dictionary.id, dictionary.kind};
            const sds_name variables_name = {variables->id, variables->kind};
            ASSERT_EQ(sds_dictadd(dictionary_name, "ACAD_IMAGE_VARS", variables_name), RTNORM);
        }
        EXPECT_EQ(palumen::DrawingInterpolation(), c.expected);
    }
}

TEST_F(ViewDrawingTest, TwoColourScanWithTransparency) {
    // A 1-bit scan: paper (index 1) with an ink cross (index 0).
    const std::string scan = folder_.file("scan.bmp");
    raster_testing::WriteBmp1(scan, 100, 50, [](std::uint32_t x, std::uint32_t y) { return x != 50 && y != 25; });
    ImageEntity wanted{scan, 100, 50};
    wanted.display = 7 | 8;
    MakeImage(wanted);
    host::ImageDrawOptions options;
    options.ink = 0x0000FF;  // red (0x00BBGGRR)
    options.view_fill = 0x00FF00;  // a green view
    auto pixels = Render(options);
    // Paper leaves the view untouched; ink is drawn.
    EXPECT_EQ(AtWorld(pixels, -30, 10), kGreen);
    EXPECT_EQ(AtWorld(pixels, 30, -10), kGreen);
    EXPECT_EQ(AtWorld(pixels, 0.5, 10), kRed);
    EXPECT_EQ(AtWorld(pixels, -30, -0.5), kRed);
    EXPECT_NEAR(Count(pixels, kRed), 149, 10);

    // Without transparency the paper is the background colour.
    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    wanted.display = 7;
    MakeImage(wanted);
    options.background = 0xFF0000;  // blue
    pixels = Render(options);
    EXPECT_EQ(AtWorld(pixels, -30, 10), kBlue);
    EXPECT_EQ(AtWorld(pixels, 0.5, 10), kRed);
}

TEST_F(ViewDrawingTest, OutlineModes) {
    ImageEntity wanted{halves_, 100, 50};
    MakeImage(wanted);
    host::ImageDrawOptions solid;
    solid.mode = 2;
    solid.background = 0xFF0000;  // blue fill
    auto pixels = Render(solid);
    EXPECT_EQ(AtWorld(pixels, -30, 10), kBlue);
    EXPECT_EQ(AtWorld(pixels, 30, -10), kBlue);
    EXPECT_NEAR(Count(pixels, kBlue), 5000, 200);
    EXPECT_EQ(Count(pixels, kRed), 0);

    host::ImageDrawOptions hatched;
    hatched.mode = 3;
    hatched.background = 0x00FFFF;  // yellow: its inverse, blue, draws the lines
    pixels = Render(hatched);
    int lines = 0;  // bluish: the hatch's pen may blend with the view
    for (std::uint32_t p : pixels) lines += (p & 0xFF) > 0xC0 && (p >> 16) < 0x80 && ((p >> 8) & 0xFF) < 0x80;
    EXPECT_GT(lines, 500);
    EXPECT_LT(lines, 4000);  // a cross hatch, not a fill
    EXPECT_GT(Count(pixels, kWhite), kViewSize * kViewSize - 5000);  // the view shows between the lines
    EXPECT_EQ(AtWorld(pixels, 0, 40), kWhite);

    // Outline only without clipping: nothing at all, in every mode.
    host::ImageDrawOptions outline;
    outline.outline_only = true;
    outline.background = 0x00FF00;
    for (int mode : {0, 2, 3}) {
        outline.mode = mode;
        EXPECT_EQ(Count(Render(outline), kWhite), kViewSize * kViewSize) << "mode " << mode;
    }

    // Outline only with a clip polygon: that polygon filled, nothing else;
    // modes 0 to 2 with the background colour, mode 3 with the hatch.
    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    wanted.clipping = 1;
    wanted.boundary = 2;
    wanted.vertices = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}, {0, 0, 0}};  // the image's left 40 x 40 (from the top)
    MakeImage(wanted);
    outline.mode = 0;
    pixels = Render(outline);
    EXPECT_NEAR(Count(pixels, kGreen), 1600, 120);
    EXPECT_EQ(Count(pixels, kRed), 0);
    EXPECT_EQ(AtWorld(pixels, -30, 5), kGreen);  // inside the polygon
    EXPECT_EQ(AtWorld(pixels, 30, 0), kWhite);   // image, outside the polygon
    outline.mode = 3;
    outline.background = 0x00FFFF;
    pixels = Render(outline);
    lines = 0;
    for (std::uint32_t p : pixels) lines += (p & 0xFF) > 0xC0 && (p >> 16) < 0x80 && ((p >> 8) & 0xFF) < 0x80;
    EXPECT_GT(lines, 100);
    EXPECT_LT(lines, 1400);
    EXPECT_EQ(Count(pixels, kGreen), 0);
}

TEST_F(ViewDrawingTest, NothingDrawnForHiddenImagesAndBadRecords) {
    ImageEntity wanted{halves_, 100, 50};
    wanted.display = 6;  // "show image" clear
    MakeImage(wanted);
    EXPECT_EQ(Count(Render(), kWhite), kViewSize * kViewSize);

    // A size no image has, for a file that is missing: nothing drawn, nothing written.
    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    auto huge = MakeImage({folder_.file("gone.bmp"), 100, 50});
    GroupList groups = *host::groups(huge);
    for (Group& g : groups)
        if (g.code == 13) g.value = Point{1e300, -5, 0};
    groups.insert(groups.begin(), Group{-1, huge});
    sds_resbuf* list = host::make_list(groups);
    ASSERT_EQ(sds_entmod(list), RTNORM);
    sds_relrb(list);
    EXPECT_EQ(Count(Render(), kWhite), kViewSize * kViewSize);
    EXPECT_EQ(std::get<Point>(host::find_group(*host::groups(huge), 13)->value), (Point{1e300, -5, 0}));

    // A handle the store does not hold is an error, and nothing is followed.
    host::reset();
    auto draw = Export<int(__cdecl*)(void*)>("RasterDraw");
    unsigned char record[raster::draw_record::kSize] = {};
    const std::uint32_t dc = 0x1234, handle = 0xDEAD0000;
    std::memcpy(record + 8, &dc, 4);
    std::memcpy(record + 12, &handle, 4);
    EXPECT_EQ(draw(record), -5001);
}

TEST_F(ViewDrawingTest, SelfRepairWritesTheRealSizeOnce) {
    ImageEntity wanted{halves_, 100, 50};
    auto image = MakeImage(wanted);
    // The entity claims another size: the first draw writes the real one and draws nothing.
    GroupList groups = *host::groups(image);
    for (Group& g : groups)
        if (g.code == 13) g.value = Point{80, 40, 0};
    groups.insert(groups.begin(), Group{-1, image});
    {
        sds_resbuf* list = host::make_list(groups);
        ASSERT_EQ(sds_entmod(list), RTNORM);
        sds_relrb(list);
    }
    auto pixels = Render();
    EXPECT_EQ(Count(pixels, kRed), 0);
    EXPECT_EQ(std::get<Point>(host::find_group(*host::groups(image), 13)->value), (Point{100, 50, 0}));
    EXPECT_NEAR(Count(Render(), kRed), 2500, 100);

    // A missing file never writes 0 x 0 into the drawing.
    host::reset();
    host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
    auto missing = MakeImage({folder_.file("gone.bmp"), 60, 30});
    Render();
    EXPECT_EQ(std::get<Point>(host::find_group(*host::groups(missing), 13)->value), (Point{60, 30, 0}));
}

TEST_F(ViewDrawingTest, FrameDrawing) {
    host::FrameRequest request;
    request.image = halves_;  // 100 x 50 into 100 x 100: 100 x 50 centred
    request.left = 50, request.top = 50, request.right = 150, request.bottom = 150;
    std::vector<std::uint32_t> pixels;
    std::string error;
    int result = 0;
    ASSERT_TRUE(host::render_frame(*application_, request, pixels, result, error)) << error;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(At(pixels, 60, 100), kRed);
    EXPECT_EQ(At(pixels, 140, 100), kBlue);
    EXPECT_EQ(At(pixels, 100, 70), kWhite);  // above the centred picture
    EXPECT_EQ(At(pixels, 100, 130), kWhite);
    EXPECT_NEAR(Count(pixels, kRed), 2500, 150);

    struct Case {
        const char* what;
        std::string image;
        int right, bottom;
        bool draw_nothing, null_object;
        int result;
    };
    const Case cases[] = {
        {"missing file", folder_.file("gone.bmp"), 150, 150, false, false, 0},
        {"no device-context object", halves_, 150, 150, false, true, 0},
        {"empty rectangle", halves_, 50, 150, false, false, 1},
        {"inverted rectangle", halves_, 20, 10, false, false, 1},
        {"draw-nothing flag", halves_, 150, 150, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::FrameRequest r = request;
        r.image = c.image, r.right = c.right, r.bottom = c.bottom, r.draw_nothing = c.draw_nothing;
        r.null_device_context = c.null_object;
        ASSERT_TRUE(host::render_frame(*application_, r, pixels, result, error)) << error;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Count(pixels, kWhite), kViewSize * kViewSize);
    }
    EXPECT_EQ(Export<int(__cdecl*)(void*)>("RasterDrawtoFrame")(nullptr), 0);
}

TEST_F(ViewDrawingTest, FramesShowA1BitImageInItsOwnPaletteAndTheAdjustments) {
    // A small scan (no grey level: the full image is drawn): paper index 1
    // white in its palette, an ink cross of index 0 black.
    const std::string scan = folder_.file("frame-scan.bmp");
    raster_testing::WriteBmp1(scan, 100, 50, [](std::uint32_t x, std::uint32_t y) { return x != 50 && y != 25; });
    host::FrameRequest request;
    request.image = scan;
    request.left = 50, request.top = 50, request.right = 150, request.bottom = 150;
    request.fill = 0x60C030;
    std::vector<std::uint32_t> pixels;
    std::string error;
    int result = 0;
    ASSERT_TRUE(host::render_frame(*application_, request, pixels, result, error)) << error;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(At(pixels, 70, 90), kWhite);  // paper stays white: not a negative
    EXPECT_EQ(At(pixels, 100, 90) & 0xFF, 0u);  // the ink column, black
    EXPECT_GT(Count(pixels, kWhite), 4000);

    // Brightness, contrast and fade read back from a grey picture.
    const std::string grey = folder_.file("frame-grey.bmp");
    raster_testing::WriteBmp24(grey, 100, 50, [](std::uint32_t, std::uint32_t) { return 0x808080; });
    auto framed = [&](int brightness, int contrast, int fade) {
        host::FrameRequest r = request;
        r.image = grey, r.brightness = brightness, r.contrast = contrast, r.fade = fade;
        EXPECT_TRUE(host::render_frame(*application_, r, pixels, result, error)) << error;
        return static_cast<int>(At(pixels, 100, 100) & 0xFF);
    };
    EXPECT_EQ(framed(50, 50, 0), 0x80);
    EXPECT_NEAR(framed(75, 50, 0), 0xFF, 2);  // + 0.5
    EXPECT_NEAR(framed(50, 25, 0), 0x40, 2);  // x 0.5
    const int fade25 = framed(50, 50, 25), fade75 = framed(50, 50, 75);
    EXPECT_GT(fade25, 0x80);  // fade lightens, the more the lighter
    EXPECT_GT(fade75, fade25);
}

// Fade washes an image out toward paper in the view too: 25 lighter than
// none, 75 lighter still.
TEST_F(ViewDrawingTest, FadeLightensTheView) {
    const std::string grey = folder_.file("grey-fade.bmp");
    raster_testing::WriteBmp24(grey, 100, 50, [](std::uint32_t, std::uint32_t) { return 0x606060; });
    std::vector<int> seen;
    for (short fade : {0, 25, 75}) {
        host::reset();
        host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
        ImageEntity wanted{grey, 100, 50};
        wanted.fade = fade;
        MakeImage(wanted);
        seen.push_back(static_cast<int>(AtWorld(Render(), 0, 0) & 0xFF));
    }
    EXPECT_EQ(seen[0], 0x60);
    EXPECT_GT(seen[1], seen[0]);
    EXPECT_GT(seen[2], seen[1]);
}

// The drawing code linked into the test, on a store the test can look into.
class StoreDrawingTest : public ViewDrawingTest {
protected:
    static int Now() { return now_; }
    void SetUp() override {
        ViewDrawingTest::SetUp();
        palumen::g_level_clock = Now;
        now_ = 100000;
    }
    std::vector<std::uint32_t> Draw(host::EntityName entity, palumen::ImageRecord* image, int size = kViewSize,
                                    std::uint32_t fill = kWhite, std::int32_t pixel_unit = 1, std::uint32_t ink = 0,
                                    std::uint32_t paper = 0xFFFFFF) {
        support::unique_hdc dc(CreateCompatibleDC(nullptr));
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32};
        void* bits = nullptr;
        support::unique_hbitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
        RECT all{0, 0, size, size};
        support::unique_hbrush brush(CreateSolidBrush(RGB(fill >> 16, (fill >> 8) & 0xFF, fill & 0xFF)));
        FillRect(dc.get(), &all, brush.get());
        unsigned char record[raster::draw_record::kSize] = {};
        const std::int32_t name[2] = {entity.id, entity.kind};
        const HDC handle_of_dc = dc.get();
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(record + 0, name, 8);
        std::memcpy(record + 8, &handle_of_dc, 4);
        std::memcpy(record + 12, &image, 4);
        std::memcpy(record + 24, &pixel_unit, 4);
        std::memcpy(record + 32, identity, sizeof identity);
        std::memcpy(record + 128, &ink, 4);
        std::memcpy(record + 132, &paper, 4);
        EXPECT_EQ(palumen::DrawImageEntity(record), RTNORM);
        GdiFlush();
        SelectObject(dc.get(), old);
        const auto* p = static_cast<const std::uint32_t*>(bits);
        std::vector<std::uint32_t> pixels(p, p + size * size);
        for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
        return pixels;
    }
    static inline int now_ = 0;
};

// Our own pixels against GDI+'s drawing of the same view: equal wherever
// GDI+'s 3 x 3 neighbourhood is flat; on edges within that neighbourhood's
// range, or near one of its pixels (the two resample partly covered edge
// pixels in another order, so a transparent edge's half tone may differ).
// Gives the number of pixels that disagree; `border` rings of pixels along
// the view's edges are left out (there the neighbourhood ends at the view,
// and an edge just outside it cannot be seen).
int Disagreements(const std::vector<std::uint32_t>& ours, const std::vector<std::uint32_t>& theirs, int size,
                  int border = 0) {
    auto channel = [](std::uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    int wrong = 0;
    for (int y = border; y < size - border; ++y)
        for (int x = border; x < size - border; ++x) {
            const std::uint32_t mine = ours[std::size_t(y) * size + x];
            std::uint32_t around[9];
            for (int i = 0; i < 9; ++i)
                around[i] = theirs[std::size_t(std::clamp(y + i / 3 - 1, 0, size - 1)) * size +
                                   std::clamp(x + i % 3 - 1, 0, size - 1)];
            bool flat = true, in_range = true, near_one = false;
            for (int shift : {0, 8, 16}) {
                int low = 255, high = 0;
                for (std::uint32_t c : around) low = std::min(low, channel(c, shift)), high = std::max(high, channel(c, shift));
                flat = flat && low == high;
                in_range = in_range && channel(mine, shift) >= low - 1 && channel(mine, shift) <= high + 1;
            }
            for (std::uint32_t c : around) {
                bool similar = true;
                for (int shift : {0, 8, 16}) similar = similar && std::abs(channel(mine, shift) - channel(c, shift)) <= 40;
                near_one = near_one || similar;
            }
            const bool ok = flat ? mine == around[4] : in_range || near_one;
            if (!ok && wrong < 6)
                ADD_FAILURE() << "at " << x << "," << y << std::hex << " ours " << mine << " theirs " << around[4];
            wrong += !ok;
        }
    return wrong;
}

// One image pixel to one view pixel, whole pixels apart: the view shows the
// image's own pixels, however the drawing interpolates (and it picks the
// cheapest interpolation for such a copy). Rows are counted from the top on
// both sides; the image's top-left pixel lands on view pixel (50, 75).
TEST_F(StoreDrawingTest, OneToOneShowsTheImagePixelsExactly) {
    auto colour = [](std::uint32_t x, std::uint32_t y) { return (x * 2654435761u ^ y * 40503u * 977u) & 0xFFFFFF; };
    const std::string noise = folder_.file("noise.bmp");
    raster_testing::WriteBmp24(noise, 100, 50, colour);
    ImageEntity wanted{noise, 100, 50};
    auto entity = MakeImage(wanted);
    palumen::ImageRecord* image = palumen::OpenImage(noise.c_str());
    for (bool kept : {false, true}) {
        palumen::g_view_pictures = kept;
        const auto pixels = Draw(entity, image);
        int wrong = 0;
        for (std::uint32_t y = 0; y < 50; ++y)
            for (std::uint32_t x = 0; x < 100; ++x) wrong += At(pixels, 50 + int(x), 75 + int(y)) != colour(x, y);
        EXPECT_EQ(wrong, 0) << "kept pictures " << kept;
    }
    palumen::g_view_pictures = true;
}

// A redraw of an unchanged view shows the picture kept from the last draw;
// it must be the picture a drawing straight into the view gives, for every
// kind of drawing, and a view that changed must not be shown a kept one.
TEST_F(StoreDrawingTest, KeptPicturesDrawLikeTheDrawingItself) {
    const std::string scan = folder_.file("cross-scan.bmp");
    raster_testing::WriteBmp1(scan, 100, 50, [](std::uint32_t x, std::uint32_t y) { return x % 25 != 3 && y != 25; });
    const std::string stripes = folder_.file("stripes.bmp");
    raster_testing::WriteBmp24(stripes, 300, 200, [](std::uint32_t x, std::uint32_t y) {
        return (x / 3 + y / 5) % 2 ? 0x2050E0u : 0xF0A010u;
    });
    const double c = std::cos(0.5), s = std::sin(0.5);
    struct Case {
        const char* what;
        ImageEntity wanted;
    };
    std::vector<Case> cases = {
        {"upright, enlarged", {halves_, 100, 50, {-60.3, -31.2, 0}, {1.21, 0, 0}, {0, 1.21, 0}}},
        {"upright, reduced", {stripes, 300, 200, {-70.2, -50.6, 0}, {0.47, 0, 0}, {0, 0.47, 0}}},
        {"turned", {stripes, 300, 200, {-40, -80, 0}, {0.5 * c, 0.5 * s, 0}, {-0.5 * s, 0.5 * c, 0}}},
        {"polygon clip", {stripes, 300, 200, {-75, -50, 0}, {0.5, 0, 0}, {0, 0.5, 0}, 7, 1, 50, 50, 0, 2,
                          {{10, 10, 0}, {290, 40, 0}, {150, 190, 0}, {10, 10, 0}}}},
        {"brightness, contrast, fade", {stripes, 300, 200, {-75, -50, 0}, {0.5, 0, 0}, {0, 0.5, 0}, 7, 0, 70, 35, 30}},
        {"transparent scan", {scan, 100, 50, {-61.7, -30.1, 0}, {1.3, 0, 0}, {0, 1.3, 0}, 7 | 8}},
        {"opaque scan, turned", {scan, 100, 50, {-50, -50, 0}, {c, s, 0}, {-s, c, 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        host::reset();
        host::set_view({{0, 0, 0}, double(kViewSize), kViewSize, kViewSize});
        auto entity = MakeImage(test.wanted);
        palumen::ImageRecord* image = palumen::OpenImage(test.wanted.path.c_str());
        palumen::g_view_pictures = false;
        const auto direct = Draw(entity, image, kViewSize, 0x30C060);
        palumen::g_view_pictures = true;
        // Upright views are made with our own pixels: compared with GDI+'s
        // drawing of the same view; with GDI+ drawing them too, to the bit.
        palumen::g_own_view_pixels = false;
        const auto through_gdiplus = Draw(entity, image, kViewSize, 0x30C060);
        palumen::g_own_view_pixels = true;
        EXPECT_TRUE(through_gdiplus == direct);
        const std::uint64_t levels = palumen::g_levels_built;
        const auto first = Draw(entity, image, kViewSize, 0x30C060);
        const std::uint64_t levels_first = palumen::g_levels_built - levels;
        const auto again = Draw(entity, image, kViewSize, 0x30C060);
        EXPECT_EQ(palumen::g_levels_built - levels, levels_first);  // nothing built for the redraw
        EXPECT_EQ(Disagreements(first, direct, kViewSize), 0);
        EXPECT_TRUE(again == first);
        EXPECT_NE(Count(direct, 0x30C060), kViewSize * kViewSize);  // something was drawn

        // Panned by 7 pixels: drawn anew, as a direct drawing of that view
        // (both through GDI+ here: the stripes are finer than the view's
        // pixels, where two resamplings differ by more than an edge).
        host::set_view({{7, 3, 0}, double(kViewSize), kViewSize, kViewSize});
        palumen::g_own_view_pixels = false;
        const auto panned = Draw(entity, image, kViewSize, 0x30C060);
        palumen::g_view_pictures = false;
        EXPECT_TRUE(panned == Draw(entity, image, kViewSize, 0x30C060));
        EXPECT_FALSE(panned == direct);
        palumen::g_view_pictures = true;
        palumen::g_own_view_pixels = true;
        EXPECT_LE(palumen::ViewPictureCount(), 4u);
        palumen::ReleaseImage(image, true);
    }
    palumen::FreeAllImages();
    EXPECT_EQ(palumen::ViewPictureCount(), 0u);
}

// Views made with our own pixels agree with GDI+'s drawing of the same
// view: flat areas exactly (the colour steps included), edges within a
// pixel; enlarged, reduced, panned, two-colour, transparent and turned.
TEST_F(StoreDrawingTest, OwnPixelsAgreeWithGdiplus) {
    const std::uint32_t block_colours[] = {0xE02010, 0x1060C0, 0xF0F0F0, 0x202020, 0x80C040, 0x9A5A2A};
    const std::string blocks = folder_.file("blocks.bmp");
    raster_testing::WriteBmp24(blocks, 240, 160, [&](std::uint32_t x, std::uint32_t y) {
        return block_colours[(x / 20 + 2 * (y / 20)) % 6];
    });
    const std::string scan = folder_.file("block-scan.bmp");
    raster_testing::WriteBmp1(scan, 240, 160, [](std::uint32_t x, std::uint32_t y) { return (x / 16 + y / 16) % 3 != 0; });
    const double c = std::cos(0.5), s = std::sin(0.5);
    struct Case {
        const char* what;
        ImageEntity wanted;
        Point pan;
        std::uint32_t ink, paper;
    };
    const Case cases[] = {
        {"enlarged", {blocks, 240, 160, {-150.3, -101.2, 0}, {1.37, 0, 0}, {0, 1.37, 0}}, {0, 0, 0}, 0, kWhite},
        {"reduced", {blocks, 240, 160, {-70.2, -50.6, 0}, {0.6, 0, 0}, {0, 0.6, 0}}, {0, 0, 0}, 0, kWhite},
        {"reduced, panned", {blocks, 240, 160, {-70.2, -50.6, 0}, {0.6, 0, 0}, {0, 0.6, 0}}, {31, -17, 0}, 0, kWhite},
        {"brightness, contrast, fade",
         {blocks, 240, 160, {-120, -80, 0}, {1, 0, 0}, {0, 1, 0}, 7, 0, 62, 41, 30}, {3, 5, 0}, 0, kWhite},
        {"scan, ink and paper", {scan, 240, 160, {-133.3, -90.1, 0}, {1.2, 0, 0}, {0, 1.2, 0}}, {0, 0, 0}, 0x0000C0, 0xE0FFFF},
        {"scan, transparent", {scan, 240, 160, {-61.7, -30.1, 0}, {0.7, 0, 0}, {0, 0.7, 0}, 7 | 8}, {0, 0, 0}, 0xFFFFFF, 0},
        {"turned, enlarged", {blocks, 240, 160, {-40, -90, 0}, {1.1 * c, 1.1 * s, 0}, {-1.1 * s, 1.1 * c, 0}}, {0, 0, 0}, 0, kWhite},
        {"turned, reduced", {blocks, 240, 160, {-30, -60, 0}, {0.4 * c, 0.4 * s, 0}, {-0.4 * s, 0.4 * c, 0}}, {0, 0, 0}, 0, kWhite},
        {"turned scan", {scan, 240, 160, {-40, -80, 0}, {0.8 * c, 0.8 * s, 0}, {-0.8 * s, 0.8 * c, 0}}, {0, 0, 0}, 0x0000C0, 0xE0FFFF},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        host::reset();
        host::set_view({test.pan, double(kViewSize), kViewSize, kViewSize});
        auto entity = MakeImage(test.wanted);
        palumen::ImageRecord* image = palumen::OpenImage(test.wanted.path.c_str());
        palumen::g_view_pictures = false;
        const auto theirs = Draw(entity, image, kViewSize, 0x30C060, 1, test.ink, test.paper);
        palumen::g_view_pictures = true;
        const auto ours = Draw(entity, image, kViewSize, 0x30C060, 1, test.ink, test.paper);
        EXPECT_EQ(Disagreements(ours, theirs, kViewSize), 0);
        EXPECT_GT(kViewSize * kViewSize - Count(ours, 0x30C060), 5000);
        palumen::ReleaseImage(image, true);
    }
}

// Views drawn one after another on the same image reuse the reduced copy
// the first one kept: pans at its scale, zoom steps reducing it further, a
// pan past its margin and a zoom out past its reach (made anew). Each agrees
// with the drawing of that view without copies.
TEST_F(StoreDrawingTest, ViewsFromAKeptReducedCopyAgreeWithGdiplus) {
    const std::uint32_t block_colours[] = {0xE02010, 0x1060C0, 0xF0F0F0, 0x202020, 0x80C040, 0x9A5A2A};
    const std::string blocks = folder_.file("copy-blocks.bmp");
    raster_testing::WriteBmp24(blocks, 480, 320, [&](std::uint32_t x, std::uint32_t y) {
        return block_colours[(x / 20 + 2 * (y / 20)) % 6];
    });
    auto stripes = [](std::uint32_t x, std::uint32_t y) { return (x / 16 + y / 16) % 3 != 0; };
    const std::string scan = folder_.file("copy-scan.bmp");
    raster_testing::WriteBmp1(scan, 480, 320, stripes);
    // Too large at these scales to be copied whole: its copies cover the
    // view and a margin, and pans past the margin take what they share
    // from the copy before.
    const std::string wide_scan = folder_.file("copy-wide-scan.bmp");
    raster_testing::WriteBmp1(wide_scan, 6000, 1200, stripes);
    struct View {
        double scale;  // view pixels an image pixel
        Point pan;
    };
    const View views[] = {{0.6, {0, 0, 0}},  {0.6, {25, 0, 0}},  {0.6, {-13, 31, 0}}, {0.5, {-13, 31, 0}},
                          {0.4, {10, 5, 0}}, {0.31, {10, 5, 0}}, {0.6, {90, 70, 0}},  {0.6, {160, 70, 0}},
                          {0.6, {30, -20, 0}}, {0.75, {90, 70, 0}}, {0.2, {0, 0, 0}}};
    const struct {
        std::string path;
        std::uint32_t width, height;
    } images[] = {{blocks, 480, 320}, {scan, 480, 320}, {wide_scan, 6000, 1200}};
    for (const auto& picture : images) {
        host::reset();
        palumen::ImageRecord* image = palumen::OpenImage(picture.path.c_str());
        for (const View& view : views) {
            SCOPED_TRACE(picture.path + " at " + std::to_string(view.scale) + ", pan " + std::to_string(view.pan[0]));
            host::set_view({view.pan, double(kViewSize), kViewSize, kViewSize});
            const double d = view.scale, w = picture.width, h = picture.height;
            auto entity = MakeImage({picture.path, picture.width, picture.height, {-w / 2 * d + 0.3, -h / 2 * d - 0.2, 0},
                                     {d, 0, 0}, {0, d, 0}});
            // A reduced scan's line emphasis is made at another size by
            // GDI+'s way (its refit): compared with our own pixels made
            // from the level each time instead.
            const bool scanned = picture.path != blocks;
            palumen::g_view_pictures = scanned, palumen::g_scaled_copies = false;
            const auto theirs = Draw(entity, image, kViewSize, 0x30C060, 1, 0x0000C0, 0xE0FFFF);
            palumen::g_view_pictures = true, palumen::g_scaled_copies = true;
            const auto ours = Draw(entity, image, kViewSize, 0x30C060, 1, 0x0000C0, 0xE0FFFF);
            // A zoom step reduces a copy that was averaged already: an edge
            // may reach a pixel further, into the view's outer ring.
            EXPECT_EQ(Disagreements(ours, theirs, kViewSize, 1), 0);
            EXPECT_GT(kViewSize * kViewSize - Count(ours, 0x30C060), 5000);
        }
        EXPECT_GT(palumen::ScaledCopyBytes(), 0u);  // the reductions kept copies
        palumen::ReleaseImage(image, true);
        EXPECT_EQ(palumen::ScaledCopyBytes(), 0u);  // and they went with the image
    }
    palumen::FreeAllImages();
    EXPECT_EQ(palumen::ScaledCopyBytes(), 0u);
}

// Another page unit than pixels (1/100 inch and the like on a printer) is
// drawn straight through GDI+, never through a kept picture.
TEST_F(StoreDrawingTest, PageUnitsOtherThanPixelsAreDrawnDirectly) {
    ImageEntity wanted{halves_, 100, 50};
    auto entity = MakeImage(wanted);
    palumen::ImageRecord* image = palumen::OpenImage(halves_.c_str());
    palumen::ForgetViewPictures();
    const auto pixels = Draw(entity, image, kViewSize, kWhite, 0);
    EXPECT_EQ(palumen::ViewPictureCount(), 0u);
    // On a memory device context GDI+'s default unit is the pixel: the same place.
    EXPECT_EQ(AtWorld(pixels, -25, 0), kRed);
    EXPECT_EQ(AtWorld(pixels, 25, 0), kBlue);
    EXPECT_EQ(AtWorld(pixels, 0, 40), kWhite);
    Draw(entity, image, kViewSize, kWhite, 1);
    EXPECT_EQ(palumen::ViewPictureCount(), 1u);
}

// A copy or blend of a picture that fails leaves the view without the
// image: the drawing then draws directly, for a new view and for a kept
// one, opaque or transparent, and reports success only with the image there.
int g_failed_outputs = 0;
BOOL WINAPI FailingCopy(HDC, int, int, int, int, HDC, int, int, DWORD) { return ++g_failed_outputs, FALSE; }
BOOL WINAPI FailingBlend(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION) {
    return ++g_failed_outputs, FALSE;
}

TEST_F(StoreDrawingTest, FailedCopyOrBlendDrawsDirectly) {
    for (const short display : {short{7}, short{7 | 8}}) {
        for (const bool kept_first : {false, true}) {
            SCOPED_TRACE(std::string(display & 8 ? "transparent" : "opaque") + (kept_first ? ", kept picture" : ", new view"));
            ImageEntity wanted{halves_, 100, 50, {-50.3, -25.2, 0}, {0.8, 0, 0}, {0, 0.8, 0}, display};
            auto entity = MakeImage(wanted);
            palumen::ImageRecord* image = palumen::OpenImage(halves_.c_str());
            palumen::ForgetViewPictures();
            palumen::g_view_pictures = false;
            const auto direct = Draw(entity, image, kViewSize, 0x30C060);
            palumen::g_view_pictures = true;
            if (kept_first) Draw(entity, image, kViewSize, 0x30C060);
            g_failed_outputs = 0;
            palumen::g_picture_output.copy = FailingCopy, palumen::g_picture_output.blend = FailingBlend;
            const auto drawn = Draw(entity, image, kViewSize, 0x30C060);
            palumen::g_picture_output = {};
            EXPECT_GT(g_failed_outputs, 0);
            EXPECT_TRUE(drawn == direct);
            EXPECT_EQ(AtWorld(drawn, -20, 0), kRed);
            palumen::ReleaseImage(image, true);
        }
    }
}

// A frame opens its image, draws from a level it keeps, and releases it
// without destroying it: the record and its level stay until the next purge.
TEST_F(StoreDrawingTest, FrameReleasesItsImageButKeepsTheLevel) {
    const std::string scan = folder_.file("frame-large-scan.bmp");
    raster_testing::WriteBmp1(scan, 2100, 2100, [](std::uint32_t x, std::uint32_t y) { return x % 60 > 3 && y % 45 > 2; });
    host::FrameRequest request;
    request.image = scan;
    request.left = 0, request.top = 0, request.right = 200, request.bottom = 200;
    std::vector<std::uint32_t> pixels;
    std::string error;
    int result = 0;
    ASSERT_TRUE(host::render_frame(*application_, request, pixels, result, error)) << error;
    EXPECT_EQ(result, 1);
    EXPECT_GT(Count(pixels, 0), 100);  // the lines, black in the default colours' frame picture
    // The plug-in's own store (not the test's): opening the same file again
    // shares the released, still cached record.
    auto alloc = Export<void*(__cdecl*)(const char*)>("RasterAlloc");
    auto release = Export<int(__cdecl*)(void*)>("RasterFree");
    host::reset();
    void* again = alloc(scan.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(host::messages(), std::vector<std::string>{});  // shared: nothing loaded, nothing printed
    release(again);
}

// Two threads draw, purge and free the same image for a while: the store's
// lock keeps every level alive while it is drawn.
TEST_F(StoreDrawingTest, TwoThreadsDrawPurgeAndFreeTheSameImage) {
    const std::string scan = folder_.file("threads-scan.bmp");
    raster_testing::WriteBmp1(scan, 2100, 1400, [](std::uint32_t x, std::uint32_t y) { return (x / 9 + y / 7) % 5 != 0; });
    ImageEntity wanted{scan, 2100, 1400};
    wanted.origin = {-90, -60, 0};
    wanted.u = {180.0 / 2100, 0, 0};
    wanted.v = {0, 180.0 / 2100, 0};
    auto entity = MakeImage(wanted);
    const std::size_t host_blocks = host::live_allocations();
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    auto work = [&](int seed) {
        while (!stop) {
            palumen::ImageRecord* image = palumen::OpenImage(scan.c_str());
            const int size = 120 + 40 * ((rounds + seed) % 3);  // other sizes: other levels
            Draw(entity, image, size);
            if (seed) palumen::PurgeReleased();
            palumen::ReleaseImage(image, (rounds & 1) != 0);
            ++rounds;
        }
    };
    std::thread first(work, 0), second(work, 1);
    Sleep(3000);
    stop = true;
    first.join();
    second.join();
    EXPECT_GT(rounds.load(), 4);
    palumen::PurgeReleased();
    palumen::FreeAllImages();
    EXPECT_EQ(palumen::OpenImageCount(), 0u);
    EXPECT_EQ(host::live_allocations(), host_blocks);
}

TEST_F(StoreDrawingTest, PackedAndUnpackedPreviewDrawAlike) {
    // A 1-bit scan large enough for a permanent preview, shown at 600 pixels
    // so that the preview itself is the level drawn.
    const std::string scan = folder_.file("large-scan.bmp");
    raster_testing::WriteBmp1(scan, 2100, 2100, [](std::uint32_t x, std::uint32_t y) { return x % 60 > 3 && y % 45 > 2; });
    constexpr int kSize = 560;
    host::set_view({{0, 0, 0}, double(kSize), kSize, kSize});
    ImageEntity wanted{scan, 2100, 2100};
    wanted.origin = {-260, -260, 0};
    wanted.u = {520.0 / 2100, 0, 0};
    wanted.v = {0, 520.0 / 2100, 0};
    auto entity = MakeImage(wanted);
    palumen::ImageRecord* image = palumen::OpenImage(scan.c_str());
    ASSERT_EQ(image->level_count(), 2);
    image->DropFullImage();  // packs the preview
    ASSERT_TRUE(image->packed());
    const auto from_packed = Draw(entity, image, kSize);
    EXPECT_FALSE(image->packed());  // drawing unpacked it
    EXPECT_FALSE(image->HasLevel(0));  // and did not need the full image
    const auto unpacked = Draw(entity, image, kSize);
    ASSERT_TRUE(image->PackPreview());
    const auto packed_again = Draw(entity, image, kSize);
    EXPECT_TRUE(from_packed == unpacked);
    EXPECT_TRUE(from_packed == packed_again);
    EXPECT_GT(Count(unpacked, 0), 10000);  // the lines are there, in black ink
    EXPECT_GT(Count(unpacked, kWhite), 520 * 520 / 2);
}

TEST_F(StoreDrawingTest, ImageOutsideTheViewAgesItsLevels) {
    ImageEntity wanted{halves_, 100, 50};
    wanted.origin = {500, 500, 0};
    auto entity = MakeImage(wanted);
    palumen::ImageRecord* image = palumen::OpenImage(halves_.c_str());
    ASSERT_TRUE(image->HasLevel(0));
    now_ += 7000;
    EXPECT_EQ(Count(Draw(entity, image), kWhite), kViewSize * kViewSize);
    EXPECT_TRUE(image->aging_mark());  // first strike
    now_ += 7000;
    Draw(entity, image);
    EXPECT_FALSE(image->HasLevel(0));  // second strike: the full image is freed
}

TEST_F(StoreDrawingTest, FarZoomReadsOnlyASmallCrop) {
    // 4096 x 4096 1-bit pixels, the view at 32 view pixels an image pixel.
    const std::string scan = folder_.file("zoom-scan.bmp");
    raster_testing::WriteBmp1(scan, 4096, 4096, [](std::uint32_t x, std::uint32_t) { return x % 2 == 0; });
    ImageEntity wanted{scan, 4096, 4096};
    wanted.origin = {-2000 * 32.0, -2000 * 32.0, 0};
    wanted.u = {32, 0, 0};
    wanted.v = {0, 32, 0};
    auto entity = MakeImage(wanted);
    palumen::ImageRecord* image = palumen::OpenImage(scan.c_str());
    const std::uint64_t before = palumen::g_pixels_fetched;
    const auto pixels = Draw(entity, image);
    const std::uint64_t fetched = palumen::g_pixels_fetched - before;

    // About 7 x 7 image pixels show; the crop adds a pixel of margin and whole bytes.
    EXPECT_GT(fetched, 0u);
    EXPECT_LT(fetched, 400u) << fetched;
    // Alternate columns of ink and paper, 32 view pixels wide each: the
    // middles of image pixel 1999 (ink) and 2000 (paper); between them the
    // interpolation of the view blends.
    for (int y : {10, 100, 190}) {
        EXPECT_LT(At(pixels, 84, y) & 0xFF, 0x20u);
        EXPECT_GT(At(pixels, 116, y) & 0xFF, 0xE0u);
    }
}

}  // namespace
