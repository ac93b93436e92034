// The pictures Extract gives, pixel by pixel: previews larger than, equal to
// and smaller than the request, the substitute picture, and every corpus drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "drawing_preview/core/packed_dib.h"
#include "thumbnail/drawing_library/od_database.h"
#include "drawing_preview/core/png_preview.h"
#include "thumbnail/extractor/thumbnail_picture.h"
#include "thumbnail/streams/read_file_stream.h"
#include "thumbnail/tests/com_session.h"
#include "drawing_preview/tests/drawing_fixtures.h"
#include "thumbnail/tools/png_writer.h"

namespace vespari {
namespace {

using testing::Bytes;
using testing::Pixels;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kPurple = 0x720099;
constexpr std::uint32_t kAmber = 0xFFBF00;

class PictureTest : public testing::RegisteredServerTest {
protected:
    // Writes a drawing with this bitmap preview and extracts it at width x height.
    Pixels extract_fixture(const std::string& name, const Bytes& dib, int width, int height) {
        const std::string path = testing::scratch_file(name);
        EXPECT_TRUE(testing::write_file(path, testing::make_drawing({{1, Bytes(80, 0)}, {2, dib}})));
        return extract(path, width, height);
    }
    Pixels extract(const std::string& path, int width, int height) {
        support::unique_hbitmap bitmap = thumbnail_of(path, width, height);
        return testing::pixels_of(bitmap.get());
    }
    static Pixels substitute(int width, int height) {
        support::unique_hbitmap bitmap(make_substitute_picture(width, height));
        return testing::pixels_of(bitmap.get());
    }
};

// The bar: four segments split at W/4, W/2 and 3W/4, over rows [top, H).
void expect_bar(const Pixels& p, int top) {
    const int w = p.width;
    for (int y = top; y < p.height; ++y) {
        EXPECT_EQ(p.at(0, y), kPurple) << y;
        EXPECT_EQ(p.at(w / 4 - 1, y), kPurple) << y;
        EXPECT_EQ(p.at(w / 4, y), kAmber) << y;
        EXPECT_EQ(p.at(w / 2 - 1, y), kAmber) << y;
        EXPECT_EQ(p.at(w / 2, y), kPurple) << y;
        EXPECT_EQ(p.at(3 * w / 4, y), kAmber) << y;
        EXPECT_EQ(p.at(w - 1, y), kAmber) << y;
    }
    if (top > 0) EXPECT_NE(p.at(0, top - 1), kPurple);
}

TEST_F(PictureTest, vespari_LargerPreviewIsCutToItsCentre) {
    const Pixels p = extract_fixture("larger.dwg", testing::make_dib24(180, 120, testing::coordinate_colour), 96, 96);
    ASSERT_EQ(p.width, 96);
    ASSERT_EQ(p.height, 96);
    for (int y = 0; y < 91; ++y)
        for (int x = 0; x < 96; ++x) ASSERT_EQ(p.at(x, y), testing::coordinate_colour(x + 42, y + 12)) << x << "," << y;
    expect_bar(p, 91);
}

TEST_F(PictureTest, vespari_EqualPreviewIsCopiedWhole) {
    // 8 bits per pixel with a short colour table: index = (x + y) % 4.
    const auto palette = [](int i) { return std::uint32_t(0x3F3F3F) * std::uint32_t(i + 1); };
    const Pixels p = extract_fixture(
        "equal.dwg",
        testing::make_dib8(96, 96, 4, [](int x, int y) { return std::uint8_t((x + y) % 4); }, palette), 96, 96);
    ASSERT_EQ(p.width, 96);
    for (int y = 0; y < 91; ++y)
        for (int x = 0; x < 96; ++x) ASSERT_EQ(p.at(x, y), palette((x + y) % 4)) << x << "," << y;
    expect_bar(p, 91);
}

TEST_F(PictureTest, vespari_LowerPreviewIsCentredBetweenWhiteBands) {
    const Pixels p = extract_fixture("lower.dwg", testing::make_dib24(96, 40, testing::coordinate_colour), 96, 96);
    // y0 = (40 - 96) / 2 = -28: the picture fills rows 28 to 67.
    for (int x = 0; x < 96; ++x) {
        for (int y = 0; y < 28; ++y) ASSERT_EQ(p.at(x, y), kWhite) << x << "," << y;
        for (int y = 28; y < 68; ++y) ASSERT_EQ(p.at(x, y), testing::coordinate_colour(x, y - 28)) << x << "," << y;
        for (int y = 68; y < 91; ++y) ASSERT_EQ(p.at(x, y), kWhite) << x << "," << y;
    }
    expect_bar(p, 91);
}

TEST_F(PictureTest, vespari_PreviewTallerByAnOddNumberOfRows) {
    // y0 = (101 - 96) / 2 = 2, counted from the preview's bottom row: the
    // three rows at the top and the two at the bottom are cut.
    const Pixels p = extract_fixture("taller-odd.dwg", testing::make_dib24(96, 101, testing::coordinate_colour), 96, 96);
    ASSERT_EQ(p.height, 96);
    for (int y = 0; y < 91; ++y)
        for (int x = 0; x < 96; ++x) ASSERT_EQ(p.at(x, y), testing::coordinate_colour(x, y + 3)) << x << "," << y;
    expect_bar(p, 91);
}

TEST_F(PictureTest, vespari_APreviewTheSystemWillNotCopyGivesTheSubstitute) {
    // A header of no planes: the system copies nothing from it.
    Bytes dib = testing::make_dib24(96, 96, testing::coordinate_colour);
    dib[12] = 0;
    dib[13] = 0;
    const Pixels p = extract_fixture("no-planes.dwg", dib, 96, 96);
    EXPECT_EQ(p.rgb, substitute(96, 96).rgb);
}

TEST_F(PictureTest, vespari_SmallerPreviewIsCentredOnWhite) {
    const Pixels p = extract_fixture("smaller.dwg", testing::make_dib24(61, 41, testing::coordinate_colour), 96, 80);
    // x0 = (61 - 96) / 2 = -17, y0 = (41 - 80) / 2 = -19. Rows are placed from the
    // bottom of the preview, so with an odd difference the band above is 1 - y0 = 20 high.
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 96; ++x) {
            const bool inside = x >= 17 && x < 17 + 61 && y >= 20 && y < 20 + 41;
            ASSERT_EQ(p.at(x, y), inside ? testing::coordinate_colour(x - 17, y - 20) : kWhite) << x << "," << y;
        }
    expect_bar(p, 75);
}

TEST_F(PictureTest, vespari_PngPreviewsAreShownUpToASizeNoPreviewExceeds) {
    const auto extract_png = [&](const std::string& name, int width, int height) {
        const std::string path = testing::scratch_file(name);
        EXPECT_TRUE(testing::write_file(
            path, testing::make_drawing({{1, Bytes(80, 0)}, {6, testing::make_grey_png(width, height, 0x40)}})));
        return extract(path, 64, 64);
    };
    // A small one is the picture itself, centred on white.
    const Pixels small = extract_png("png-small.dwg", 40, 30);
    EXPECT_EQ(small.at(32, 30), 0x404040u);
    EXPECT_EQ(small.at(2, 30), kWhite);
    expect_bar(small, 59);
    // One wider than any preview is not decoded: the substitute picture, as for a
    // drawing without a bitmap.
    constexpr int kWiderThanAnyPreview = 5000;
    static_assert(kWiderThanAnyPreview > kMaxPngPreviewSide);
    const Pixels wide = extract_png("png-wide.dwg", kWiderThanAnyPreview, 8);
    EXPECT_EQ(wide.rgb, substitute(64, 64).rgb);
}

TEST_F(PictureTest, vespari_SubstitutePictureForEveryLibraryFailure) {
    const Bytes damaged = [] {
        Bytes b = testing::make_drawing({{2, testing::make_dib24(20, 20, testing::coordinate_colour)}});
        b[testing::kFixtureSizeOffset + 3] = 0x7F;  // contents size far past the end
        return b;
    }();
    const std::pair<const char*, Bytes> files[] = {
        {"no-preview.dwg", testing::make_drawing({{1, Bytes(80, 0)}})},
        {"metafile-only.dwg", testing::make_drawing({{1, Bytes(80, 0)}, {3, Bytes(64, 1)}})},
        {"damaged.dwg", damaged},
        {"cut-bitmap.dwg", [] {
             Bytes dib = testing::make_dib24(50, 50, testing::coordinate_colour);
             dib.resize(dib.size() / 2);
             return testing::make_drawing({{2, dib}});
         }()},
        {"not-a-drawing.dwg", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"empty.dwg", Bytes{}},
    };
    const Pixels expected = substitute(120, 120);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = testing::scratch_file(name);
        ASSERT_TRUE(testing::write_file(path, bytes));
        const Pixels p = extract(path, 120, 120);
        ASSERT_EQ(p.rgb, expected.rgb);
    }
    const Pixels missing = extract(testing::scratch_file("there-is-no-such-drawing.dwg"), 120, 120);
    EXPECT_EQ(missing.rgb, expected.rgb);

