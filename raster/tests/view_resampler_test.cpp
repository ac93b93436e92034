/*
 * Tests the view resampler and colour tables by packing small pictures into each source layout,
 * resampling them onto view boxes and checking the pixels that come out. Source builds the row
 * bytes and the SourcePixels that borrow them. Resample maps the whole source onto a destination
 * box, asks CoveredPixels for the view pixels it touches, runs ResampleToView into a tight buffer
 * and unpacks one 32-bit value per pixel. The tests cover flat areas at many scales, exact
 * one-to-one copies, averaging and interpolation, 1-bit against grey, span clipping, declined
 * input, parallelogram mappings and the colour tables.
 */
#include "raster/core/view_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/core/view_colours.h"

namespace raster {
namespace {

// A source of width x height pixels in a layout, filled by `value(x, y)`
// (a sample for Grey16, a 0x00RRGGBB colour for Bgr24/Bgra32, a bit for Coverage1).
struct Source {
    std::vector<std::uint8_t> bytes;
    SourcePixels pixels;
    template <typename Value>
    Source(SourceLayout layout, std::uint32_t width, std::uint32_t height, Value value) {
        // Rows are padded up to a multiple of four bytes: 37 Bgr24 pixels need 111 bytes, and (111
        // + 3) / 4 * 4 gives 112.
        const std::uint32_t stride = (*RowBytes(layout, width) + 3) / 4 * 4;
        // Zero-filled, so padding bytes and unset Coverage1 bits are all zero.
        bytes.assign(std::size_t{stride} * height, 0);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t* row = bytes.data() + std::size_t{y} * stride;
                const std::uint32_t v = value(x, y);
                switch (layout) {
                // Eight pixels per byte, most significant bit first: pixel 10 sets bit 0x20 of
                // byte 1.
                case SourceLayout::Coverage1: if (v) row[x / 8] |= 0x80 >> (x % 8); break;
                // Low byte first.
                case SourceLayout::Grey16: row[2 * x] = v & 0xFF, row[2 * x + 1] = (v >> 8) & 0xFF; break;
                // Blue first: 0x7F3A91 is stored as 0x91, 0x3A, 0x7F.
                case SourceLayout::Bgr24: row[3 * x] = v & 0xFF, row[3 * x + 1] = (v >> 8) & 0xFF, row[3 * x + 2] = v >> 16; break;
                // Bgra32 and any other layout get four bytes with alpha forced to 0xFF.
                default:
                    row[4 * x] = v & 0xFF, row[4 * x + 1] = (v >> 8) & 0xFF, row[4 * x + 2] = (v >> 16) & 0xFF;
                    row[4 * x + 3] = 0xFF;
                }
            }
        // pixels points into bytes, so the Source must outlive every use of its pixels.
        pixels = {bytes.data(), stride, width, height, layout, nullptr, 0};
    }
};

// The whole source shown on a destination box; the result as 32-bit
// values per pixel (grey samples, or 0xAARRGGBB).
std::vector<std::uint32_t> Resample(const SourcePixels& source, double left, double top, double width, double height,
                                    ViewFilter filter, PixelSpan* used = nullptr) {
    // The source rectangle starts at -0.5, so its edges lie half a pixel outside the first and
    // last pixel centres, which sit on whole coordinates.
    const UprightMapping mapping{-0.5, -0.5, double(source.width), double(source.height), left, top, width, height};
    // A 1000 x 1000 view is large enough for every box these tests use.
    const auto span = CoveredPixels(mapping, {0, 0, 1000, 1000});
    EXPECT_TRUE(span);
    if (!span) return {};
    if (used) *used = *span;
    // A Grey16 view gives two bytes per pixel, every other view layout four.
    const bool grey = *ViewLayoutFor(source.layout) == LevelLayout::Grey16;
    const std::ptrdiff_t stride = std::ptrdiff_t{span->Width()} * (grey ? 2 : 4);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * span->Height());
    EXPECT_TRUE(ResampleToView(source, mapping, *span, filter, out.data(), stride));
    std::vector<std::uint32_t> values;
    for (std::size_t i = 0; i < out.size(); i += grey ? 2 : 4)
        values.push_back(grey ? out[i] | out[i + 1] << 8 : out[i] | out[i + 1] << 8 | out[i + 2] << 16 | std::uint32_t(out[i + 3]) << 24);
    return values;
}

