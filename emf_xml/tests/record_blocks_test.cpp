// Every translated record type writes its block exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "emf_xml/core/comment_records.h"
#include "emf_xml/tests/conversion_helpers.h"

namespace tessik::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::vector<std::int32_t> kBounds = {1, 2, 30, 40};

// Writes bounds, a point count of half the coordinates given, and then the x,y pairs as 32-bit
// values.
Bytes Poly(std::int32_t type, std::initializer_list<std::int32_t> xy) {
    RecordBytes r(type);
    r.Ints({1, 2, 30, 40}).U32(static_cast<std::uint32_t>(xy.size() / 2)).Ints(xy);
    return r.Finish();
}
// Same layout with 16-bit coordinates, so a negative value such as -4 checks sign extension.
Bytes Poly16(std::int32_t type, std::initializer_list<std::int16_t> xy) {
    RecordBytes r(type);
    r.Ints({1, 2, 30, 40}).U32(static_cast<std::uint32_t>(xy.size() / 2)).Shorts(xy);
    return r.Finish();
}
Bytes Xform(std::int32_t type, std::initializer_list<float> m, std::int32_t mode = 0) {
    RecordBytes r(type);
    for (float v : m) r.F32(v);
    if (type == 36) r.I32(mode);
    return r.Finish();
}
// Record 82 carries an index, then five 32-bit fields that come out as height -13, width 7 and
// weight 700 (shown as bold 1). The bytes 1, 0, 3, 238 and 4 appear as italic 1, underlined 0,
// strikeout 1, charset 238 and precision 4, and 0x22 appears as family 34. The face follows,
// padded to 32 UTF-16 units. Only with full set does a 64-unit full name follow; without it the
// name comes out empty.
Bytes Font(std::int32_t index, std::u16string_view face, std::u16string_view full_name, bool full) {
    RecordBytes r(82);
    r.I32(index).Ints({-13, 7, 0, 0, 700}).U8(1).U8(0).U8(3).U8(238).U8(4).U8(2).U8(5).U8(0x22);
    std::u16string padded(face);
    padded.resize(32, u'\0');
    r.Utf16(padded);
    if (full) {
        std::u16string name(full_name);
        name.resize(64, u'\0');
        r.Utf16(name);
        r.Utf16(std::u16string(32, u'\0')).Zeros(4 * 6);  // style, version, ... as the full form carries
    }
    return r.Finish();
}

// EXTTEXTOUTA/W with the string and (optional) spacing after the fixed part.
Bytes ExtTextOut(std::int32_t type, std::u16string_view text, std::vector<std::int32_t> spacing,
                 std::uint32_t options = 0) {
    // Type 84 writes two bytes per character. Type 83 keeps only each character's low byte, so é
    // becomes the byte 0xE9.
    const bool wide = type == 84;
    // The string starts right after the fixed fields written below, at byte 76.
    const std::uint32_t string_offset = 76;
    const std::uint32_t string_bytes = static_cast<std::uint32_t>(text.size() * (wide ? 2 : 1));
    // Spacing begins at the string's end rounded up to 4. Wide "Abc" ends at 76+6 = 82, so
    // dx_offset is 84; with no spacing the offset is 0.
    const std::uint32_t dx_offset = spacing.empty() ? 0 : (string_offset + string_bytes + 3) / 4 * 4;
    RecordBytes r(type);
    // Bounds {10,20,110,45}, then 1, scales 1.5 and -2, and the reference point (12,34). The
    // expected height 25 is 45-20.
    r.Ints({10, 20, 110, 45}).I32(1).F32(1.5f).F32(-2.0f).Ints({12, 34});
    // Character count, string offset, options, a rectangle of 0, 0, -1, -1, and the spacing
    // offset.
    r.U32(static_cast<std::uint32_t>(text.size())).U32(string_offset).U32(options).Ints({0, 0, -1, -1}).U32(dx_offset);
    if (wide)
        r.Utf16(text);
    else
        for (char16_t c : text) r.U8(static_cast<std::uint8_t>(c));
    // Brings the write position to dx_offset, since the string length may not be a multiple of 4.
    r.PadTo4();
    for (std::int32_t d : spacing) r.I32(d);
    return r.Finish();
}

// The raw record and the exact text BlockOf must return for it.
struct BlockCase {
    const char* name;
    Bytes record;
    std::string block;
};

// Lets gtest name a failing case instead of printing its bytes.
std::ostream& operator<<(std::ostream& os, const BlockCase& c) { return os << c.name; }

