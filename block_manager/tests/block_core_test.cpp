// The plug-in's portable rules: block names, setting texts, drag matrices,
// listing order and the thumbnail cell.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "block_manager/core/block_name.h"
#include "block_manager/core/drag_transforms.h"
#include "block_manager/core/drawing_names.h"
#include "block_manager/core/setting_text.h"
#include "block_manager/core/thumbnail_cell.h"
#include "block_manager/core/thumbnail_slots.h"
#include "drawing_preview/tests/drawing_fixtures.h"

namespace grimbal {
namespace {

using drawing_preview::testing::Bytes;

// Simplified Chinese (code page 936): lead bytes 0x81 to 0xFE.
bool gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

TEST(grimbal_block_name, CutAfterTheLastBackslashAndBeforeTheLastDot) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\Drawings\\Door.dwg", "Door"},
        {"C:\\Drawings\\Door", "Door"},
        {"Door.dwg", "Door"},
        {"C:\\a.b\\plan.v2.dwg", "plan.v2"},
        {"C:\\a.b\\plan", "plan"},
        {"C:\\Drawings\\", ""},
        // A trail byte 0x5C is part of its character, not a folder mark:
        // "\xB1\x5C" is one character in code page 936.
        {"C:\\Blocks\\\xB1\x5C\xC3\xC5.dwg", "\xB1\x5C\xC3\xC5"},
        {"C:\\\xD7\x5C\\\xB4\xB0.dwg", "\xB4\xB0"},
    };
    for (const Case& c : cases) EXPECT_EQ(block_name_from_path(c.path, gbk_lead), c.name) << c.path;
    // Without a multi-byte code page the same byte is a backslash.
    EXPECT_EQ(block_name_from_path("C:\\Blocks\\\xB1\x5C\xC3\xC5.dwg", nullptr), "\xC3\xC5");
}

TEST(grimbal_setting_text, NumbersAreStoredSoThatTheyReadBackTheSame) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{2, "2.00"}, {3, "3.00"}, {0.5, "0.50"}, {-90, "-90.00"}, {0.001, "0.001"},
                          {1.0 / 3.0, "0.3333333333333333"}, {12.345, "12.345"}, {1e-9, "1e-09"}};
    for (const Case& c : cases) {
        EXPECT_EQ(format_setting_number(c.value), c.text) << c.value;
        EXPECT_EQ(parse_setting_number(format_setting_number(c.value)), c.value);
    }
}

TEST(grimbal_setting_text, FieldsMustHoldOneNumber) {
    double value = -1;
    EXPECT_TRUE(parse_field_number(" 2.5 ", value));
    EXPECT_EQ(value, 2.5);
    for (const char* bad : {"", "  ", "abc", "2,5", "1.0x", "inf", "nan"}) EXPECT_FALSE(parse_field_number(bad, value)) << bad;
    EXPECT_EQ(parse_setting_number("1.5abc"), 1.5);
    EXPECT_EQ(parse_setting_number("abc"), 0.0);
}

void expect_maps(const Matrix4& m, const Point3& from, const Point3& to) {
    for (int row = 0; row < 3; ++row) {
        double v = m[row][3];
        for (int k = 0; k < 3; ++k) v += m[row][k] * from[k];
        EXPECT_NEAR(v, to[row], 1e-9) << "row " << row;
    }
}

TEST(grimbal_drag_transforms, MoveScaleAndTurnAboutTheBasePoint) {
    const Point3 base = {10, 20, 0};
    expect_maps(move_matrix(kFarBasePoint, {5, 6, 0}), kFarBasePoint, {5, 6, 0});
    expect_maps(scale_matrix(base, 2.5, 0), {11, 21, 0}, {12.5, 21, 0});
    expect_maps(scale_matrix(base, 2.5, 1), {11, 21, 0}, {11, 22.5, 0});
    expect_maps(rotation_matrix(base, std::atan2(1.0, 0.0)), {11, 20, 0}, {10, 21, 0});
    expect_maps(rotation_matrix(base, 90 * kTypedDegreesToRadians), base, base);
    // A point off the base point's horizontal line turns the right way.
    expect_maps(rotation_matrix(base, std::atan2(1.0, 0.0)), {10, 21, 0}, {9, 20, 0});
    EXPECT_DOUBLE_EQ(distance(base, {13, 24, 0}), 5.0);
}

TEST(grimbal_drawing_names, DwgFilesFirstThenDxfEachByNameInAnyCase) {
    const std::vector<std::string> found = {"b.DXF", "Zeta.dwg", "a.dxf", "alpha.DWG", "notes.txt", "x.dwgx", "Beta.dwg"};
    const std::vector<std::string> expected = {"alpha.DWG", "Beta.dwg", "Zeta.dwg", "a.dxf", "b.DXF"};
    EXPECT_EQ(order_drawing_names(found), expected);
}

