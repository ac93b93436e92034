// Plain and rich text read into the document model, and its pagination with
// a fixed-width stand-in for the platform's fonts.
#include <gtest/gtest.h>

#include "emf_xml/core/text_document.h"
#include "emf_xml/core/text_layout.h"

namespace tessik::testing {
namespace {

// Each char becomes one code unit with no decoding, so expected strings are built this way only
// from ASCII.
std::u16string U(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Every paragraph, the last one included, ends with '|', so boundaries and empty paragraphs show
// in one string: paragraphs "a" and "" give "a||".
std::u16string Flatten(const TextDocument& document) {
    std::u16string text;
    for (const TextParagraph& paragraph : document.paragraphs) {
        for (const TextRun& run : paragraph.runs) text += run.text;
        text += u'|';
    }
    return text;
}

// CRLF counts as one break, and a lone CR or LF as one each. A final line end adds no empty
// paragraph, yet "\n\n" gives two. The tab stays while \x01 turns into a space, and bytes 0x80 and
// 0xE9 come out as U+20AC and U+00E9.
TEST(PlainText, ParagraphsAtEveryKindOfLineEnd) {
    const TextStyle style;
    EXPECT_EQ(Flatten(ReadPlainText("a\r\nb\rc\nd", style, nullptr)), U("a|b|c|d|"));
    EXPECT_EQ(Flatten(ReadPlainText("a\n", style, nullptr)), U("a|"));
    EXPECT_EQ(Flatten(ReadPlainText("\n\n", style, nullptr)), U("||"));
    EXPECT_EQ(Flatten(ReadPlainText("t\tx\x01y", style, nullptr)), U("t\tx y|"));
    EXPECT_EQ(ReadPlainText("", style, nullptr).Length(), 0u);
    EXPECT_EQ(Flatten(ReadPlainText("\x80\xE9", style, nullptr)), u"\u20AC\u00E9|");
}

// Text inside the font table, the colour table, \info and \* groups must not reach the paragraphs;
// \line, \tab and \page come out as \v, \t and \f.
TEST(RichText, TextFormatsAndTables) {
    const TextDocument document = ReadRichText(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "{\\info{\\title Not text}}{\\*\\generator Nobody;}"
        "Plain {\\b bold} {\\i\\ul both}\\par"
        "\\f1\\fs40\\cf1 Red\\cf2  blue\\line next\\tab tab\\par "
        "caf\\'e9 \\u8364?\\uc2\\u8364 ab end\\page after\\par}",
        nullptr);
    EXPECT_EQ(Flatten(document), u"Plain bold both|Red blue\vnext\ttab|caf\u00E9 \u20AC\u20AC end\fafter|");
    const auto& first = document.paragraphs[0].runs;
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(document.styles[first[0].style].face, "Arial");
    // With no \fs the size is 24 half points, and with no \f the face is the one \deff0 names.
    EXPECT_EQ(document.styles[first[0].style].half_points, 24);
    EXPECT_TRUE(document.styles[first[1].style].bold);
    EXPECT_FALSE(document.styles[first[2].style].bold);
    EXPECT_TRUE(document.styles[first[3].style].italic);
    EXPECT_TRUE(document.styles[first[3].style].underline);
    const auto& second = document.paragraphs[1].runs;
    EXPECT_EQ(document.styles[second[0].style].face, "Times New Roman");
    EXPECT_EQ(document.styles[second[0].style].half_points, 40);
    // The colour table begins with an empty entry, so \cf1 is the red one and \cf2 the blue; red
    // lands in the low byte, giving 0x0000FF for "Red".
    EXPECT_EQ(document.styles[second[0].style].color, 0x0000FFu);
    EXPECT_EQ(document.styles[second[1].style].color, 0xFF0000u);
}

// Each damaged input need only finish reading, with a length of at most its byte count plus one.
TEST(RichText, DamagedDocumentsStillEnd) {
    for (const char* text : {"{\\rtf1 unclosed {\\b group", "}}}}{\\rtf1 a}", "{\\rtf1 \\'", "{\\rtf1 \\bin999999 x}",
                             "{\\rtf1 \\u-4064?}", "\\", "{\\*", "{\\rtf1 \\fs-5 \\fs999999999999 x}"}) {
        SCOPED_TRACE(text);
        const TextDocument document = ReadRichText(text, nullptr);
        EXPECT_LE(document.Length(), std::string_view(text).size() + 1);
    }
    // Paragraph marks without any text leave a document without styles.
    const TextDocument marks_only = ReadRichText("{\\rtf\\par\\f{\\", nullptr);
    EXPECT_TRUE(marks_only.styles.empty());
    EXPECT_GT(marks_only.Length(), 0u);
    std::string deep(100000, '{');
    // Under 100000 unclosed groups the x is not kept, which leaves an empty document.
    EXPECT_EQ(ReadRichText(deep + "x", nullptr).Length(), 0u);
}

// Every character is 10 units wide; lines are 20 high (ascent 16, descent 4),
// 40 for styles of 30 points and more.
class FixedMeasurer : public TextMeasurer {
public:
    // A style of 60 half points or more gets ascent 32 and descent 8, a 40-unit line; any other
    // style gets 16 and 4, a 20-unit line.
    FontMetrics Metrics(const TextStyle& style) override {
        ++metrics_calls;
        return style.half_points >= 60 ? FontMetrics{32, 8} : FontMetrics{16, 4};
    }
    // Width depends only on the count of code units, at 10 each, whatever the style.
    std::int32_t Width(const TextStyle&, std::u16string_view text) override {
        ++width_calls;
        return static_cast<std::int32_t>(text.size()) * 10;
    }
    std::size_t metrics_calls = 0, width_calls = 0;
};

// NextPage refills the one reused page and returns false at the end; past 10000 pages the loop
// stops, so a paginator that never ends fails the count checks instead of hanging.
std::vector<TextPage> AllPages(const TextDocument& document, LayoutFrame frame) {
    FixedMeasurer measurer;
    TextPaginator paginator(document, measurer, frame);
    std::vector<TextPage> pages;
    TextPage page;
    while (paginator.NextPage(page)) {
        pages.push_back(page);
        if (pages.size() > 10000) break;
    }
    return pages;
}

TEST(Pagination, LinesBreakAtSpacesAndPagesFillDownwards) {
    // 100 wide: ten characters a line; 60 high: three lines a page.
    const LayoutFrame frame{5, 7, 105, 67, 40};
    const TextDocument document = ReadPlainText("aaa bbb ccc ddd\nshort\n\nxxxxxxxxxxxxxxxxxxxxxxxx", {}, nullptr);
    const auto pages = AllPages(document, frame);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(pages[0].pieces.size(), 3u);
    // "aaa bbb " is 80 wide and adding "ccc" would reach 110, so the line breaks after the space,
    // which stays at the line's end.
    EXPECT_EQ(pages[0].pieces[0].text, U("aaa bbb "));
    EXPECT_EQ(pages[0].pieces[0].x, 5);
    EXPECT_EQ(pages[0].pieces[0].baseline, 7 + 16);
    EXPECT_EQ(pages[0].pieces[1].text, U("ccc ddd"));
    EXPECT_EQ(pages[0].pieces[1].baseline, 7 + 20 + 16);
    EXPECT_EQ(pages[0].pieces[2].text, U("short"));
    // The empty paragraph takes a line; the long word is cut where lines are full.
    EXPECT_EQ(pages[1].lines, 3u);
    // Page two's first line is the empty paragraph, which draws no piece, so the first piece sits
    // on line two at 7 + 20 + 16; the 24 x's split into 10, 10 and 4.
    EXPECT_EQ(pages[1].pieces[0].text, U("xxxxxxxxxx"));
    EXPECT_EQ(pages[1].pieces[0].baseline, 7 + 20 + 16);
    EXPECT_EQ(pages[2].pieces[0].text, U("xxxx"));
}

TEST(Pagination, TabsAndBreaks) {
    // Tabs stop every 40 units here: a ends at 10 and b starts at 40; b ends at 50 and c starts at
    // 80.
    const LayoutFrame frame{0, 0, 100, 1000, 40};
    TextDocument document;
    const std::size_t style = document.StyleIndex({});
    document.Append(style, u"a\tb\tc\vd\fe");
    const auto pages = AllPages(document, frame);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].pieces.size(), 4u);
    EXPECT_EQ(pages[0].pieces[1].x, 40);
    EXPECT_EQ(pages[0].pieces[2].x, 80);
    EXPECT_EQ(pages[0].pieces[3].text, U("d"));
    EXPECT_EQ(pages[0].lines, 2u);
    EXPECT_EQ(pages[1].pieces[0].text, U("e"));
}

TEST(Pagination, AlwaysMakesProgress) {
    TextDocument document;
    // 80 half points makes 40-unit lines, taller than the 10-unit frames, yet every page must
    // still take one line.
    const std::size_t big = document.StyleIndex({.half_points = 80});
    document.Append(big, u"tall line");
    document.EndParagraph();
    document.Append(big, u"another");
    // Lines taller than the page, and a frame narrower than one character.
    for (const LayoutFrame frame : {LayoutFrame{0, 0, 100, 10, 40}, LayoutFrame{0, 0, 3, 10, 0}, LayoutFrame{0, 0, 0, 0, 0}}) {
        const auto pages = AllPages(document, frame);
        // "tall line" has 9 characters and "another" has 7, so one character a line in the narrow
        // and empty frames gives 16 pages at most.
        EXPECT_GE(pages.size(), 2u);
        EXPECT_LE(pages.size(), 16u);  // at worst a line per character
        for (const TextPage& page : pages) EXPECT_EQ(page.lines, 1u);
    }
}

TEST(Pagination, OnlyThePagesAskedForAreMeasured) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "word word word\n";
    const TextDocument document = ReadPlainText(text, {}, nullptr);
    FixedMeasurer measurer;
    TextPaginator paginator(document, measurer, LayoutFrame{0, 0, 1000, 1000, 40});
    TextPage page;
    ASSERT_TRUE(paginator.NextPage(page));
    // 1000 high over 20-unit lines gives 50 lines; fewer than 500 width calls shows the thousands
    // of later paragraphs were not measured for this page.
    EXPECT_EQ(page.lines, 50u);
    EXPECT_LT(measurer.width_calls, 500u);
    EXPECT_FALSE(paginator.AtEnd());
}

TEST(Pagination, ParagraphsWithoutStylesTakeTheDefaultHeight) {
    const TextDocument document = ReadRichText("{\\rtf\\par\\f{\\", nullptr);
    const auto pages = AllPages(document, LayoutFrame{0, 0, 100, 100, 40});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lines, 1u);
}

TEST(Pagination, TwipsToDeviceUnits) {
    // Rounded to nearest at 1440 twips an inch: 1417 × 96 / 1440 is 94.46, giving 94, and 11906
    // gives 793.73, giving 794.
    EXPECT_EQ(TwipsToDevice(1417, 96), 94);
    EXPECT_EQ(TwipsToDevice(1440, 600), 600);
    EXPECT_EQ(TwipsToDevice(11906, 96), 794);
}

}  // namespace
}  // namespace tessik::testing