    // What the substitute shows: white, black text in the upper part, the line, and a
    // taller bar from 19H/20.
    EXPECT_EQ(expected.at(1, 1), kWhite);
    int black = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 0; x < 120; ++x) black += expected.at(x, y) == 0;
    EXPECT_GT(black, 40);
    EXPECT_EQ(expected.at(60, 98), 0u);   // the line at 10u - 2
    EXPECT_EQ(expected.at(5, 98), kWhite);  // starting at c = 8
    expect_bar(expected, 114);
}

// The picture a corpus drawing's own preview gives at the centre, from the bitmap itself.
std::uint32_t preview_pixel(const Bytes& dib, int x, int y) {
    DibLayout layout;
    describe_packed_dib(dib, layout);
    const std::uint8_t* row = dib.data() + plain_pixel_offset(dib) + (layout.height - 1 - y) * layout.row_bytes;
    if (layout.bits_per_pixel == 8) {
        const std::uint8_t* entry = dib.data() + 40 + 4 * row[x];
        return (std::uint32_t(entry[2]) << 16) | (std::uint32_t(entry[1]) << 8) | entry[0];
    }
    const std::uint8_t* p = row + x * (layout.bits_per_pixel / 8);
    return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

TEST_F(PictureTest, vespari_EveryCorpusDrawingGivesItsOwnPreviewOrTheSubstitute) {
    const std::set<std::string> without_bitmap = {
        "AC1.40_libredwg_r1.4_entities.dwg", "AC1009_libredwg_r11_entities-2d.dwg",
        "AC1015_libredwg_2000_PolyLine2D.dwg", "AC1032_libredwg_2018_Constraints.dwg",
        "AC1032_libredwg_2018_Line.dwg"};
    const Pixels substitute_picture = substitute(256, 256);
    const std::string out = "vespari-thumbnails";
    CreateDirectoryA(out.c_str(), nullptr);
    int drawings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(COMPANIONS_CORPUS) + "/dwg")) {
        if (entry.path().extension() != ".dwg") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++drawings;
        support::unique_hbitmap bitmap = thumbnail_of(entry.path().string(), 256, 256);
        save_bitmap_as_png(bitmap.get(), std::wstring(out.begin(), out.end()) + L"\\" +
                                             std::wstring(name.begin(), name.end()) + L".png");
        const Pixels p = testing::pixels_of(bitmap.get());
        ASSERT_EQ(p.width, 256);
        if (without_bitmap.count(name)) {
            EXPECT_EQ(p.rgb, substitute_picture.rgb);
            continue;
        }
        EXPECT_NE(p.rgb, substitute_picture.rgb);
        // The drawing library, read here directly, says what the centre must show.
        SharedRef<ReadFileStream> stream(new ReadFileStream());
        stream->open(entry.path().string().c_str(), file_modes::kShareDenyNo);
        PreviewThumbnail thumbnail;
        odDbGetPreviewBitmap(stream.get(), &thumbnail);
        ASSERT_FALSE(thumbnail.bitmap.empty());
        DibLayout layout;
        ASSERT_EQ(describe_packed_dib(thumbnail.bitmap, layout), DibProblem::none);
        // Columns are cut from the left at x0; rows are counted from the preview's
        // bottom, so the top row shown is the preview's row H - height + y0 from the top.
        const int x0 = (layout.width - 256) / 2, y0 = (layout.height - 256) / 2;
        const int top = 256 - layout.height + y0;
        for (auto [x, y] : {std::pair{128, 128}, std::pair{100, 120}, std::pair{160, 140}}) {
            const int px = x + x0, py = y - top;
            if (px < 0 || px >= layout.width || py < 0 || py >= layout.height) continue;
            EXPECT_EQ(p.at(x, y), preview_pixel(thumbnail.bitmap, px, py)) << x << "," << y;
        }
        expect_bar(p, 251);
    }
    EXPECT_GT(drawings, 20);
}

}  // namespace
}  // namespace vespari
