/*
 * Checks the pure helpers that the insertion command relies on, with no host or image file
 * involved: unit conversion and keyword lookup, the object snap string, base image size, default
 * pixel size, image corners and the byte offsets of the record layouts. Each test feeds fixed
 * numbers and compares against hand-worked results, so a change to a conversion constant or an
 * offset shows up here first.
 */
#include "raster/core/insert_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/core/record_layouts.h"

namespace raster {
namespace {

// InchesToUnit returns an optional factor per inch, e.g. INSUNITS 4 gives 25.4 and 2 gives 1/12;
// codes outside 0 to 20 yield nothing. Keyword lookup ignores case but rejects the partial "Fo"
// and the empty string.
TEST(raster_insert_settings, UnitsAndKeywords) {
    EXPECT_DOUBLE_EQ(*InchesToUnit(4), 25.4);
    EXPECT_DOUBLE_EQ(*InchesToUnit(2), 1.0 / 12);
    EXPECT_DOUBLE_EQ(*InchesToUnit(20), 8.231579399167167e-19);
    EXPECT_FALSE(InchesToUnit(21));
    EXPECT_FALSE(InchesToUnit(-1));
    EXPECT_EQ(UnitNameId(0), 81);
    EXPECT_EQ(UnitNameId(4), 64);
    EXPECT_EQ(UnitNameId(21), 0);
    EXPECT_STREQ(UnitName(4), "Units");
    EXPECT_EQ(UnitOfKeyword("foot"), short{2});
    EXPECT_EQ(UnitOfKeyword("MILE"), short{3});
    EXPECT_EQ(UnitOfKeyword("Unitless"), short{0});
    EXPECT_FALSE(UnitOfKeyword(""));
    EXPECT_FALSE(UnitOfKeyword("Fo"));
}

// Each set bit adds its mode name plus a trailing space, in a fixed order that does not follow bit
// value.
TEST(raster_insert_settings, ObjectSnapModesInTheHostsOrder) {
    EXPECT_EQ(ObjectSnapModes(0), "");
    EXPECT_EQ(ObjectSnapModes(0x1 | 0x4), "_END _CEN ");
    // Quick comes before point, which comes before plane.
    EXPECT_EQ(ObjectSnapModes(0x1800 | 0x400), "_QUI _POI _PLA ");
}

// 600 pixels at 300 per inch are 2 inches, times 25.4 gives 50.8 millimetres; unitless scales the
// width to 1 and keeps the aspect ratio.
TEST(raster_insert_settings, BaseSizes) {
    // Unitless: the width becomes 1.
    auto unitless = BaseSizeFor(300, 150, 96, 96, 0);
    ASSERT_TRUE(unitless);
    EXPECT_DOUBLE_EQ(unitless->width, 1);
    EXPECT_DOUBLE_EQ(unitless->height, 0.5);
    auto millimetres = BaseSizeFor(600, 300, 300, 300, 4);
    ASSERT_TRUE(millimetres);
    EXPECT_DOUBLE_EQ(millimetres->width, 50.8);
    EXPECT_DOUBLE_EQ(millimetres->height, 25.4);
    // An unknown INSUNITS leaves inches.
    EXPECT_DOUBLE_EQ(BaseSizeFor(600, 300, 300, 300, 99)->width, 2);
    // A near-zero or zero resolution in either direction gives no size rather than a huge or
    // infinite one.
    EXPECT_FALSE(BaseSizeFor(600, 300, 0.000001, 300, 4));
    EXPECT_FALSE(BaseSizeFor(600, 300, 300, 0, 4));
}

// The first argument selects the rule: 1 gives one over the pixel count (1/200 = 0.005), 8
// multiplies by the constant; zero pixels give 0, not infinity.
TEST(raster_insert_settings, DefaultPixelSizeAndCorners) {
    auto bmp = DefaultPixelSize(1, 200, 100);
    EXPECT_DOUBLE_EQ(bmp[0], 0.005);
    EXPECT_DOUBLE_EQ(bmp[1], 0.01);
    auto png = DefaultPixelSize(8, 200, 100);
    EXPECT_DOUBLE_EQ(png[0], 200 * 0.0026458333333333334);
    auto zero = DefaultPixelSize(1, 0, 0);
    EXPECT_EQ(zero[0], 0.0);

    // Width 10 at rotation 0 puts the U end at x 1 + 10 = 11; the V side is 10 x 0.5 = 5 long.
    auto c = CornersOf({1, 2, 3}, 0, 10, 0.5);
    EXPECT_DOUBLE_EQ(c.u_end[0], 11);
    EXPECT_DOUBLE_EQ(c.u_end[2], 3);
    // The right angle is 1.5708, a little more than pi / 2.
    EXPECT_DOUBLE_EQ(c.v_end[0], 1 + 5 * std::cos(1.5708));
    EXPECT_DOUBLE_EQ(c.v_end[1], 2 + 5 * std::sin(1.5708));
    EXPECT_NE(c.v_end[0], 1.0);
    EXPECT_DOUBLE_EQ(c.corner[0], 11 + 5 * std::cos(1.5708));
}

// The named offsets must equal these literal positions, and the static asserts pin each draw and
// frame field directly after the one before it.
TEST(raster_record_layouts, FieldsAtTheirOffsets) {
    std::vector<std::uint8_t> request(insert_request::kSize, 0);
    const double y = 7.25, width = 3.5;
    const std::uint32_t name = 0x12345678;
    const std::int16_t properties = 15;
    std::memcpy(&request[insert_request::kPointY], &y, 8);
    std::memcpy(&request[insert_request::kWidth], &width, 8);
    std::memcpy(&request[insert_request::kFileName], &name, 4);
    std::memcpy(&request[insert_request::kDisplayProperties], &properties, 2);
    EXPECT_EQ(ReadField<double>(request.data(), 24), 7.25);
    EXPECT_EQ(ReadField<double>(request.data(), 40), 3.5);
    EXPECT_EQ(ReadField<std::uint32_t>(request.data(), 76), 0x12345678u);
    EXPECT_EQ(ReadField<std::int16_t>(request.data(), 84), 15);
    static_assert(draw_record::kMatrix + 9 * 8 == draw_record::kTranslation);
    static_assert(draw_record::kTranslation + 3 * 8 == draw_record::kInkColour);
    static_assert(draw_record::kOutlineOnly + 4 == draw_record::kSize);
    static_assert(frame_record::kDrawNothing + 4 == frame_record::kSize);
}

}  // namespace
}  // namespace raster
