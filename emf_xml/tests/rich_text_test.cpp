// Rich text read and laid out as a word processor shows page 1: code pages,
// Unicode escapes, tables, paragraph formats, tab stops, lists and pictures,
// with a fixed-width stand-in for the platform's fonts and the C library's
// code page tables standing in for the system's.
#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "emf_xml/core/text_document.h"
#include "emf_xml/core/text_layout.h"
#include "emf_xml/tests/rich_text_corpus.h"
#include "emf_xml/tests/rich_text_pages.h"

namespace tessik::testing {
namespace {

// The C library's tables under the names it knows Windows code pages by.
std::u16string DecodeWithIconv(std::string_view bytes, std::uint32_t code_page) {
    static const std::map<std::uint32_t, const char*> kNames = {
        {0, "CP1252"}, {932, "CP932"}, {936, "GBK"}, {949, "CP949"}, {950, "BIG5"}, {10000, "MACINTOSH"}, {437, "CP437"}};
    const auto named = kNames.find(code_page);
    const std::string name = named != kNames.end() ? named->second : "CP" + std::to_string(code_page);
    iconv_t converter = iconv_open("UTF-16LE", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return DecodeCodePage1252(bytes);
    std::u16string out(bytes.size() + 1, u'\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* to = reinterpret_cast<char*>(out.data());
    std::size_t to_left = out.size() * 2;
    while (in_left > 0 && iconv(converter, &in, &in_left, &to, &to_left) == static_cast<std::size_t>(-1)) {
        ++in, --in_left;  // a byte the code page lacks
        *reinterpret_cast<char16_t*>(to) = u'?';
        to += 2, to_left -= 2;
    }
    iconv_close(converter);
    out.resize(out.size() - to_left / 2);
    return out;
}

std::string ReadCorpus(const std::string& name) {
    std::ifstream in(std::string(COMPANIONS_CORPUS) + "/rtf/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RichTextCorpus, PageOneShowsEveryLineAsWritten) {
    // A page that holds as much as A4 does with proportional fonts: 90 characters a line, 95 lines;
    // headers start 48 units from the top, footers end 48 units above the bottom.
    const LayoutFrame a4{94, 94, 994, 1994, 48, 96, 96, 48, 2040};
    for (const CorpusPage& expected : RichTextCorpusPages()) {
        SCOPED_TRACE(expected.file);
        const std::string bytes = ReadCorpus(expected.file);
        ASSERT_FALSE(bytes.empty());
        const TextPage page = FirstPage(ReadRichText(bytes, DecodeWithIconv), a4);
        EXPECT_EQ(CompareCorpusPage(expected, Lines(page)), "");
    }
}

TEST(RichText, CodePagesByFontThenDocumentAndUnicodeEscapes) {
    const struct {
        const char* rtf;
        std::u16string text;
    } cases[] = {
        // The font's character set wins over \ansicpg; a font without one takes \ansicpg.
        {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset161 A;}{\\f1 B;}{\\f2\\fcharset0 C;}}\\f0\\'e1\\f1\\'e1\\f2\\'e1}",
         u"\u03B1\u0431\u00E1"},
        // Double-byte characters split over escapes, and a lead byte then a plain trail byte.
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0\\'82\\'a0\\'82a}", u"\u3042\uFF22"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset134 S;}{\\f1\\fcharset136 T;}{\\f2\\fcharset129 K;}}\\f0\\'d6\\'d0\\f1\\'a4\\'a4\\f2\\'b0\\'a1}",
         u"\u4E2D\u4E2D\uAC00"},
        // \u with its fallbacks skipped (\uc), negative values, fallbacks that are escapes.
        {"{\\rtf1\\uc1\\u-3913?\\u8364\\'80x\\uc2\\u20320\\'c4\\'e3y\\uc0\\u65 z}", u"\uF0B7\u20ACx\u4F60yAz"},
        // \upr: the Unicode alternative, not the 8-bit one.
        {"{\\rtf1{\\upr{ansi text}{\\*\\ud{unicode \\u937?}}} end}", u"unicode \u03A9 end"},
        // Hidden text and field instructions are not shown; field results are.
        {"{\\rtf1 a{\\v hidden}b{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", u"ablink"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        const TextDocument document = ReadRichText(c.rtf, DecodeWithIconv);
        std::u16string text;
        for (const TextParagraph& paragraph : document.paragraphs)
            for (const TextRun& run : paragraph.runs) text += run.text;
        EXPECT_EQ(text, c.text);
    }
}

constexpr const char* kTable =
    "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}Before\\par"
    "\\trowd\\trgaph100\\trleft-100\\clbrdrt\\brdrs\\brdrw20\\brdrcf1\\clbrdrb\\brdrs\\clcbpat2\\cellx1000"
    "\\clbrdrl\\brdrs\\cellx1300\\cellx2000"
    "\\pard\\intbl Name\\cell Age is a long cell text\\cell 42\\cell\\row"
    "\\pard\\intbl Bob\\cell 7\\cell\\cell\\row\\pard After\\par}";

TEST(RichTextTables, CellsSideBySideRowsAsTallAsTheirTallestCell) {
    const TextDocument document = ReadRichText(kTable, nullptr);
    ASSERT_EQ(document.rows.size(), 2u);
    ASSERT_EQ(document.rows[0].cells.size(), 3u);
    EXPECT_EQ(document.rows[0].cells[1].right, 1300);
    // At 1440 units per inch a twip is a unit: the first cell's text starts at
    // -100 + 100, the second's at 1000 + 100; the second cell (100 wide inside) wraps.
    const TextPage page = FirstPage(document, LayoutFrame{0, 0, 9000, 20000, 720});
    const std::vector<std::u16string> lines = Lines(page);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], U("Before"));
    const PlacedText* name = Piece(page, U("Name"));
    const PlacedText* age = Piece(page, U("Age is a "));
    const PlacedText* forty_two = Piece(page, U("42"));
    ASSERT_TRUE(name && age && forty_two);
    EXPECT_EQ(name->x, 0);
    EXPECT_EQ(age->x, 1100);
    EXPECT_EQ(forty_two->x, 1400);
    EXPECT_EQ(name->baseline, age->baseline);
    EXPECT_EQ(Piece(page, U("long cell "))->baseline, age->baseline + 20);
    EXPECT_EQ(Piece(page, U("text"))->baseline, age->baseline + 40);
    // The second row starts under the tallest cell of the first (three lines).
    EXPECT_EQ(Piece(page, U("Bob"))->baseline, name->baseline + 60);
    EXPECT_EQ(Piece(page, U("After"))->baseline, name->baseline + 80);
    // Borders where given (width, colour), and the shading of the first cell.
    ASSERT_FALSE(page.borders.empty());
    EXPECT_EQ(page.borders[0].color, 0x0000FFu);
    EXPECT_EQ(page.borders[0].bottom - page.borders[0].top, 20);
    EXPECT_EQ(page.borders[0].top, 20);
    ASSERT_EQ(page.fills.size(), 2u);  // one shaded cell a row
    EXPECT_EQ(page.fills[0].color, 0xFF0000u);
    EXPECT_EQ(page.fills[0].left, -100);
    EXPECT_EQ(page.fills[0].right, 1000);
    EXPECT_EQ(page.fills[0].bottom - page.fills[0].top, 60);
}

TEST(RichTextTables, DamagedTablesStillShowTheirText) {
    for (const char* rtf : {"{\\rtf1\\pard\\intbl a\\cell b\\cell c}", "{\\rtf1\\trowd\\cellx100\\pard\\intbl a\\cell b\\cell\\row}",
                            "{\\rtf1\\row\\cell\\trowd\\cellx-5\\cellx-9\\pard\\intbl x\\row}",
                            "{\\rtf1\\trowd\\cellx999999999\\pard\\intbl y\\cell\\row}"}) {
        SCOPED_TRACE(rtf);
        const TextDocument document = ReadRichText(rtf, nullptr);
        const TextPage page = FirstPage(document, LayoutFrame{0, 0, 1000, 1000, 100});
        std::u16string text;
        for (const PlacedText& piece : page.pieces) text += piece.text;
        EXPECT_FALSE(text.empty());
    }
}

TEST(RichTextParagraphs, AlignmentIndentsSpacingAndTabStops) {
    const TextDocument document = ReadRichText(
        "{\\rtf1\\deftab400 \\pard\\qc ab\\par\\pard\\qr abc\\par\\pard\\li200\\ri300\\fi-100 xx yy zz\\par"
        "\\pard\\sb100\\sa50 spaced\\par\\pard\\sl-500 exact\\par\\pard\\sl480\\slmult1 double\\par"
        "\\pard\\tx300\\tqr\\tx900\\tqc\\tx1500\\tqdec\\tx2500 a\\tab bb\\tab cccc\\tab dd\\tab 12.5\\par"
        "\\pard a\\tab b\\par\\pard\\qj aa bb cc dd ee ff gg\\par}",
        nullptr);
    // 3000 wide: 300 characters a line.
    const TextPage page = FirstPage(document, LayoutFrame{0, 0, 3000, 20000, 720});
    EXPECT_EQ(Piece(page, U("ab"))->x, 1490);  // (3000 - 20) / 2
    EXPECT_EQ(Piece(page, U("abc"))->x, 2970);
    EXPECT_EQ(Piece(page, U("xx yy zz"))->x, 100);  // first line: left indent plus first-line indent
    EXPECT_EQ(Piece(page, U("spaced"))->baseline, 3 * 20 + 100 + 16);
    // Exactly 500: the text sits at the bottom of its line.
    EXPECT_EQ(Piece(page, U("exact"))->baseline, Piece(page, U("spaced"))->baseline + 4 + 50 + 500 - 4);
    EXPECT_EQ(Piece(page, U("double"))->baseline, Piece(page, U("exact"))->baseline + 4 + 40 - 4);
    // Left at 300, right at 900 (ends there), centred at 1500, decimal point at 2500.
    EXPECT_EQ(Piece(page, U("bb"))->x, 300);
    EXPECT_EQ(Piece(page, U("cccc"))->x, 900 - 40);
    EXPECT_EQ(Piece(page, U("dd"))->x, 1490);
    EXPECT_EQ(Piece(page, U("12.5"))->x, 2480);
    // Without stops, the document's default tab distance.
    const PlacedText* b = nullptr;
    for (const PlacedText& piece : page.pieces)
        if (piece.text == U("b")) b = &piece;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 400);
    // Justified: the last line is not stretched, the others reach the right edge.
    const TextDocument justified = ReadRichText("{\\rtf1\\qj aaa bbb ccc ddd\\par}", nullptr);
    const TextPage narrow = FirstPage(justified, LayoutFrame{0, 0, 100, 1000, 720});
    ASSERT_EQ(narrow.pieces.size(), 3u);
    EXPECT_EQ(narrow.pieces[0].text, U("aaa "));
    EXPECT_EQ(narrow.pieces[1].text, U("bbb "));
    EXPECT_EQ(narrow.pieces[1].x + 30, 100);
    EXPECT_EQ(narrow.pieces[2].x, 0);
}