TEST(ViewResamplerTest, FlatAreasKeepTheirValueAtEveryScale) {
    // A set Coverage1 bit comes out as full-scale grey 65535; both colour layouts come out opaque.
    const struct {
        SourceLayout layout;
        std::uint32_t value, expected;
    } kinds[] = {{SourceLayout::Grey16, 40001, 40001}, {SourceLayout::Coverage1, 1, 65535},
                 {SourceLayout::Bgr24, 0x7F3A91, 0xFF7F3A91}, {SourceLayout::Bgra32, 0x01FE80, 0xFF01FE80}};
    for (const auto& kind : kinds)
        for (ViewFilter filter : {ViewFilter::kNearest, ViewFilter::kBilinear, ViewFilter::kSmooth})
            for (double size : {3.3, 17.0, 40.0, 61.7, 200.0}) {
                Source source(kind.layout, 37, 23, [&](std::uint32_t, std::uint32_t) { return kind.value; });
                // The box starts off the pixel grid and is squashed to 0.7 of its width, so the
                // two axes scale differently.
                for (std::uint32_t v : Resample(source.pixels, 0.25, 1.5, size, size * 0.7, filter))
                    ASSERT_EQ(v, kind.expected) << int(filter) << " at " << size;
            }
}

TEST(ViewResamplerTest, OneToOneGivesTheSourcePixels) {
    // Mixes x and y into a different 24-bit value for each pixel, so any shift or swap shows up.
    auto colour = [](std::uint32_t x, std::uint32_t y) { return (x * 2654435761u ^ y * 977u) & 0xFFFFFF; };
    // Grey16 keeps only the low 16 bits as its sample and has no alpha; colours gain an opaque
    // alpha.
    const struct {
        SourceLayout layout;
        std::uint32_t mask, opaque;
    } kinds[] = {{SourceLayout::Bgr24, 0xFFFFFF, 0xFF000000}, {SourceLayout::Bgra32, 0xFFFFFF, 0xFF000000},
                 {SourceLayout::Grey16, 0xFFFF, 0}};
    for (const auto& kind : kinds)
        for (ViewFilter filter : {ViewFilter::kNearest, ViewFilter::kBilinear, ViewFilter::kSmooth}) {
            Source source(kind.layout, 30, 20, colour);
            PixelSpan span;
            // The source's edge at 9.5: its first pixel centre on view pixel 10.
            const auto values = Resample(source.pixels, 9.5, 4.5, 30, 20, filter, &span);
            // The box's left edge at 9.5 and top at 4.5 make the first covered view pixel (10, 5).
            EXPECT_EQ(span.left, 10);
            EXPECT_EQ(span.top, 5);
            ASSERT_EQ(span.Width(), 30u);
            ASSERT_EQ(span.Height(), 20u);
            for (std::uint32_t y = 0; y < 20; ++y)
                for (std::uint32_t x = 0; x < 30; ++x)
                    ASSERT_EQ(values[y * 30 + x], kind.opaque | (colour(x, y) & kind.mask)) << int(kind.layout) << " " << x << "," << y;
        }
}

TEST(ViewResamplerTest, ReductionsAverageTheAreaAndEnlargementsInterpolate) {
    // Columns alternating ink and paper, halved: every view pixel half covered.
    Source stripes(SourceLayout::Coverage1, 40, 10, [](std::uint32_t x, std::uint32_t) { return x % 2; });
    // Forty columns onto twenty view pixels put one set and one clear column under each: 65535 / 2
    // is about 32768.
    for (std::uint32_t v : Resample(stripes.pixels, 0.5, 0.5, 20, 5, ViewFilter::kSmooth)) EXPECT_NEAR(v, 32768, 1);
    // Two pixels, 0 and 60000, enlarged ten times: a ramp between the centres, flat outside.
    Source pair(SourceLayout::Grey16, 2, 1, [](std::uint32_t x, std::uint32_t) { return x ? 60000u : 0u; });
    // Source -0.5 to 1.5 stretched over view 0 to 20 puts the two centres at view 5 and 15; pixels
    // before 5 and after 15 stay flat.
    const auto ramp = Resample(pair.pixels, 0, 0, 20, 1, ViewFilter::kBilinear);
    ASSERT_EQ(ramp.size(), 20u);
    EXPECT_EQ(ramp[0], 0u);
    EXPECT_EQ(ramp[19], 60000u);
    for (std::size_t i = 1; i < ramp.size(); ++i) EXPECT_GE(ramp[i], ramp[i - 1]);
    EXPECT_NEAR(ramp[10], 30000, 2);  // view pixel 10 lies halfway between the centres
}