TEST(grimbal_drawing_names, PathsAreJoinedWithOneBackslash) {
    EXPECT_EQ(join_path("C:\\Blocks", "a.dwg", nullptr), "C:\\Blocks\\a.dwg");
    EXPECT_EQ(join_path("C:\\Blocks\\", "a.dwg", nullptr), "C:\\Blocks\\a.dwg");
    EXPECT_EQ(join_path("C:\\Blocks\\\\", "\\sub\\", nullptr), "C:\\Blocks\\sub\\");
    EXPECT_EQ(join_path("C:\\", "a.dwg", nullptr), "C:\\a.dwg");
    // The folder ends in a character whose trail byte is 0x5C: it keeps it.
    EXPECT_EQ(join_path("C:\\\xB1\x5C", "a.dwg", gbk_lead), "C:\\\xB1\x5C\\a.dwg");
}

// Cells of previews larger and smaller than the cell: centred, cut or whole,
// black around, grey frame.
TEST(grimbal_thumbnail_cell, PreviewsAreCentredAtTheirOwnSizeInAGreyFrame) {
    using drawing_preview::testing::coordinate_colour;
    using drawing_preview::testing::make_dib24;
    CellPixels cell;
    ASSERT_TRUE(build_thumbnail_cell(make_dib24(60, 40, coordinate_colour), cell));
    EXPECT_EQ(cell_colour(cell, 0, 0), kCellFrameColour);
    EXPECT_EQ(cell_colour(cell, 109, 79), kCellFrameColour);
    EXPECT_EQ(cell_colour(cell, 24, 19), 0u);                      // black around the preview
    EXPECT_EQ(cell_colour(cell, 25, 20), coordinate_colour(0, 0));  // left (110-60)/2, top (80-40)/2
    EXPECT_EQ(cell_colour(cell, 84, 59), coordinate_colour(59, 39));
    EXPECT_EQ(cell_colour(cell, 85, 60), 0u);

    ASSERT_TRUE(build_thumbnail_cell(make_dib24(180, 120, coordinate_colour), cell));
    // Left (110-180)/2 = -35, top (80-120)/2 = -20: the centre 110 x 80 shows.
    EXPECT_EQ(cell_colour(cell, 1, 1), coordinate_colour(36, 21));
    EXPECT_EQ(cell_colour(cell, 108, 78), coordinate_colour(143, 98));
    EXPECT_EQ(cell_colour(cell, 0, 40), kCellFrameColour);
}

// A 32-bit preview: its pixels follow the header directly. Read with a fixed
// 1024-byte table they would start 256 pixels late.
TEST(grimbal_thumbnail_cell, DeepPreviewsHaveNoColourTable) {
    Bytes dib = drawing_preview::testing::make_dib24(8, 4, drawing_preview::testing::coordinate_colour);
    // Made again as 32 bits per pixel from the 24-bit one.
    Bytes deep(40 + 8 * 4 * 4);
    std::copy(dib.begin(), dib.begin() + 40, deep.begin());
    deep[14] = 32;
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) deep[40 + row * 32 + x * 4 + c] = dib[40 + row * 24 + x * 3 + c];
    const Bytes drawing = drawing_preview::testing::make_drawing({{2, deep}, {3, Bytes(2000, 0x77)}});
    drawing_preview::MemoryPreviewSource source(drawing);
    CellPixels cell;
    std::vector<std::uint8_t> png;
    ASSERT_EQ(read_thumbnail_cell(source, cell, png), CellSource::bitmap);
    EXPECT_EQ(cell_colour(cell, 51, 38), drawing_preview::testing::coordinate_colour(0, 0));
    EXPECT_EQ(cell_colour(cell, 58, 41), drawing_preview::testing::coordinate_colour(7, 3));
}

TEST(grimbal_thumbnail_cell, PngWhenThereIsNoBitmapAndNothingForDamage) {
    const Bytes with_png = drawing_preview::testing::make_drawing({{6, Bytes{1, 2, 3}}});
    drawing_preview::MemoryPreviewSource png_only(with_png);
    CellPixels cell;
    std::vector<std::uint8_t> png;
    EXPECT_EQ(read_thumbnail_cell(png_only, cell, png), CellSource::png);
    EXPECT_EQ(png, (Bytes{1, 2, 3}));
    Bytes broken = drawing_preview::testing::make_drawing({{2, Bytes{40, 0, 0}}});
    drawing_preview::MemoryPreviewSource damaged(broken);
    EXPECT_EQ(read_thumbnail_cell(damaged, cell, png), CellSource::none);
}

