/*
 * Checks read_stored_preview on drawings from make_drawing, on damaged copies of them and on a
 * corpus of real files. The fixture offsets name each field, so a test can corrupt one and expect
 * a given PreviewReadResult; the kinds mask decides which parts are filled and whose damage
 * counts, and damaged_kinds says which kinds failed. Entry records are nine bytes, so
 * kFixtureFirstEntryOffset + 9n + 1 is entry n's start and + 5 its size.
 */
#include "drawing_preview/core/stored_preview.h"

#include <gtest/gtest.h>

#include "drawing_preview/core/packed_dib.h"
#include "drawing_preview/tests/drawing_fixtures.h"

namespace drawing_preview {
namespace {

using testing::Bytes;
using testing::make_dib24;
using testing::make_drawing;

// Asks for every kind, through the default argument.
PreviewReadResult read(const Bytes& bytes, StoredPreview& preview) {
    MemoryPreviewSource source(bytes);
    return read_stored_preview(source, preview);
}

// Tests use it on the address at 13 and on entry fields.
void put_u32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(drawing_preview_stored_preview, ReadsEveryEntryKindOfAWellFormedSection) {
    const Bytes dib = make_dib24(4, 3, testing::coordinate_colour);
    // Code 9 is no known kind: it is listed, making five entries, but fills no part.
    const Bytes drawing = make_drawing({{1, Bytes(80, 7)}, {2, dib}, {3, Bytes{1, 2, 3}}, {6, Bytes{9}}, {9, Bytes{5}}});
    StoredPreview preview;
    ASSERT_EQ(read(drawing, preview), PreviewReadResult::found);
    EXPECT_EQ(preview.version, "AC1015");
    EXPECT_EQ(preview.entries.size(), 5u);
    EXPECT_EQ(preview.header, Bytes(80, 7));
    EXPECT_EQ(preview.bitmap, dib);
    EXPECT_EQ(preview.metafile, (Bytes{1, 2, 3}));
    EXPECT_EQ(preview.png, Bytes{9});
}

TEST(drawing_preview_stored_preview, TheFirstBitmapOfSeveralIsTaken) {
    const Bytes first = make_dib24(2, 2, [](int, int) { return 0xFF0000u; });
    const Bytes second = make_dib24(3, 3, [](int, int) { return 0x00FF00u; });
    StoredPreview preview;
    // Only the first of the two bitmap entries is copied; the second is only listed.
    ASSERT_EQ(read(make_drawing({{2, first}, {2, second}}), preview), PreviewReadResult::found);
    EXPECT_EQ(preview.bitmap, first);
}

TEST(drawing_preview_stored_preview, OlderReleasesAndZeroAddressHaveNoSection) {
    StoredPreview preview;
    // An older version gives no_section, yet the version is still recorded.
    Bytes old = make_drawing({{2, Bytes(50, 1)}}, "AC1009");
    EXPECT_EQ(read(old, preview), PreviewReadResult::no_section);
    EXPECT_EQ(preview.version, "AC1009");
    // Eight bytes cannot hold the address at 13, yet the result is no_section rather than damaged,
    // so the version is judged before the address is read.
    EXPECT_EQ(read(Bytes{'A', 'C', '1', '.', '4', '0', 0, 0}, preview), PreviewReadResult::no_section);
    Bytes zero = make_drawing({});
    // A zero address in a current drawing also means no section.
    put_u32(zero, 13, 0);
    EXPECT_EQ(read(zero, preview), PreviewReadResult::no_section);
}

TEST(drawing_preview_stored_preview, OtherFilesAreNotDrawings) {
    StoredPreview preview;
    // Too short for a version, or one a drawing does not start with.
    EXPECT_EQ(read(Bytes{}, preview), PreviewReadResult::not_a_drawing);
    EXPECT_EQ(read(Bytes{'A'}, preview), PreviewReadResult::not_a_drawing);
    EXPECT_EQ(read(Bytes{'P', 'K', 3, 4, 0, 0}, preview), PreviewReadResult::not_a_drawing);
}

// Every damage to the layout gives "damaged", never a read outside the bytes.
TEST(drawing_preview_stored_preview, DamagedSectionsAreRefused) {
    const Bytes good = make_drawing({{1, Bytes(80, 7)}, {2, make_dib24(4, 4, testing::coordinate_colour)}});
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // With two entries, the second record's start and size sit at kFixtureFirstEntryOffset + 10
    // and + 14. Contents are 19 bytes, so 20 shifts the expected end sentinel by one, 0 leaves no
    // room for the count, and 200 entries would need 1801; 15 bytes hold no whole address at
    // 13–16, and cutting at kFixtureCountOffset keeps the size but not the count.
    const Case cases[] = {
        {"address past the end", [](Bytes& b) { put_u32(b, 13, 0xFFFFFFF0u); }},
        {"address leaves no room for the head", [](Bytes& b) { put_u32(b, 13, static_cast<std::uint32_t>(b.size() - 10)); }},
        {"start sentinel", [](Bytes& b) { b[testing::kFixtureSectionAddress + 3] ^= 1; }},
        {"contents size past the end", [](Bytes& b) { put_u32(b, testing::kFixtureSizeOffset, 0xFFFFFFFFu); }},
        {"end sentinel moved", [](Bytes& b) { put_u32(b, testing::kFixtureSizeOffset, 20); }},
        {"empty contents", [](Bytes& b) { put_u32(b, testing::kFixtureSizeOffset, 0); }},
        {"entry count beyond the contents", [](Bytes& b) { b[testing::kFixtureCountOffset] = 200; }},
        {"entry start past the end", [](Bytes& b) { put_u32(b, testing::kFixtureFirstEntryOffset + 9 + 1, 0xFFFFFF00u); }},
        {"entry size past the end", [](Bytes& b) { put_u32(b, testing::kFixtureFirstEntryOffset + 9 + 5, 0x7FFFFFFFu); }},
        {"file cut inside the bitmap", [](Bytes& b) { b.resize(b.size() - 5); }},
        {"file cut inside the section", [](Bytes& b) { b.resize(testing::kFixtureCountOffset); }},
        {"file cut before the address", [](Bytes& b) { b.resize(15); }},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        StoredPreview preview;
        // A fresh StoredPreview per case keeps one case's results out of the next.
        EXPECT_EQ(read(bytes, preview), PreviewReadResult::damaged) << c.name;
    }
}

// A reader that asks for the bitmap only is not stopped by a damaged entry of
// another kind, and does not read the other kinds' data.
TEST(drawing_preview_stored_preview, OnlyTheAskedKindsAreRead) {
    const Bytes dib = make_dib24(4, 3, testing::coordinate_colour);
    Bytes drawing = make_drawing({{1, Bytes(80, 7)}, {3, Bytes{1, 2, 3}}, {2, dib}, {6, Bytes{9}}});
    // The metafile entry (the second) now claims bytes far past the file's end.
    put_u32(drawing, testing::kFixtureFirstEntryOffset + 9 + 5, 0x7FFFFFF0u);
    StoredPreview preview;
    // With every kind asked for, the metafile's damage makes the whole read damaged.
    EXPECT_EQ(read(drawing, preview), PreviewReadResult::damaged);

    MemoryPreviewSource source(drawing);
    // The same object is reused; the parts not asked for must come back empty, with all four
    // entries still listed.
    ASSERT_EQ(read_stored_preview(source, preview, kPreviewBitmap), PreviewReadResult::found);
    EXPECT_EQ(preview.bitmap, dib);
    EXPECT_TRUE(preview.header.empty());
    EXPECT_TRUE(preview.metafile.empty());
    EXPECT_TRUE(preview.png.empty());
    EXPECT_EQ(preview.entries.size(), 4u);

    // Adding PNG to the mask fills that part too, still unaffected by the metafile entry.
    ASSERT_EQ(read_stored_preview(source, preview, kPreviewBitmap | kPreviewPng), PreviewReadResult::found);
    EXPECT_EQ(preview.png, Bytes{9});
}

// A damaged entry of one kind leaves its part empty and says so; the other
// kind is read all the same, whichever of the two comes first.
TEST(drawing_preview_stored_preview, EachKindIsReadOnItsOwn) {
    const Bytes dib = make_dib24(4, 3, testing::coordinate_colour);
    const Bytes png = {0x89, 'P', 'N', 'G'};
    struct Case {
        const char* what;
        std::vector<testing::FixtureEntry> entries;
        int damaged_entry;  // which entry claims bytes past the file's end
        unsigned damaged_kind;
    };
    // One entry's size is damaged per drawing; the other kind must be read whether it comes before
    // or after it, and damaged_kinds must hold exactly the damaged kind.
    const Case cases[] = {
        {"damaged PNG after a good bitmap", {{2, dib}, {6, png}}, 1, kPreviewPng},
        {"damaged PNG before a good bitmap", {{6, png}, {2, dib}}, 0, kPreviewPng},
        {"damaged bitmap before a good PNG", {{2, dib}, {6, png}}, 0, kPreviewBitmap},
        {"damaged bitmap after a good PNG", {{6, png}, {2, dib}}, 1, kPreviewBitmap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes drawing = make_drawing(c.entries);
        // 0x7FFFFFF0 lies past the file and past kMaxPreviewEntryBytes.
        put_u32(drawing, testing::kFixtureFirstEntryOffset + 9 * c.damaged_entry + 5, 0x7FFFFFF0u);
        MemoryPreviewSource source(drawing);
        StoredPreview preview;
        EXPECT_EQ(read_stored_preview(source, preview, kPreviewBitmap | kPreviewPng), PreviewReadResult::damaged);
        EXPECT_EQ(preview.damaged_kinds, c.damaged_kind);
        // The damaged kind's part stays empty even though the whole result is damaged.
        EXPECT_EQ(preview.bitmap, c.damaged_kind == kPreviewBitmap ? Bytes{} : dib);
        EXPECT_EQ(preview.png, c.damaged_kind == kPreviewPng ? Bytes{} : png);
    }
}

// What the drawings in the corpus hold, as their writers stored it.
struct CorpusCase {
    const char* file;
    PreviewReadResult result;
    const char* version;
    int bitmap_width, bitmap_height, bitmap_bits;  // 0: no bitmap entry
    bool png;
};

// Releases before AC1012 have no section; later files carry a bitmap, a PNG, or neither and still
// read as found; all but one bitmap are 8-bit.
const CorpusCase kCorpus[] = {
    {"AC1.40_libredwg_r1.4_entities.dwg", PreviewReadResult::no_section, "AC1.40", 0, 0, 0, false},
    {"AC1009_libredwg_r11_entities-2d.dwg", PreviewReadResult::no_section, "AC1009", 0, 0, 0, false},
    {"AC1012_libredwg_example_r13.dwg", PreviewReadResult::found, "AC1012", 216, 140, 8, false},
    {"AC1014_libredwg_example_r14.dwg", PreviewReadResult::found, "AC1014", 216, 140, 8, false},
    {"AC1014_libredwg_r14_v.dwg", PreviewReadResult::found, "AC1014", 180, 116, 8, false},
    {"AC1015_libredwg_2000_PolyLine2D.dwg", PreviewReadResult::found, "AC1015", 0, 0, 0, false},
    {"AC1015_libredwg_2000_entities-2d.dwg", PreviewReadResult::found, "AC1015", 180, 92, 8, false},
    {"AC1015_libredwg_sample_2000.dwg", PreviewReadResult::found, "AC1015", 180, 88, 8, false},
    {"AC1018_libredwg_2004_Arc.dwg", PreviewReadResult::found, "AC1018", 256, 102, 8, false},
    {"AC1018_libredwg_2004_HatchG.dwg", PreviewReadResult::found, "AC1018", 184, 113, 8, false},
    {"AC1018_libredwg_2004_Surface.dwg", PreviewReadResult::found, "AC1018", 160, 140, 8, false},
    {"AC1021_libredwg_2007_ATMOS-DC22S.dwg", PreviewReadResult::found, "AC1021", 256, 160, 32, false},
    {"AC1021_libredwg_2007_Constraints.dwg", PreviewReadResult::found, "AC1021", 592, 448, 8, false},
    {"AC1021_libredwg_2007_Line.dwg", PreviewReadResult::found, "AC1021", 256, 102, 8, false},
    {"AC1024_libredwg_2010_Leader.dwg", PreviewReadResult::found, "AC1024", 704, 448, 8, false},
    {"AC1024_libredwg_2010_Line.dwg", PreviewReadResult::found, "AC1024", 256, 102, 8, false},
    {"AC1024_libredwg_2010_gh209_1.dwg", PreviewReadResult::found, "AC1024", 224, 140, 8, false},
    {"AC1027_libredwg_2013_Arc.dwg", PreviewReadResult::found, "AC1027", 0, 0, 0, true},
    {"AC1027_libredwg_2013_Leader.dwg", PreviewReadResult::found, "AC1027", 0, 0, 0, true},
    {"AC1027_libredwg_2013_gh109_1.dwg", PreviewReadResult::found, "AC1027", 0, 0, 0, true},
    {"AC1032_acadsharp_empty.dwg", PreviewReadResult::found, "AC1032", 0, 0, 0, true},
    {"AC1032_acadsharp_geoloc.dwg", PreviewReadResult::found, "AC1032", 0, 0, 0, true},
    {"AC1032_libredwg_2018_Constraints.dwg", PreviewReadResult::found, "AC1032", 0, 0, 0, false},
    {"AC1032_libredwg_2018_Line.dwg", PreviewReadResult::found, "AC1032", 0, 0, 0, false},
    {"AC1032_libredwg_2018_LiveSection1.dwg", PreviewReadResult::found, "AC1032", 0, 0, 0, true},
    {"AC1032_libredwg_sample_2018.dwg", PreviewReadResult::found, "AC1032", 0, 0, 0, true},
};

TEST(drawing_preview_stored_preview, EveryCorpusDrawingReadsAsItsWriterStoredIt) {
    for (const CorpusCase& c : kCorpus) {
        SCOPED_TRACE(c.file);
        // The directory comes from the COMPANIONS_CORPUS macro; read_file returns empty on
        // failure, so a missing file fails the next assertion.
        const Bytes bytes = testing::read_file(std::string(COMPANIONS_CORPUS) + "/dwg/" + c.file);
        ASSERT_FALSE(bytes.empty());
        StoredPreview preview;
        ASSERT_EQ(read(bytes, preview), c.result);
        EXPECT_EQ(preview.version, c.version);
        // PNG presence is checked for every file, with or without a bitmap.
        EXPECT_EQ(!preview.png.empty(), c.png);
        if (c.bitmap_width == 0) {
            EXPECT_TRUE(preview.bitmap.empty());
            continue;
        }
        DibLayout layout;
        // The bitmap must also parse, with the width, height and depth its writer stored.
        ASSERT_EQ(describe_packed_dib(preview.bitmap, layout), DibProblem::none);
        EXPECT_EQ(layout.width, c.bitmap_width);
        EXPECT_EQ(layout.height, c.bitmap_height);
        EXPECT_EQ(layout.bits_per_pixel, c.bitmap_bits);
    }
}

}  // namespace
}  // namespace drawing_preview