class RecordBlocks : public ::testing::TestWithParam<BlockCase> {};

// An exact string match, so whitespace, attribute order and the trailing comment line all count.
TEST_P(RecordBlocks, WritesItsBlockExactly) { EXPECT_EQ(BlockOf(GetParam().record), GetParam().block); }

// Expected point lines for the pairs (1,2), (3,-4) and (5,6) that the geometry cases reuse.
const std::string kP12 = "\t<point x=\"1\" y=\"2\" />\n", kP34 = "\t<point x=\"3\" y=\"-4\" />\n",
                  kP56 = "\t<point x=\"5\" y=\"6\" />\n";

INSTANTIATE_TEST_SUITE_P(
    Geometry, RecordBlocks,
    ::testing::Values(
        BlockCase{"polyline", Poly(4, {1, 2, 3, -4, 5, 6}), "<pline>\n" + kP12 + kP34 + kP56 + "</pline>\n<!-- Polyline -->\n"},
        BlockCase{"polybezier", Poly(2, {1, 2, 3, -4}), "<pline>\n" + kP12 + kP34 + "</pline>\n<!-- Polyline -->\n"},
        BlockCase{"polygon closes", Poly(3, {1, 2, 3, -4, 5, 6}),
                  "<pline>\n" + kP12 + kP34 + kP56 + kP12 + "</pline>\n<!-- Polygon -->\n"},
        BlockCase{"polylineto repeats first", Poly(6, {1, 2, 3, -4}),
                  "<lineto>\n" + kP12 + "</lineto>\n<pline>\n" + kP12 + kP34 + "</pline>\n<!-- PolylineTo -->\n"},
        BlockCase{"polybezierto", Poly(5, {1, 2}), "<lineto>\n" + kP12 + "</lineto>\n<pline>\n" + kP12 + "</pline>\n<!-- PolylineTo -->\n"},
        BlockCase{"polyline16 sign-extends", Poly16(87, {1, 2, 3, -4}), "<pline>\n" + kP12 + kP34 + "</pline>\n<!-- Polyline16 -->\n"},
        BlockCase{"polybezier16", Poly16(85, {5, 6}), "<pline>\n" + kP56 + "</pline>\n<!-- Polyline16 -->\n"},
        BlockCase{"polygon16 closes", Poly16(86, {1, 2, 3, -4, 5, 6}),
                  "<pline>\n" + kP12 + kP34 + kP56 + kP12 + "</pline>\n<!-- Polygon16 -->\n"},
        BlockCase{"polylineto16", Poly16(89, {1, 2, 5, 6}),
                  "<lineto>\n" + kP12 + "</lineto>\n<pline>\n" + kP12 + kP56 + "</pline>\n<!-- PolylineTo16 -->\n"},
        BlockCase{"polybezierto16", Poly16(88, {3, -4}),
                  "<lineto>\n" + kP34 + "</lineto>\n<pline>\n" + kP34 + "</pline>\n<!-- PolylineTo16 -->\n"},
        BlockCase{"polypolygon is one pline",
                  RecordBytes(8).Ints({0, 0, 9, 9}).U32(2).U32(3).U32(1).U32(2).Ints({1, 2, 3, -4, 5, 6}).Finish(),
                  "<pline>\n" + kP12 + kP34 + kP56 + "</pline>\n<!-- PolyPolygon -->\n"},
        BlockCase{"polypolyline", RecordBytes(7).Ints({0, 0, 9, 9}).U32(1).U32(1).U32(1).Ints({5, 6}).Finish(),
                  "<pline>\n" + kP56 + "</pline>\n<!-- PolyPolygon -->\n"},
        BlockCase{"polypolygon16 one pline each",
                  RecordBytes(91).Ints({0, 0, 9, 9}).U32(2).U32(3).U32(1).U32(2).Shorts({1, 2, 3, -4, 5, 6}).Finish(),
                  "<pline>\n" + kP12 + "</pline>\n<pline>\n" + kP34 + kP56 + "</pline>\n<!-- PolyPolygon16 -->\n"},
        BlockCase{"polypolyline16", RecordBytes(90).Ints({0, 0, 9, 9}).U32(1).U32(1).U32(1).Shorts({5, 6}).Finish(),
                  "<pline>\n" + kP56 + "</pline>\n<!-- PolyPolygon16 -->\n"},
        BlockCase{"moveto", RecordBytes(27).Ints({1, 2}).Finish(), "<moveto>\n" + kP12 + "</moveto>\n<!-- MOVETOEX -->\n"},
        BlockCase{"lineto", RecordBytes(54).Ints({3, -4}).Finish(), "<lineto>\n" + kP34 + "</lineto>\n<!-- LINETO -->\n"},
        BlockCase{"anglearc", RecordBytes(41).Ints({5, 6, 70}).F32(30.5f).F32(-90.25f).Finish(),
                  "<arc radius=\"70\" startangle=\"30.500000\" endangle=\"-59.750000\">\n" + kP56 + "</arc>\n<!-- ANGLEARC -->\n"},
        BlockCase{"arc", RecordBytes(45).Ints({0, 0, 10, 20}).Ints({10, 10, 5, 0}).Finish(),
                  "<arc radius=\"5\" startangle=\"0.000000\" endangle=\"-1.570796\">\n"
                  "\t<point x=\"5.000000\" y=\"10.000000\" />\n</arc>\n<!-- ARC -->\n"},
        BlockCase{"chord", RecordBytes(46).Ints({-3, -3, 4, 4}).Ints({3, 4, -3, 0}).Finish(),
                  "<arc radius=\"4\" startangle=\"0.950547\" endangle=\"-2.999696\">\n"
                  "\t<point x=\"0.500000\" y=\"0.500000\" />\n</arc>\n<!-- ARC -->\n"},
        BlockCase{"pie", RecordBytes(47).Ints({0, 0, 2, 2}).Ints({1, 1, 1, 1}).Finish(),
                  "<arc radius=\"0\" startangle=\"0.000000\" endangle=\"0.000000\">\n"
                  "\t<point x=\"1.000000\" y=\"1.000000\" />\n</arc>\n<!-- ARC -->\n"},
        BlockCase{"arcto", RecordBytes(55).Ints({0, 0, 0, 0}).Ints({0, -7, 0, 0}).Finish(),
                  "<arc radius=\"7\" startangle=\"-1.570796\" endangle=\"0.000000\">\n"
                  "\t<point x=\"0.000000\" y=\"0.000000\" />\n</arc>\n<!-- ARC -->\n"},
        BlockCase{"bitblt", RecordBytes(76).Ints({0, 0, 9, 9}).Ints({1, 2, 4, 4}).Zeros(36).U32(0x00030201).Zeros(20).Finish(),
                  "<bitblt red=\"1\" green=\"2\" blue=\"3\" >\n" + kP12 + "\t<point x=\"5\" y=\"2\" />\n"
                  "\t<point x=\"5\" y=\"6\" />\n\t<point x=\"1\" y=\"6\" />\n" + kP12 + "</bitblt>\n<!-- BitBlt -->\n"},
        BlockCase{"bitblt corners wrap", RecordBytes(76).Ints({0, 0, 9, 9}).Ints({2147483647, 0, 1, 0}).Zeros(36).U32(0).Finish(),
                  "<bitblt red=\"0\" green=\"0\" blue=\"0\" >\n\t<point x=\"2147483647\" y=\"0\" />\n"
                  "\t<point x=\"-2147483648\" y=\"0\" />\n\t<point x=\"-2147483648\" y=\"0\" />\n"
                  "\t<point x=\"2147483647\" y=\"0\" />\n\t<point x=\"2147483647\" y=\"0\" />\n</bitblt>\n<!-- BitBlt -->\n"}));