// A damaged entry of one kind never hides a good entry of the other.
TEST(grimbal_thumbnail_cell, ADamagedKindLeavesTheOtherKindsPicture) {
    const Bytes dib = drawing_preview::testing::make_dib24(4, 4, [](int, int) { return 0x2060A0u; });
    const Bytes png = {0x89, 'P', 'N', 'G'};
    // Entry 0 claims bytes far past the file's end.
    const auto damage_first = [](Bytes drawing) {
        const std::size_t at = drawing_preview::testing::kFixtureFirstEntryOffset + 5;
        for (int i = 0; i < 4; ++i) drawing[at + i] = static_cast<std::uint8_t>(0x7FFFFFF0u >> (8 * i));
        return drawing;
    };
    CellPixels cell;
    std::vector<std::uint8_t> found_png;
    const Bytes bad_png = damage_first(drawing_preview::testing::make_drawing({{6, png}, {2, dib}}));
    drawing_preview::MemoryPreviewSource with_bad_png(bad_png);
    ASSERT_EQ(read_thumbnail_cell(with_bad_png, cell, found_png), CellSource::bitmap);
    EXPECT_EQ(cell_colour(cell, 55, 40), 0x2060A0u);
    const Bytes bad_bitmap = damage_first(drawing_preview::testing::make_drawing({{2, dib}, {6, png}}));
    drawing_preview::MemoryPreviewSource with_bad_bitmap(bad_bitmap);
    ASSERT_EQ(read_thumbnail_cell(with_bad_bitmap, cell, found_png), CellSource::png);
    EXPECT_EQ(found_png, png);
}

// In a 4-bit preview the high nibble is the left pixel.
TEST(grimbal_thumbnail_cell, FourBitPixelsHighNibbleFirst) {
    Bytes dib(40 + 16 * 4 + 4, 0);
    const std::uint8_t header[] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 4, 0};
    std::copy(std::begin(header), std::end(header), dib.begin());
    for (int i = 0; i < 16; ++i) {
        dib[40 + i * 4 + 0] = static_cast<std::uint8_t>(i * 16);  // blue
        dib[40 + i * 4 + 2] = static_cast<std::uint8_t>(i);       // red
    }
    dib[40 + 64] = 0x12;
    CellPixels cell;
    ASSERT_TRUE(build_thumbnail_cell(dib, cell));
    // Left (110 - 2) / 2 = 54, top (80 - 1) / 2 = 39.
    EXPECT_EQ(cell_colour(cell, 54, 39), 0x010010u);
    EXPECT_EQ(cell_colour(cell, 55, 39), 0x020020u);
}

// A fixed number of slots: free ones first, then the one shown longest ago.
TEST(grimbal_thumbnail_slots, TheCellShownLongestAgoIsGivenUp) {
    ThumbnailSlots slots(3);
    slots.Reset(10);
    int evicted = 0;
    EXPECT_EQ(slots.Assign(4, evicted), 0);
    EXPECT_EQ(evicted, -1);
    slots.Assign(5, evicted);
    slots.Assign(6, evicted);
    EXPECT_EQ(evicted, -1);
    slots.Touch(4);  // shown again: 5 is now the oldest
    const int slot = slots.Assign(7, evicted);
    EXPECT_EQ(evicted, 5);
    EXPECT_EQ(slots.SlotOf(5), -1);
    EXPECT_EQ(slots.SlotOf(7), slot);
    EXPECT_EQ(slots.SlotOf(4), 0);
    EXPECT_EQ(slots.Assign(7, evicted), slot);  // already held: kept
    EXPECT_EQ(evicted, -1);
    EXPECT_EQ(slots.Assign(10, evicted), -1);  // no such item
    slots.Reset(2);
    EXPECT_EQ(slots.SlotOf(4), -1);
}

TEST(grimbal_thumbnail_slots, ItemsOnScreenAreReadFirstThenTheirNeighbours) {
    const auto all = [](int) { return true; };
    EXPECT_EQ(ReadingOrder({}, 10, 4, 2, all), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ReadingOrder({5, 4, 5}, 10, 3, 2, all), (std::vector<int>{5, 4, 6, 7, 8, 3, 2}));
    // Ends of the list, items already read and items that are no more.
    EXPECT_EQ(ReadingOrder({8, 12}, 10, 5, 1, [](int item) { return item != 9; }), (std::vector<int>{8, 7}));
    EXPECT_TRUE(ReadingOrder({}, 0, 5, 5, all).empty());
}

// Every drawing of the corpus (and of its malformed folder, if any) gives a
// cell, PNG bytes or nothing, without a fault.
TEST(grimbal_thumbnail_cell, EveryCorpusDrawingLists) {
    namespace fs = std::filesystem;
    int bitmaps = 0, pngs = 0, count = 0;
    for (const char* folder : {"/dwg", "/dwg/malformed"}) {
        const fs::path path = fs::path(COMPANIONS_CORPUS) / (folder + 1);
        if (!fs::is_directory(path)) continue;
        for (const auto& entry : fs::directory_iterator(path)) {
            if (!entry.is_regular_file()) continue;
            const Bytes bytes = drawing_preview::testing::read_file(entry.path().string());
            drawing_preview::MemoryPreviewSource source(bytes);
            CellPixels cell;
            std::vector<std::uint8_t> png;
            const CellSource result = read_thumbnail_cell(source, cell, png);
            bitmaps += result == CellSource::bitmap;
            pngs += result == CellSource::png;
            ++count;
        }
    }
    EXPECT_GE(count, 26);
    EXPECT_EQ(bitmaps, 14);
    EXPECT_EQ(pngs, 7);
}

}  // namespace
}  // namespace grimbal