// A 1-bit source gives exactly what the same picture as 16-bit grey (ink 0,
// paper 65535) gives, whether its bytes are all paper, all ink or mixed, at
// reductions that read whole bytes and scales that do not.
TEST(ViewResamplerTest, OneBitSourcesMatchTheirGreyPicture) {
    // Paper with lines and dots, a solid ink block and a noisy corner.
    auto picture = [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        // Ink lines on every 29th column and 17th row.
        if (x % 29 == 3 || y % 17 == 5) return 0;
        if (x >= 40 && x < 60 && y >= 30 && y < 45) return 0;
        if (x > 140 && y > 70) return (x * 2654435761u ^ y * 40503u) >> 7 & 1;
        return (x * 7 + y * 3) % 53 != 0;
    };
    Source bits(SourceLayout::Coverage1, 173, 97, picture);
    Source grey(SourceLayout::Grey16, 173, 97, [&](std::uint32_t x, std::uint32_t y) { return picture(x, y) * 65535u; });
    for (ViewFilter filter : {ViewFilter::kNearest, ViewFilter::kBilinear, ViewFilter::kSmooth})
        for (double width : {9.7, 24.0, 41.3, 100.0, 173.0, 260.5}) {
            // Keeps the source's aspect ratio.
            const double height = width * 97 / 173;
            EXPECT_EQ(Resample(bits.pixels, 0.3, 1.7, width, height, filter),
                      Resample(grey.pixels, 0.3, 1.7, width, height, filter))
                << int(filter) << " at " << width;
        }
}

TEST(ViewResamplerTest, CoveredPixelsAndDeclinedInput) {
    const UprightMapping m{-0.5, -0.5, 10, 10, 49.5, 10.2, 100.0, 20.0};
    auto span = CoveredPixels(m, {0, 0, 120, 1000});
    ASSERT_TRUE(span);
    // The expected values fit taking the view pixels whose whole-number centres lie in [edge, edge
    // + size): left 49.5 gives 50, and top 10.2 to 30.2 gives 11 through 30, so bottom 31 is one
    // past the last row.
    EXPECT_EQ(span->left, 50);
    EXPECT_EQ(span->right, 120);  // clipped to the view
    EXPECT_EQ(span->top, 11);
    EXPECT_EQ(span->bottom, 31);
    // A view window starting at 200 misses the box, which ends at 149.5.
    EXPECT_FALSE(CoveredPixels(m, {200, 0, 300, 100}));
    UprightMapping empty = m;
    // A zero-width or NaN box covers nothing.
    empty.width = 0;
    EXPECT_FALSE(CoveredPixels(empty, {0, 0, 100, 100}));
    empty.width = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(CoveredPixels(empty, {0, 0, 100, 100}));

    Source indexed(SourceLayout::Grey16, 4, 4, [](std::uint32_t, std::uint32_t) { return 1u; });
    // The same bytes relabelled as Indexed8 are refused.
    indexed.pixels.layout = SourceLayout::Indexed8;
    std::vector<std::uint8_t> out(64);
    EXPECT_FALSE(ResampleToView(indexed.pixels, m, {50, 11, 52, 13}, ViewFilter::kSmooth, out.data(), 8));
    Source shortRows(SourceLayout::Grey16, 4, 4, [](std::uint32_t, std::uint32_t) { return 1u; });
    // Four Grey16 pixels need 8 bytes per row, so a stride of 4 is refused.
    shortRows.pixels.stride = 4;
    EXPECT_FALSE(ResampleToView(shortRows.pixels, m, {50, 11, 52, 13}, ViewFilter::kSmooth, out.data(), 8));
}