// Poly-draw: move-to 6, line-to 2, close 1, Bezier 4.
Bytes PolyDraw(std::initializer_list<std::int32_t> xy, std::initializer_list<std::uint8_t> types) {
    // Bounds, a point count taken from the number of types, every 32-bit pair, and then one type
    // byte per point.
    RecordBytes r(56);
    r.Ints({0, 0, 9, 9}).U32(static_cast<std::uint32_t>(types.size())).Ints(xy);
    for (std::uint8_t t : types) r.U8(t);
    return r.Finish();
}

// Expected block for one segment between two integer points.
std::string Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return "<line>\n\t<point x=\"" + std::to_string(x1) + "\" y=\"" + std::to_string(y1) + "\" />\n\t<point x=\"" +
           std::to_string(x2) + "\" y=\"" + std::to_string(y2) + "\" />\n</line>\n";
}

// The current point starts at the origin, so a line before any move starts there. Type 3 is
// line-to plus close: it draws its line, then a line between the figure's start and its point. The
// close happens only once per figure, so the second 3 draws just its line. Bezier points draw
// nothing and leave the current point alone, so the line after them starts from the move to (1,1).
INSTANTIATE_TEST_SUITE_P(
    PolyDraw, RecordBlocks,
    ::testing::Values(
        BlockCase{"line before any move starts at origin", PolyDraw({3, 4}, {2}), Line(0, 0, 3, 4) + "<!-- PolyDraw -->\n"},
        BlockCase{"close before any move draws nothing more", PolyDraw({3, 4}, {3}), Line(0, 0, 3, 4) + "<!-- PolyDraw -->\n"},
        BlockCase{"move line close", PolyDraw({1, 1, 5, 1, 5, 5}, {6, 2, 3}),
                  Line(1, 1, 5, 1) + Line(5, 1, 5, 5) + Line(1, 1, 5, 5) + "<!-- PolyDraw -->\n"},
        BlockCase{"close only once per figure", PolyDraw({1, 1, 2, 2, 3, 3}, {6, 3, 3}),
                  Line(1, 1, 2, 2) + Line(1, 1, 2, 2) + Line(2, 2, 3, 3) + "<!-- PolyDraw -->\n"},
        BlockCase{"bezier points draw nothing", PolyDraw({1, 1, 2, 2, 3, 3, 4, 4, 9, 9}, {6, 4, 4, 4, 2}),
                  Line(1, 1, 9, 9) + "<!-- PolyDraw -->\n"},
        BlockCase{"16-bit", RecordBytes(92).Ints({0, 0, 9, 9}).U32(2).Shorts({-1, 2, 3, -4}).U8(6).U8(2).Finish(),
                  Line(-1, 2, 3, -4) + "<!-- PolyDraw16 -->\n"}));

