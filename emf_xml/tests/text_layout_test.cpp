// Page 1 of rich text beyond the flow of lines: where a cell's content stands
// in its row, paragraph borders, notes referenced from cells and endnotes,
// columns, and right-to-left text. At 1440 dots an inch a twip is a unit;
// characters are 10 units wide and lines 20 high (ascent 16).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "emf_xml/core/text_document.h"
#include "emf_xml/core/text_layout.h"
#include "emf_xml/tests/rich_text_pages.h"

namespace tessik::testing {
namespace {

using Rect = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t>;

std::vector<Rect> Rects(const std::vector<PlacedRect>& rects) {
    std::vector<Rect> out;
    for (const PlacedRect& rect : rects) out.emplace_back(rect.left, rect.top, rect.right, rect.bottom, rect.color);
    return out;
}

// UTF-16 text as rich text's \u escapes.
std::string Escaped(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) out += static_cast<char>(c);
        else out += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
    }
    return out;
}

TEST(TableCells, ContentStandsAtTheTopMiddleOrFootOfTheRow) {
    // The first cell (40 wide) takes three lines, 60 high; an exact row height of 100 leaves more room.
    for (const auto& [height_word, row_height] : {std::pair{"", 60}, {"\\trrh-100", 100}}) {
        const std::string rtf = std::string("{\\rtf1\\trowd") + height_word +
                                "\\cellx40\\clvertalc\\cellx2000\\clvertalb\\cellx3000\\clvertalt\\cellx4000"
                                "\\pard\\intbl aaa bbb ccc\\cell mid\\cell low\\cell top\\cell\\row}";
        SCOPED_TRACE(rtf);
        const TextPage page = FirstPage(ReadRichText(rtf, nullptr), LayoutFrame{0, 0, 9000, 9000, 720});
        const struct {
            const char16_t* word;
            std::int32_t baseline;
        } cases[] = {{u"aaa ", 16}, {u"top", 16}, {u"mid", 16 + (row_height - 20) / 2}, {u"low", 16 + row_height - 20}};
        for (const auto& c : cases) {
            const PlacedText* piece = Piece(page, c.word);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->baseline, c.baseline);
        }
    }
}