TEST(RichTextLists, NumbersFromTheListTableWhenTheDocumentWritesNone) {
    const char* rtf =
        "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'03\\'00.\\'01;}}\\listid7}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid8}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
        "\\pard\\ls1\\fi-360\\li720 one\\par\\pard\\ls1\\ilvl1\\fi-360\\li1080 sub\\par\\pard\\ls1\\fi-360\\li720 two\\par"
        "\\pard\\ls2 dot\\par"
        "{\\listtext 9.\\tab}\\pard\\ls1 written\\par}";
    const TextDocument document = ReadRichText(rtf, nullptr);
    const TextPage page = FirstPage(document, LayoutFrame{0, 0, 5000, 5000, 720});
    const std::vector<std::u16string> lines = Lines(page);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], U("3.one"));
    EXPECT_EQ(lines[1], U("3.asub"));
    EXPECT_EQ(lines[2], U("4.two"));
    EXPECT_EQ(lines[3], u"\u2022dot");
    EXPECT_EQ(lines[4], U("9.written"));
    // Hanging indent: the number at 720 - 360, the text at the indent.
    EXPECT_EQ(page.pieces[0].x, 360);
    EXPECT_EQ(page.pieces[1].x, 720);
}

TEST(RichTextPictures, DrawnInLineAtTheirScaledSize) {
    const TextDocument document = ReadRichText(
        "{\\rtf1 a{\\pict\\pngblip\\picw10\\pich10\\picwgoal200\\pichgoal100\\picscalex50\\picscaley200 89504e47}b"
        "{\\*\\shppict{\\pict\\emfblip\\picwgoal300\\pichgoal30 zz 0102 03}}{\\nonshppict{\\pict\\wmetafile8 00}}"
        "{\\pict\\dibitmap0\\picw4\\pich2 \\bin3 xyz}\\par}",
        nullptr);
    ASSERT_EQ(document.pictures.size(), 3u);
    EXPECT_EQ(document.pictures[0].format, PictureFormat::kPng);
    EXPECT_EQ(document.pictures[0].bytes, (std::vector<std::uint8_t>{0x89, 0x50, 0x4E, 0x47}));
    EXPECT_EQ(document.pictures[1].format, PictureFormat::kEnhancedMetafile);
    EXPECT_EQ(document.pictures[1].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(document.pictures[2].bytes, (std::vector<std::uint8_t>{'x', 'y', 'z'}));
    EXPECT_EQ(document.pictures[2].width, 60);  // 4 pixels at 15 twips
    const TextPage page = FirstPage(document, LayoutFrame{0, 0, 5000, 5000, 720});
    ASSERT_EQ(page.pictures.size(), 3u);
    EXPECT_EQ(page.pictures[0].left, 10);
    EXPECT_EQ(page.pictures[0].right - page.pictures[0].left, 100);
    EXPECT_EQ(page.pictures[0].bottom - page.pictures[0].top, 200);
    EXPECT_EQ(Piece(page, U("b"))->x, 110);
    // The line is as tall as its tallest picture, which stands on the baseline.
    EXPECT_EQ(page.pictures[0].bottom, Piece(page, U("a"))->baseline);
    EXPECT_EQ(Piece(page, U("a"))->baseline, 200);
}

TEST(RichTextPages, HeaderAndFooterOfPageOneWithItsPageNumber) {
    const LayoutFrame frame{0, 100, 1000, 900, 720, 1440, 1440, 10, 990};
    const struct {
        const char* rtf;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"{\\rtf1{\\header\\pard\\qr Page {\\field{\\*\\fldinst PAGE \\\\* MERGEFORMAT}{\\fldrslt 7}}\\par}"
         "{\\footer Foot\\par}Body{\\footnote Note}\\par}",
         {u"Page 1", u"Body", u"Note", u"Foot"}},
        // With \titlepg page 1 has its own (here no footer); even pages' ones are not page 1's.
        {"{\\rtf1\\titlepg{\\header Odd\\par}{\\headerf First\\par}{\\footer Odd\\par}{\\headerl Even\\par}Body\\par}",
         {u"First", u"Body"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        const TextPage page = FirstPage(ReadRichText(c.rtf, nullptr), frame);
        EXPECT_EQ(Lines(page), c.lines);
        EXPECT_EQ(page.lines, 1u);  // the body's
    }
    const TextPage page = FirstPage(ReadRichText(cases[0].rtf, nullptr), frame);
    EXPECT_EQ(page.pieces.front().baseline, 10 + 16);
    EXPECT_EQ(page.pieces.front().x, 1000 - 60);
    EXPECT_EQ(page.pieces.back().baseline, 990 - 4);
}

TEST(RichTextPages, FootnotesOfPageOneAtItsFootWithTheirMarks) {
    // 144 dots an inch: the separator takes 24 units above the footnotes, its line 12 below that space's top.
    const LayoutFrame frame{0, 0, 200, 300, 40, 144, 144};
    std::string rtf = "{\\rtf1 One{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} First.}\\par "
                      "Two{\\super *}{\\footnote\\pard{\\super *} Own.}\\par "
                      "Three{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} An endnote.} and{\\super\\chftn}"
                      "{\\footnote\\pard{\\super\\chftn} Second.}\\par ";
    for (int i = 0; i < 20; ++i) rtf += "L\\par ";
    rtf += "Late{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Later.}\\par}";
    const TextDocument document = ReadRichText(rtf, nullptr);
    ASSERT_EQ(document.footnotes.size(), 4u);  // the endnote is not one
    FixedMeasurer measurer;
    TextPaginator paginator(document, measurer, frame);
    TextPage page;
    ASSERT_TRUE(paginator.NextPage(page));
    // Marks are numbered in order, a writer's own mark leaves the numbers alone, an endnote is
    // numbered apart in lower-case roman; they stand raised.
    for (const auto& [mark, after] : {std::pair{u"1", u"One"}, {u"*", u"Two"}, {u"i", u"Three"}, {u"2", u" and"}}) {
        const PlacedText* word = Piece(page, after);
        const PlacedText* raised = Piece(page, mark);
        ASSERT_TRUE(word && raised);
        EXPECT_EQ(raised->x, word->x + 10 * static_cast<std::int32_t>(std::u16string_view(after).size()));
        EXPECT_LT(raised->baseline, word->baseline);
    }
    // Lines with a raised mark are 28 high. Three footnote lines and the separator take 108 units
    // at the foot: below three lines with marks the body keeps five more (of nine).
    EXPECT_EQ(page.lines, 8u);
    ASSERT_EQ(page.borders.size(), 1u);
    EXPECT_EQ(page.borders[0].left, 0);
    EXPECT_EQ(page.borders[0].right, 66);
    EXPECT_EQ(page.borders[0].top, 192 + 12);
    const std::u16string notes[] = {u" First.", u" Own.", u" Second."};
    for (int i = 0; i < 3; ++i) {
        const PlacedText* note = Piece(page, notes[i]);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->baseline, 192 + 24 + 28 * i + 24);
        EXPECT_GT(note->x, 0);  // after its mark
    }
    EXPECT_EQ(Piece(page, u" Later."), nullptr);
    EXPECT_EQ(Piece(page, u" An endnote."), nullptr);
    // The last footnote is drawn on the page of its reference, numbered 3; the
    // endnote follows the text, after a separator of its own.
    while (paginator.NextPage(page) && !Piece(page, u"Late")) {}
    ASSERT_NE(Piece(page, u"Late"), nullptr);
    EXPECT_EQ(Lines(page), (std::vector<std::u16string>{u"Late", u"3", u"i", u" An endnote.", u"3", u" Later."}));
    ASSERT_EQ(page.borders.size(), 2u);
    EXPECT_LT(page.borders[0].top, Piece(page, u" An endnote.")->baseline);
    EXPECT_GT(page.borders[0].top, Piece(page, u"Late")->baseline);

    // A footnote taller than the page is cut at its foot; the line that refers to it still comes first.
    std::string tall = "{\\rtf1 Ref{\\footnote ";
    for (int i = 0; i < 40; ++i) tall += "N\\par ";
    const TextPage cut = FirstPage(ReadRichText(tall + "}\\par}", nullptr), frame);
    EXPECT_EQ(cut.lines, 1u);
    EXPECT_EQ(cut.pieces.front().text, u"Ref");
    EXPECT_GT(cut.pieces.size(), 5u);
    for (const PlacedText& piece : cut.pieces) EXPECT_LE(piece.baseline + 4, frame.bottom);
}

TEST(LineBreaking, AWordEndingAtTheRightEdgeStaysOnItsLine) {
    const struct {
        const char* text;
        std::int32_t right;
        std::size_t lines;
    } cases[] = {{"aaaa bbbbb", 100, 1}, {"aaaa bbbbbb", 100, 2}, {"aaaa bbbbb", 99, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TextPage page = FirstPage(ReadPlainText(c.text, {}, nullptr), LayoutFrame{0, 0, c.right, 1000, 40});
        EXPECT_EQ(page.lines, c.lines);
    }
}

TEST(LineBreaking, TextWithoutSpacesIsMeasuredInBoundedWindows) {
    // 5 MB without a break opportunity: page 1 measures a bounded stretch of
    // it, not the rest of the paragraph for every line.
    const std::string text(std::size_t{5} << 20, 'x');
    const TextDocument document = ReadPlainText(text, {}, nullptr);
    FixedMeasurer measurer;
    TextPaginator paginator(document, measurer, LayoutFrame{0, 0, 600, 1000, 40});
    TextPage page;
    ASSERT_TRUE(paginator.NextPage(page));
    EXPECT_EQ(page.lines, 50u);
    EXPECT_EQ(page.pieces[0].text.size(), 60u);
    EXPECT_LT(measurer.measured, 50u * 4096);
}

TEST(RichTextTables, StyleAndColourTablesAreBounded) {
    // 70,000 colours each used once: the colour table and the distinct formats stop at 65,536.
    std::string rtf = "{\\rtf1{\\colortbl;";
    for (int i = 0; i < 70000; ++i) rtf += "\\red" + std::to_string(i % 256) + "\\green" + std::to_string(i / 256 % 256) + "\\blue1;";
    rtf += "}";
    for (int i = 1; i <= 70000; ++i) rtf += "\\cf" + std::to_string(i) + " x";
    rtf += "}";
    const TextDocument document = ReadRichText(rtf, nullptr);
    EXPECT_EQ(document.styles.size(), kLargestTable);
    EXPECT_EQ(document.styles[39999].color, (39999u % 256) | (39999u / 256 % 256) << 8 | 1u << 16);
}

}  // namespace
}  // namespace tessik::testing