// Stock handles have the high bit set. Named ones give a fixed pen, brush or font, and the stock
// palette gives a bare "OBJ_PAL". Handles with no stock object print as a signed index, so
// 0x80000009 appears as -2147483639. Pen colours are read low byte first: 0x00804020 gives red 32,
// green 64 and blue 128. An unnamed pen style prints empty, and the cosmetic extended pen prints
// width 0. Font names become single bytes: é is 0xE9, a character with no single-byte form is ?,
// and & and quotes become entities. The split literals end each \x escape before the next letter.
INSTANTIATE_TEST_SUITE_P(
    Objects, RecordBlocks,
    ::testing::Values(
        BlockCase{"selectobject table index", RecordBytes(37).U32(2).Finish(), "<selectobj index=\"2\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock black pen", RecordBytes(37).U32(0x80000007).Finish(),
                  "<selectpen style=\"PS_SOLID\" width=\"0\" red=\"0\" green=\"0\" blue=\"0\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock white pen", RecordBytes(37).U32(0x80000006).Finish(),
                  "<selectpen style=\"PS_SOLID\" width=\"0\" red=\"255\" green=\"255\" blue=\"255\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock null pen", RecordBytes(37).U32(0x80000008).Finish(),
                  "<selectpen style=\"PS_NULL\" width=\"0\" red=\"0\" green=\"0\" blue=\"0\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock DC pen", RecordBytes(37).U32(0x80000013).Finish(),
                  "<selectpen style=\"PS_SOLID\" width=\"0\" red=\"0\" green=\"0\" blue=\"0\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock white brush", RecordBytes(37).U32(0x80000000).Finish(), "<selectbrush style=\"BS_SOLID\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock DC brush", RecordBytes(37).U32(0x80000012).Finish(), "<selectbrush style=\"BS_SOLID\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock null brush", RecordBytes(37).U32(0x80000005).Finish(), "<selectbrush style=\"BS_NULL\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock palette is bare", RecordBytes(37).U32(0x8000000F).Finish(), "OBJ_PAL<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock 9 is no object", RecordBytes(37).U32(0x80000009).Finish(),
                  "<selectobj index=\"-2147483639\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock 20 is no object", RecordBytes(37).U32(0x80000014).Finish(),
                  "<selectobj index=\"-2147483628\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock OEM font", RecordBytes(37).U32(0x8000000A).Finish(),
                  "<selectfont face=\"Terminal\" bold=\"0\" italic=\"0\" underlined=\"0\" strikeout=\"0\" charset=\"255\" "
                  "family=\"49\" precision=\"1\" weight=\"400\" height=\"12\" width=\"8\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock ANSI fixed font", RecordBytes(37).U32(0x8000000B).Finish(),
                  "<selectfont face=\"Courier\" bold=\"0\" italic=\"0\" underlined=\"0\" strikeout=\"0\" charset=\"0\" "
                  "family=\"49\" precision=\"1\" weight=\"400\" height=\"12\" width=\"9\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock ANSI var font", RecordBytes(37).U32(0x8000000C).Finish(),
                  "<selectfont face=\"MS Sans Serif\" bold=\"0\" italic=\"0\" underlined=\"0\" strikeout=\"0\" charset=\"0\" "
                  "family=\"34\" precision=\"1\" weight=\"400\" height=\"13\" width=\"5\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock system font", RecordBytes(37).U32(0x8000000D).Finish(),
                  "<selectfont face=\"System\" bold=\"1\" italic=\"0\" underlined=\"0\" strikeout=\"0\" charset=\"0\" "
                  "family=\"34\" precision=\"1\" weight=\"700\" height=\"16\" width=\"7\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock device default font", RecordBytes(37).U32(0x8000000E).Finish(),
                  "<selectfont face=\"System\" bold=\"1\" italic=\"0\" underlined=\"0\" strikeout=\"0\" charset=\"0\" "
                  "family=\"34\" precision=\"1\" weight=\"700\" height=\"16\" width=\"7\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock system fixed font", RecordBytes(37).U32(0x80000010).Finish(),
                  "<selectfont face=\"Fixedsys\" bold=\"0\" italic=\"0\" underlined=\"0\" strikeout=\"0\" charset=\"0\" "
                  "family=\"49\" precision=\"1\" weight=\"400\" height=\"15\" width=\"8\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"stock GUI font", RecordBytes(37).U32(0x80000011).Finish(),
                  "<selectfont face=\"MS Shell Dlg\" bold=\"0\" italic=\"0\" underlined=\"0\" strikeout=\"0\" charset=\"0\" "
                  "family=\"0\" precision=\"0\" weight=\"400\" height=\"-11\" width=\"0\" />\n<!-- SELECTOBJECT -->\n"},
        BlockCase{"createpen", RecordBytes(38).U32(3).U32(0x2002).Ints({7, 99}).U32(0x00804020).Finish(),
                  "<createpen index=\"3\" style=\"PS_DOT\" width=\"7\" red=\"32\" green=\"64\" blue=\"128\" />\n<!-- CREATEPEN -->\n"},
        BlockCase{"createpen unnamed style", RecordBytes(38).U32(1).U32(9).Ints({1, 0}).U32(0).Finish(),
                  "<createpen index=\"1\" style=\"\" width=\"1\" red=\"0\" green=\"0\" blue=\"0\" />\n<!-- CREATEPEN -->\n"},
        BlockCase{"extcreatepen geometric", RecordBytes(95).U32(4).Zeros(16).U32(0x10008).U32(25).U32(0).U32(0x0000FF).U32(0).U32(0).Finish(),
                  "<createpenex index=\"4\" style=\"PS_ALTERNATE\" width=\"25\" red=\"255\" green=\"0\" blue=\"0\" />\n<!-- EXTCREATEPEN -->\n"},
        BlockCase{"extcreatepen cosmetic", RecordBytes(95).U32(4).Zeros(16).U32(0x00006).U32(25).U32(0).U32(0xFF0000).U32(0).U32(0).Finish(),
                  "<createpenex index=\"4\" style=\"PS_INSIDEFRAME\" width=\"0\" red=\"0\" green=\"0\" blue=\"255\" />\n<!-- EXTCREATEPEN -->\n"},
        BlockCase{"createbrush", RecordBytes(39).U32(5).U32(0).U32(0xFF).U32(0).Finish(),
                  "<createbrush index=\"5\" />\n<!-- CREATEBRUSHINDIRECT -->\n"},
        BlockCase{"deleteobject", RecordBytes(40).U32(5).Finish(), "<deleteobj index=\"5\" />\n<!-- DELETEOBJECT -->\n"},
        BlockCase{"createfont full form", Font(2, u"Ar\u00e9al", u"Ar\u00e9al Bold \u4e2d", true),
                  "<createfont index=\"2\" name=\"Ar\xe9" "al Bold ?\" face=\"Ar\xe9" "al\" bold=\"1\" italic=\"1\" "
                  "underlined=\"0\" strikeout=\"1\" charset=\"238\" family=\"34\" precision=\"4\" weight=\"700\" "
                  "height=\"-13\" width=\"7\" />\n<!-- EXTCREATEFONTINDIRECTW -->\n"},
        BlockCase{"createfont logical font only", Font(1, u"A&B \"Sans\"", u"", false),
                  "<createfont index=\"1\" name=\"\" face=\"A&amp;B &quot;Sans&quot;\" bold=\"1\" italic=\"1\" "
                  "underlined=\"0\" strikeout=\"1\" charset=\"238\" family=\"34\" precision=\"4\" weight=\"700\" "
                  "height=\"-13\" width=\"7\" />\n<!-- EXTCREATEFONTINDIRECTW -->\n"}));