TEST(ViewResamplerTest, ParallelogramsCoverTheirAreaWithTheSourcesPixels) {
    Source flat(SourceLayout::Bgr24, 40, 30, [](std::uint32_t, std::uint32_t) { return 0x3366CCu; });
    // 40 x 30 turned by 0.5 radians at twice the size: 80 x 60 view pixels of area.
    const double c = std::cos(0.5), s = std::sin(0.5);
    ParallelogramMapping m;
    m.source_x = -0.5, m.source_y = -0.5, m.source_width = 40, m.source_height = 30;
    m.top_left[0] = 100, m.top_left[1] = 20;
    // The top edge runs 80 along (cos, sin) and the left edge 60 along (-sin, cos); being
    // perpendicular, they make a turned 80 x 60 rectangle.
    m.top_right[0] = 100 + 80 * c, m.top_right[1] = 20 + 80 * s;
    m.bottom_left[0] = 100 - 60 * s, m.bottom_left[1] = 20 + 60 * c;
    // The bounding pixels of the parallelogram, clipped to a 400 x 400 view.
    const auto span = ParallelogramBox(m, {0, 0, 400, 400});
    ASSERT_TRUE(span);
    for (ViewFilter filter : {ViewFilter::kNearest, ViewFilter::kBilinear}) {
        std::uint32_t written = 0;
        bool flat_everywhere = true;
        ASSERT_TRUE(ResampleParallelogram(flat.pixels, m, *span, filter,
                                          [&](std::int32_t, std::int32_t, std::uint32_t count, const std::uint8_t* p) {
                                              for (std::uint32_t i = 0; i < count; ++i)
                                                  flat_everywhere = flat_everywhere && p[4 * i] == 0xCC &&
                                                                    p[4 * i + 1] == 0x66 && p[4 * i + 2] == 0x33 &&
                                                                    p[4 * i + 3] == 0xFF;
                                              written += count;
                                          }));
        EXPECT_TRUE(flat_everywhere);
        EXPECT_NEAR(written, 80 * 60, 80 + 60);  // the area, give or take its edge pixels
    }
    ParallelogramMapping flat_line = m;
    flat_line.bottom_left[0] = m.top_left[0], flat_line.bottom_left[1] = m.top_left[1];  // no area
    // A degenerate mapping is refused even with a valid box.
    EXPECT_FALSE(ResampleParallelogram(flat.pixels, flat_line, *span, ViewFilter::kBilinear,
                                       [](std::int32_t, std::int32_t, std::uint32_t, const std::uint8_t*) {}));
}

TEST(ViewColoursTest, NeutralIsIdentityAndFadeLightens) {
    const ChannelTable neutral = ColourTableFor(50, 50, 0);
    // Arguments (50, 50, 0) map every channel value to itself.
    for (int c = 0; c < 256; ++c) EXPECT_EQ(neutral[c], c);
    const ChannelTable fade25 = ColourTableFor(50, 50, 25), fade75 = ColourTableFor(50, 50, 75);
    for (int c = 1; c < 255; ++c) {
        EXPECT_GE(fade25[c], c);
        EXPECT_GE(fade75[c], fade25[c]);
    }
    EXPECT_GT(fade75[128], fade25[128]);
    EXPECT_GT(fade25[128], 128);
    EXPECT_EQ(ColourTableFor(75, 50, 0)[128], 255);  // + 0.5
    EXPECT_NEAR(ColourTableFor(50, 25, 0)[128], 64, 1);  // x 0.5

    // One colour at alpha 255, 128 and 0.
    std::uint8_t pixels[] = {200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0};
    AdjustAndPremultiply(pixels, 3, 1, sizeof pixels, nullptr);
    // Premultiplying by 128 / 255 gives 200 to 100, 100 to 50, 50 to 25; alpha 0 clears every
    // channel.
    const std::uint8_t expected[] = {200, 100, 50, 255, 100, 50, 25, 128, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(pixels[i], expected[i]) << i;
}

}  // namespace
}  // namespace raster