TEST(ParagraphBorders, LinesAroundTheTextAtTheirDistanceSharedByLikeParagraphs) {
    const char* kColors = "{\\colortbl;\\red255\\green0\\blue0;}";
    // The column runs from 1000 to 5000.
    const struct {
        const char* body;
        std::vector<Rect> borders;
        std::int32_t after;  // the baseline of "After"
    } cases[] = {
        // A box 20 thick, 40 from the text: the text moves down by both, the lines stand outside the column.
        {"\\pard\\box\\brdrs\\brdrw20\\brsp40\\brdrcf1 Boxed\\par",
         {{940, 0, 5060, 20, 0xFF}, {940, 120, 5060, 140, 0xFF}, {940, 0, 960, 140, 0xFF}, {5040, 0, 5060, 140, 0xFF}},
         156},
        // Paragraphs with the same borders share one top and one bottom line.
        {"\\pard\\brdrt\\brdrs\\brdrw10\\brdrb\\brdrs\\brdrw10 One\\par Two\\par", {{1000, 0, 5000, 10, 0}, {1000, 50, 5000, 60, 0}}, 76},
        // Different borders: a box each.
        {"\\pard\\brdrb\\brdrs\\brdrw10 One\\par\\pard\\brdrb\\brdrs\\brdrw30 Two\\par",
         {{1000, 20, 5000, 30, 0}, {1000, 50, 5000, 80, 0}}, 96},
        // A left line alone, outside the indent by its distance; space before stays outside the box.
        {"\\pard\\li500\\sb100\\brdrl\\brdrs\\brdrw10\\brsp100 Indented\\par", {{1390, 100, 1400, 120, 0}}, 136},
        // Without a line style, or with \brdrnone, nothing is drawn; cell borders stay the cells'.
        {"\\pard\\brdrt\\brdrw20 \\brdrb\\brdrs\\brdrnone Plain\\par", {}, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const TextDocument document = ReadRichText(std::string("{\\rtf1") + kColors + c.body + "\\pard After\\par}", nullptr);
        const TextPage page = FirstPage(document, LayoutFrame{1000, 0, 5000, 9000, 720});
        EXPECT_EQ(Rects(page.borders), c.borders);
        ASSERT_NE(Piece(page, u"After"), nullptr);
        EXPECT_EQ(Piece(page, u"After")->baseline, c.after);
    }
}

// Cells, headers and footers lay out their paragraphs apart from the body,
// with the same boxes: a bottom line under a cell's text makes the row taller.
TEST(ParagraphBorders, InCellsHeadersAndFooters) {
    const struct {
        const char* body;
        std::vector<Rect> borders;
        std::int32_t after;  // the baseline of "After"
    } cases[] = {
        // A cell 2000 wide with a gap of 100: the line spans its text, 20 down; the row is 30 high.
        {"\\trowd\\trgaph100\\cellx2000\\pard\\intbl\\brdrb\\brdrs\\brdrw10 Cell\\cell\\row",
         {{100, 20, 1900, 30, 0}}, 46},
        // Two like paragraphs in a cell share a box, its side lines outside the text; the second cell's text has none.
        {"\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\box\\brdrs\\brdrw10 One\\par Two\\cell\\pard\\intbl Three\\cell\\row",
         {{-10, 0, 2010, 10, 0}, {-10, 50, 2010, 60, 0}, {-10, 0, 0, 60, 0}, {2000, 0, 2010, 60, 0}}, 76},
        // The header from 100 down: text 100 to 120, its bottom line under it.
        {"{\\header\\pard\\brdrb\\brdrs\\brdrw10 Head\\par}", {{0, 120, 9000, 130, 0}}, 1016},
        // The footer up to 2000: its top line above its text.
        {"{\\footer\\pard\\brdrt\\brdrs\\brdrw10 Foot\\par}", {{0, 1970, 9000, 1980, 0}}, 1016},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const TextDocument document = ReadRichText(std::string("{\\rtf1") + c.body + "\\pard After\\par}", nullptr);
        LayoutFrame frame{0, 1000, 9000, 1900, 720};
        frame.header_top = 100, frame.footer_bottom = 2000;
        if (c.body[1] == 't') frame.top = 0;  // a table in the body from the top
        const TextPage page = FirstPage(document, frame);
        EXPECT_EQ(Rects(page.borders), c.borders);
        ASSERT_NE(Piece(page, u"After"), nullptr);
        EXPECT_EQ(Piece(page, u"After")->baseline, c.after);
    }
}

TEST(Notes, FootnotesOfCellsAtTheFootEndnotesAfterTheText) {
    const struct {
        const char* rtf;
        std::vector<std::u16string> lines;
        std::size_t footnotes;
        std::size_t separators;  // above the footnotes and above the endnotes
    } cases[] = {
        // A footnote referenced in a cell is drawn at the foot like those of the text.
        {"{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl Cell\\cell Other{\\super\\chftn}"
         "{\\footnote\\pard{\\super\\chftn} In a cell.}\\cell\\row\\pard After\\par}",
         {u"Cell", u"Other", u"1", u"After", u"1", u" In a cell."}, 1, 1},
        // Endnotes are numbered apart (lower-case roman) and follow the text.
        {"{\\rtf1 A{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} E1.}B{\\super\\chftn}{\\footnote{\\super\\chftn} F1.}"
         "C{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} E2.}\\par}",
         {u"A", u"i", u"B", u"1", u"C", u"ii", u"i", u" E1.", u"ii", u" E2.", u"1", u" F1."}, 1, 2},
        // Their number format as the document sets it.
        {"{\\rtf1\\aftnnauc Text{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} End.}\\par}", {u"Text", u"A", u"A", u" End."}, 0, 1},
        // Every note an endnote.
        {"{\\rtf1\\fet1 Text{\\super\\chftn}{\\footnote{\\super\\chftn} N.}\\par}", {u"Text", u"i", u"i", u" N."}, 0, 1},
        // A note takes nothing of the format of the paragraph that refers to it.
        {"{\\rtf1\\pard\\box\\brdrs\\qr Text{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} End.}\\par}",
         {u"Text", u"i", u"i", u" End."}, 0, 5},
        // Footnotes put at the document's end keep their numbers.
        {"{\\rtf1\\enddoc Text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note.}\\par More\\par}",
         {u"Text", u"1", u"More", u"1", u" Note."}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        const TextDocument document = ReadRichText(c.rtf, nullptr);
        EXPECT_EQ(document.footnotes.size(), c.footnotes);
        const TextPage page = FirstPage(document, LayoutFrame{0, 0, 2000, 2000, 720});
        EXPECT_EQ(Lines(page), c.lines);
        EXPECT_EQ(page.borders.size(), c.separators);
    }
    // The footnote of the cell stands at the page's foot.
    const TextPage page = FirstPage(ReadRichText(cases[0].rtf, nullptr), LayoutFrame{0, 0, 2000, 2000, 720});
    EXPECT_EQ(Piece(page, u" In a cell.")->baseline, 2000 - 4);
}

TEST(Columns, TheBodyFlowsDownOneColumnThenTheNext) {
    // Five lines fit a column; eight paragraphs.
    const struct {
        const char* section;
        std::int32_t second_left;  // where the sixth paragraph starts
        std::vector<Rect> rules;
    } cases[] = {
        {"\\cols2\\colsx400", 1200, {}},
        {"\\cols2\\colsx400\\linebetcol", 1200, {{1000, 0, 1010, 100, 0}}},
        {"\\cols2\\colno1\\colw500\\colsr100\\colno2\\colw1400", 600, {}},
        // Only the first section's columns are page 1's.
        {"\\cols2\\colsx400 \\sectd\\cols2\\colsx0", 1000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        std::string rtf = std::string("{\\rtf1") + c.section + " ";
        for (int i = 1; i <= 12; ++i) rtf += "P" + std::to_string(i) + (i == 10 ? "\\sect\\sectd\\cols3 " : "\\par ");
        const TextDocument document = ReadRichText(rtf + "}", nullptr);
        FixedMeasurer measurer;
        TextPaginator paginator(document, measurer, LayoutFrame{0, 0, 2000, 100, 720});
        TextPage page;
        ASSERT_TRUE(paginator.NextPage(page));
        EXPECT_EQ(page.lines, 10u);
        ASSERT_NE(Piece(page, u"P5"), nullptr);
        EXPECT_EQ(Piece(page, u"P5")->x, 0);
        EXPECT_EQ(Piece(page, u"P6")->x, c.second_left);
        EXPECT_EQ(Piece(page, u"P6")->baseline, 16);
        EXPECT_EQ(Rects(page.borders), c.rules);
        ASSERT_TRUE(paginator.NextPage(page));
        EXPECT_EQ(Lines(page).front(), u"P11");
    }
    // A column break starts the next column, or the next page after the last column.
    const TextDocument broken = ReadRichText("{\\rtf1\\cols2 A\\column B\\par C\\column D\\column E}", nullptr);
    FixedMeasurer measurer;
    TextPaginator paginator(broken, measurer, LayoutFrame{0, 0, 2000, 1000, 720});
    TextPage first;
    ASSERT_TRUE(paginator.NextPage(first));
    EXPECT_EQ(Lines(first), (std::vector<std::u16string>{u"AB", u"C"}));
    EXPECT_EQ(Piece(first, u"B")->x, 640 + 720);
    EXPECT_EQ(Piece(first, u"B")->baseline, 16);
    ASSERT_TRUE(paginator.NextPage(first));
    EXPECT_EQ(Lines(first), std::vector<std::u16string>{u"DE"});
    EXPECT_EQ(Piece(first, u"E")->x, 640 + 720);
    // Lines wrap at the column's width: 80 characters of 800.
    const TextPage page = FirstPage(ReadRichText("{\\rtf1\\cols2\\colsx400 " + std::string(100, 'x') + "}", nullptr),
                                    LayoutFrame{0, 0, 2000, 1000, 720});
    ASSERT_FALSE(page.pieces.empty());
    EXPECT_EQ(page.pieces[0].text.size(), 80u);
}

TEST(RightToLeft, LinesShownInTheirReadingOrderAndMirrored) {
    // Hebrew alef to he.
    const std::u16string alef_bet_gimel = u"\u05D0\u05D1\u05D2", dalet_he = u"\u05D3\u05D4";
    const std::u16string gimel_bet_alef = u"\u05D2\u05D1\u05D0", he_dalet = u"\u05D4\u05D3";
    const struct {
        std::string paragraph;
        std::u16string shown;
        std::int32_t x;
    } cases[] = {
        // The paragraph starts at the right: its words and their letters run leftwards.
        {"\\rtlpar " + Escaped(alef_bet_gimel + u" " + dalet_he), he_dalet + u" " + gimel_bet_alef, 1000 - 60},
        // Its alignment and indents are mirrored.
        {"\\rtlpar\\qr " + Escaped(alef_bet_gimel), gimel_bet_alef, 0},
        {"\\rtlpar\\li200\\ri100 " + Escaped(alef_bet_gimel), gimel_bet_alef, 1000 - 200 - 30},
        {"\\rtlpar\\qc " + Escaped(alef_bet_gimel), gimel_bet_alef, 485},
        // Numbers and Latin words keep reading left to right inside; brackets are mirrored.
        {"\\rtlpar " + Escaped(u"\u05D0\u05D1 12"), u"12 \u05D1\u05D0", 1000 - 50},
        {"\\rtlpar " + Escaped(u"\u05D0\u05D1 abc \u05D2\u05D3"), u"\u05D3\u05D2 abc \u05D1\u05D0", 1000 - 90},
        {"\\rtlpar " + Escaped(u"(\u05D0)"), u"(\u05D0)", 1000 - 30},
        // A Hebrew word in a left-to-right paragraph is reversed in its place.
        {Escaped(u"ab " + alef_bet_gimel + u" cd"), u"ab " + gimel_bet_alef + u" cd", 0},
        // A neutral between Latin and Hebrew takes its run's direction.
        {"abc{\\rtlch !}" + Escaped(u"\u05D0\u05D1"), u"abc\u05D1\u05D0!", 0},
        {"abc!" + Escaped(u"\u05D0\u05D1"), u"abc!\u05D1\u05D0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraph);
        const TextPage page = FirstPage(ReadRichText("{\\rtf1\\pard " + c.paragraph + "\\par}", nullptr),
                                        LayoutFrame{0, 0, 1000, 1000, 720});
        EXPECT_EQ(Lines(page), std::vector<std::u16string>{c.shown});
        ASSERT_FALSE(page.pieces.empty());
        EXPECT_EQ(page.pieces.front().x, c.x);
    }
    // A right-to-left paragraph that wraps: its first words on the first line, at the right.
    const TextPage page = FirstPage(ReadRichText("{\\rtf1\\rtlpar " + Escaped(alef_bet_gimel + u" " + dalet_he) + "\\par}", nullptr),
                                    LayoutFrame{0, 0, 45, 1000, 720});
    EXPECT_EQ(Lines(page), (std::vector<std::u16string>{gimel_bet_alef, he_dalet}));
    EXPECT_EQ(page.pieces[0].x, 15);
    EXPECT_EQ(page.pieces[1].x, 25);
}

// Tab stops of a right-to-left paragraph count from the column's right edge,
// as those of a left-to-right one count from its left edge, whatever the indents.
TEST(RightToLeft, TabStopsMeasuredFromTheRight) {
    const std::string alef_tab_bet = Escaped(u"\u05D0") + "\\tab " + Escaped(u"\u05D1");
    const struct {
        std::string paragraph;
        std::u16string after;  // the character after the tab (10 wide)
        std::int32_t x;        // where it is drawn
    } cases[] = {
        {"\\rtlpar\\tx300 " + alef_tab_bet, u"\u05D1", 1000 - 300 - 10},
        {"\\rtlpar\\li200\\ri100\\tx300 " + alef_tab_bet, u"\u05D1", 1000 - 300 - 10},
        // A right stop: the text after the tab ends (on its left) at the stop.
        {"\\rtlpar\\li200\\tqr\\tx300 " + alef_tab_bet, u"\u05D1", 1000 - 300},
        // Default stops every 250 from the right edge; the first past the indent's 100.
        {"\\rtlpar\\li100\\ri50 " + alef_tab_bet, u"\u05D1", 1000 - 250 - 10},
        {"\\li200\\ri100\\tx300 a\\tab b", u"b", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraph);
        const TextDocument document = ReadRichText("{\\rtf1\\deftab250\\pard " + c.paragraph + "\\par}", nullptr);
        const TextPage page = FirstPage(document, LayoutFrame{0, 0, 1000, 1000, 720});
        const PlacedText* after = Piece(page, c.after);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->x, c.x);
    }
}

TEST(RightToLeft, HebrewAndArabicRunsTakeAFontOfTheirScript) {
    const struct {
        const char* text;
        std::uint8_t charset;
    } cases[] = {{"\\f0 abc", 0}, {"\\f0 a\\u1488?", 177}, {"\\f0 \\u1605?", 178}, {"\\f1 \\u1488?", 178}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TextDocument document =
            ReadRichText(std::string("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset178 Arial;}}") + c.text + "}", nullptr);
        ASSERT_EQ(document.paragraphs.size(), 1u);
        ASSERT_FALSE(document.paragraphs[0].runs.empty());
        const TextStyle& style = document.styles[document.paragraphs[0].runs.back().style];
        EXPECT_EQ(style.charset, c.charset);
        EXPECT_EQ(style.face, "Arial");
    }
}

}  // namespace
}  // namespace tessik::testing