// Alignment values with no name print an empty attribute, as 4 does horizontally and 2 vertically
// here. The text width is the sum of the spacing values when that sum is non-zero: 10+12+9 = 31,
// and nine ones give 9. Otherwise it is the bounds' width, 110-10 = 100. Wide text goes to a
// single-byte code page: the euro sign becomes 0x80, U+0081 becomes 0x81, and an unmappable
// character becomes ?. Control characters other than tab, line feed and carriage return also
// become ?. The narrow small-text-out record carries no bounds, so its rect and size are zeros.
INSTANTIATE_TEST_SUITE_P(
    Text, RecordBlocks,
    ::testing::Values(
        BlockCase{"textalign baseline left", RecordBytes(22).U32(24).Finish(),
                  "<textalign hori=\"LEFT\" vert=\"BASELINE\" />\n<!-- SETTEXTALIGN -->\n"},
        BlockCase{"textalign 4 has no horizontal name", RecordBytes(22).U32(4).Finish(),
                  "<textalign hori=\"\" vert=\"TOP\" />\n<!-- SETTEXTALIGN -->\n"},
        BlockCase{"textalign center bottom", RecordBytes(22).U32(6 | 8).Finish(),
                  "<textalign hori=\"CENTER\" vert=\"BOTTOM\" />\n<!-- SETTEXTALIGN -->\n"},
        BlockCase{"textalign right, vertical 2", RecordBytes(22).U32(2 | 16).Finish(),
                  "<textalign hori=\"RIGHT\" vert=\"\" />\n<!-- SETTEXTALIGN -->\n"},
        BlockCase{"textcolor", RecordBytes(24).U32(0x00C08040).Finish(),
                  "<textcolor>\n\t<red>64</red>\n\t<green>128</green>\n\t<blue>192</blue>\n</textcolor>\n<!-- SETTEXTCOLOR -->\n"},
        BlockCase{"exttextoutw with spacing", ExtTextOut(84, u"Abc", {10, 12, 9}),
                  "<text value=\"Abc\" value2=\"Ab\" xscale=\"1.500000\" yscale=\"-2.000000\" option=\"\" width=\"31\" "
                  "height=\"25\" >\n\t<point x=\"12\" y=\"34\" />\n\t<rect left=\"10\" right=\"110\" top=\"20\" bottom=\"45\" />\n"
                  "</text>\n<!-- TextOutW -->\n"},
        BlockCase{"exttextoutw without spacing", ExtTextOut(84, u"Abc", {}, 0x2 | 0x4 | 0x10 | 0x800 | 0x400 | 0x2000 | 0x80 | 0x1),
                  "<text value=\"Abc\" value2=\"\" xscale=\"1.500000\" yscale=\"-2.000000\" "
                  "option=\"ETO_OPAQUE|ETO_CLIPPED|ETO_GLYPH_INDEX|ETO_NUMERICSLATIN|ETO_NUMERICSLOCAL|ETO_PDY|ETO_RTLREADING\" "
                  "width=\"100\" height=\"25\" >\n\t<point x=\"12\" y=\"34\" />\n\t<rect left=\"10\" right=\"110\" top=\"20\" bottom=\"45\" />\n"
                  "</text>\n<!-- TextOutW -->\n"},
        BlockCase{"exttextoutw spacing summing to zero", ExtTextOut(84, u"ab", {5, -5}),
                  "<text value=\"ab\" value2=\"\" xscale=\"1.500000\" yscale=\"-2.000000\" option=\"\" width=\"100\" "
                  "height=\"25\" >\n\t<point x=\"12\" y=\"34\" />\n\t<rect left=\"10\" right=\"110\" top=\"20\" bottom=\"45\" />\n"
                  "</text>\n<!-- TextOutW -->\n"},
        BlockCase{"exttextouta escapes", ExtTextOut(83, u"<\"&>\t\n\r\x01\xe9", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0x2),
                  "<text value=\"&lt;&quot;&amp;&gt;&#9;&#10;&#13;?\xe9\" value2=\"&lt;&quot;&amp;&gt;&#9;&#10;&#13;?\" "
                  "xscale=\"1.500000\" yscale=\"-2.000000\" option=\"ETO_OPAQUE\" width=\"9\" height=\"25\" >\n"
                  "\t<point x=\"12\" y=\"34\" />\n\t<rect left=\"10\" right=\"110\" top=\"20\" bottom=\"45\" />\n</text>\n<!-- TextOutA -->\n"},
        BlockCase{"exttextoutw empty", ExtTextOut(84, u"", {}),
                  "<text value=\"\" value2=\"\" xscale=\"1.500000\" yscale=\"-2.000000\" option=\"\" width=\"100\" "
                  "height=\"25\" >\n\t<point x=\"12\" y=\"34\" />\n\t<rect left=\"10\" right=\"110\" top=\"20\" bottom=\"45\" />\n"
                  "</text>\n<!-- TextOutW -->\n"},
        BlockCase{"exttextoutw code page", ExtTextOut(84, u"\u20ac\u0081\u4e2d", {}),
                  "<text value=\"\x80\x81?\" value2=\"\" xscale=\"1.500000\" yscale=\"-2.000000\" option=\"\" width=\"100\" "
                  "height=\"25\" >\n\t<point x=\"12\" y=\"34\" />\n\t<rect left=\"10\" right=\"110\" top=\"20\" bottom=\"45\" />\n"
                  "</text>\n<!-- TextOutW -->\n"},
        BlockCase{"smalltextout wide with bounds",
                  RecordBytes(108).Ints({3, 4}).U32(2).U32(0x4).U32(1).F32(1).F32(1).Ints({0, 0, 20, 10}).Utf16(u"Hi").Finish(),
                  "<text value=\"Hi\" xscale=\"1.000000\" yscale=\"1.000000\" option=\"ETO_CLIPPED\" width=\"20\" height=\"10\" >\n"
                  "\t<point x=\"3\" y=\"4\" />\n\t<rect left=\"0\" right=\"20\" top=\"0\" bottom=\"10\" />\n</text>\n<!-- SMALLTEXTOUT -->\n"},
        BlockCase{"smalltextout narrow without bounds",
                  RecordBytes(108).Ints({3, 4}).U32(3).U32(0x300).U32(1).F32(0.5f).F32(2).Ascii("a<b").Finish(),
                  "<text value=\"a&lt;b\" xscale=\"0.500000\" yscale=\"2.000000\" option=\"\" width=\"0\" height=\"0\" >\n"
                  "\t<point x=\"3\" y=\"4\" />\n\t<rect left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" />\n</text>\n<!-- SMALLTEXTOUT -->\n"}));

// Floats print with six decimals: NaN prints as nan or -nan, and 1e30f prints every integer digit
// of its float value. Types 115 and 30 are held to the exact comments they write, ALPHADIBBLEND
// and NTERSECTCLIPRECT.
INSTANTIATE_TEST_SUITE_P(
    State, RecordBlocks,
    ::testing::Values(
        BlockCase{"setworldtransform", Xform(35, {1, 0.5f, -0.25f, 2, 100, -3.125f}),
                  "<xform eDx=\"100.000000\" eDy=\"-3.125000\" eM11=\"1.000000\" eM12=\"0.500000\" eM21=\"-0.250000\" "
                  "eM22=\"2.000000\" />\n<!-- SETWORLDTRANSFORM -->\n"},
        BlockCase{"modifyworldtransform", Xform(36, {1, 0, 0, 1, 0.1f, 0}, 2),
                  "<xform mode=\"MWT_LEFTMULTIPLY\" eDx=\"0.100000\" eDy=\"0.000000\" eM11=\"1.000000\" eM12=\"0.000000\" "
                  "eM21=\"0.000000\" eM22=\"1.000000\" />\n<!-- MODIFYWORLDTRANSFORM -->\n"},
        BlockCase{"modifyworldtransform unknown mode, nan", Xform(36, {NAN, -NAN, 1e30f, 0, 0, 0}, 7),
                  "<xform mode=\"MWT_??\" eDx=\"0.000000\" eDy=\"0.000000\" eM11=\"nan\" eM12=\"-nan\" "
                  "eM21=\"1000000015047466219876688855040.000000\" eM22=\"0.000000\" />\n<!-- MODIFYWORLDTRANSFORM -->\n"},
        BlockCase{"setlayout keeps its old comment", RecordBytes(115).U32(0).Finish(), "<!-- ALPHADIBBLEND -->\n"},
        BlockCase{"intersectcliprect keeps its old comment", RecordBytes(30).Ints({0, 0, 1, 1}).Finish(), "<!-- NTERSECTCLIPRECT -->\n"}));

// Records that write their comment only.
struct CommentCase {
    // Record type, and the text expected between the comment markers.
    std::int32_t type;
    const char* comment;
};

// Each record holds nothing but its type, yet its block must be exactly one comment line. Several
// types share a text, such as 62 to 64, which all write FILLPATH.
TEST(CommentOnlyRecords, WriteExactlyTheirComment) {
    const CommentCase cases[] = {
        {9, "SETWINDOWEXTEX"}, {10, "SETWINDOWORGEX"}, {11, "SETVIEWPORTEXTEX"}, {12, "SETVIEWPORTORGEX"},
        {13, "SETBRUSHORGEX"}, {15, "SETPIXELV"}, {16, "SETMAPPERFLAGS"}, {17, "SETMAPMODE"}, {18, "SETBKMODE"},
        {19, "SETPOLYFILLMODE"}, {20, "SETROP2"}, {21, "SETSTRETCHBLTMODE"}, {25, "SETBKCOLOR"},
        {26, "OFFSETCLIPRGN"}, {29, "EXCLUDECLIPRECT"}, {30, "NTERSECTCLIPRECT"}, {31, "SCALEVIEWPORTEXTEX"},
        {32, "SCALEWINDOWEXTEX"}, {34, "RESTOREDC"}, {42, "ELLIPSE"}, {43, "RECTANGLE"}, {44, "ROUNDRECT"},
        {48, "SELECTPALETTE"}, {49, "CREATEPALETTE"}, {50, "SETPALETTEENTRIES"}, {51, "RESIZEPALETTE"},
        {53, "EXTFLOODFILL"}, {57, "SETARCDIRECTION"}, {58, "SETMITERLIMIT"}, {62, "FILLPATH"}, {63, "FILLPATH"},
        {64, "FILLPATH"}, {67, "SELECTCLIPPATH"}, {70, "GDICOMMENT"}, {71, "FILLRGN"}, {72, "FRAMERGN"},
        {73, "PAINTRGN"}, {74, "PAINTRGN"}, {75, "EXTSELECTCLIPRGN"}, {77, "STRETCHBLT"}, {78, "MASKBLT"},
        {79, "PLGBLT"}, {80, "SETDIBITSTODEVICE"}, {81, "STRETCHDIBITS"}, {93, "CREATEMONOBRUSH"},
        {94, "CREATEDIBPATTERNBRUSHP"}, {96, "POLYTEXTOUTA"}, {97, "POLYTEXTOUTA"}, {98, "SETICMMODE"},
        {99, "CREATECOLORSPACE"}, {100, "SETCOLORSPACE"}, {101, "SETCOLORSPACE"}, {102, "GLSRECORD"},
        {103, "GLSBOUNDEDRECORD"}, {104, "PIXELFORMAT"}, {111, "COLORCORRECTPALETTE"}, {112, "SETICMPROFILEA"},
        {113, "SETICMPROFILEA"}, {114, "ALPHABLEND"}, {115, "ALPHADIBBLEND"}, {116, "TRANSPARENTBLT"},
        {118, "GRADIENTFILL"}, {122, "CREATECOLORSPACEW"},
    };
    for (const CommentCase& c : cases) {
        // Tags any failure with its type, since every case runs inside this one test.
        SCOPED_TRACE(c.type);
        // Even a record of nothing but its head is enough for a comment.
        EXPECT_EQ(BlockOf(RecordBytes(c.type).Finish()), std::string("<!-- ") + c.comment + " -->\n");
    }
}

// The handler's text and the record map both come from one table: every row is
// registered and writes its own line, and no type outside it writes a bare comment.
TEST(CommentOnlyRecords, EveryRowOfTheTableIsWritten) {
    // Each row's comment is the whole expected line, markers and newline included.
    for (const CommentRecord& row : kCommentRecords) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(BlockOf(RecordBytes(row.type).Finish()), row.comment);
    }
    // Types 0 to 129 reach past 122, the highest type in the cases above. A type without a table
    // comment must not write a single comment line.
    for (std::int32_t type = 0; type < 130; ++type) {
        if (!CommentOfRecord(type).empty()) continue;
        SCOPED_TRACE(type);
        const std::string block = BlockOf(RecordBytes(type).Finish());
        // A lone comment line starts with "<!--", and its first newline is its last character.
        EXPECT_FALSE(block.starts_with("<!--") && block.find('\n') == block.size() - 1) << block;
    }
}

}  // namespace
}  // namespace tessik::testing
