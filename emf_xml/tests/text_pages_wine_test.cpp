// Text pages recorded under Wine: the UTF-16 texts of page 1's text records
// for every rich-text document of the corpus, and what documents with a
// table, lists, pictures, footnotes, endnotes, borders, columns and
// right-to-left text record.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emf_xml/tests/rich_text_corpus.h"
#include "emf_xml/win/text_pages.h"

namespace tessik::testing {
namespace {

struct RecordedText {
    std::int32_t x = 0, y = 0;
    std::u16string text;
    std::uint32_t options = 0;
};

struct RecordedPage {
    std::vector<RecordedText> texts;
    std::size_t rectangles = 0, bitmaps = 0;
};

template <typename T>
T At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The records of an enhanced metafile that the tests look at.
RecordedPage ReadPage(const std::vector<std::uint8_t>& metafile) {
    RecordedPage page;
    std::size_t offset = 0;
    while (offset + 8 <= metafile.size()) {
        const auto type = At<std::uint32_t>(metafile, offset);
        const auto size = At<std::uint32_t>(metafile, offset + 4);
        if (size < 8 || size > metafile.size() - offset) break;
        if (type == EMR_EXTTEXTOUTW) {
            // EMREXTTEXTOUTW: bounds, mode, scales, then the EMRTEXT with its reference point.
            RecordedText text;
            text.x = At<std::int32_t>(metafile, offset + 36);
            text.y = At<std::int32_t>(metafile, offset + 40);
            const auto count = At<std::uint32_t>(metafile, offset + 44);
            const auto at = At<std::uint32_t>(metafile, offset + 48);
            text.options = At<std::uint32_t>(metafile, offset + 52);
            if (at <= size && count <= (size - at) / 2)
                for (std::uint32_t i = 0; i < count; ++i) text.text += At<char16_t>(metafile, offset + at + 2 * i);
            page.texts.push_back(std::move(text));
        } else if (type == EMR_RECTANGLE) {
            ++page.rectangles;
        } else if (type == EMR_STRETCHDIBITS) {
            ++page.bitmaps;
        }
        offset += size;
    }
    return page;
}

// The texts of one baseline joined, line after line.
std::vector<std::u16string> Lines(const RecordedPage& page) {
    std::vector<std::u16string> lines;
    std::int32_t y = INT32_MIN;
    for (const RecordedText& text : page.texts) {
        if (text.y != y) lines.emplace_back();
        y = text.y;
        lines.back() += text.text;
    }
    return lines;
}

RecordedPage FirstPage(const std::string& path, bool rich) {
    const std::unique_ptr<TextPageSource> source = TextPageSource::Open(path, rich);
    if (!source) return {};
    const std::optional<std::vector<std::uint8_t>> page = source->NextPage();
    return page ? ReadPage(*page) : RecordedPage{};
}

TEST(TextPagesUnderWine, CorpusRichTextRecordsEveryLineOfPageOne) {
    for (const CorpusPage& expected : RichTextCorpusPages()) {
        SCOPED_TRACE(expected.file);
        const RecordedPage page = FirstPage(std::string("Z:") + COMPANIONS_CORPUS + "/rtf/" + expected.file, true);
        ASSERT_FALSE(page.texts.empty());
        EXPECT_EQ(CompareCorpusPage(expected, Lines(page)), "");
    }
}

TEST(TextPagesUnderWine, TablesListsAndPicturesAreDrawn) {
    const RecordedPage page = FirstPage(std::string("Z:") + TESSIK_TEXT_SEEDS + "/table-list-picture.rtf", true);
    const std::vector<std::u16string> lines = Lines(page);
    const auto line_of = [&](std::u16string_view start) -> const std::u16string* {
        for (const std::u16string& line : lines)
            if (line.rfind(start, 0) == 0) return &line;
        return nullptr;
    };
    // The cells of a row share a baseline; list numbers come from the list table.
    ASSERT_NE(line_of(u"NameRoleNotes"), nullptr);
    ASSERT_NE(line_of(u"AdaEngineerText in this cell"), nullptr);
    ASSERT_NE(line_of(u"1.First numbered item"), nullptr);
    ASSERT_NE(line_of(u"a)A sub-item"), nullptr);
    ASSERT_NE(line_of(u"2.Second numbered item"), nullptr);
    ASSERT_NE(line_of(u"\u2022A bullet"), nullptr);
    ASSERT_NE(line_of(u"\u2022A bullet written out"), nullptr);
    // Greek by the font's character set, Chinese by \u.
    bool greek = false, chinese = false;
    for (const RecordedText& text : page.texts) {
        greek = greek || text.text.find(u"\u0391\u03B8\u03B2\u03BB\u03AF\u03BF") != std::u16string::npos;
        chinese = chinese || text.text.find(u"\u4E2D\u6587") != std::u16string::npos;
    }
    EXPECT_TRUE(greek);
    EXPECT_TRUE(chinese);
    // Cell shading and borders, the highlight; the PNG and the bitmap (the damaged picture leaves its box empty).
    EXPECT_GE(page.rectangles, 3u + 12u + 1u);
    EXPECT_EQ(page.bitmaps, 2u);
    EXPECT_NE(line_of(u"1 shown,  not."), nullptr);
}

TEST(TextPagesUnderWine, FootnotesAtThePageFootWithTheirNumbers) {
    const RecordedPage page = FirstPage(std::string("Z:") + TESSIK_TEXT_SEEDS + "/footnotes.rtf", true);
    const auto find = [&](std::u16string_view text, std::size_t from = 0) -> const RecordedText* {
        for (std::size_t i = from; i < page.texts.size(); ++i)
            if (page.texts[i].text == text) return &page.texts[i];
        return nullptr;
    };
    const RecordedText* body = find(u"Body text with a note");
    const RecordedText* last = find(u"Last line.");
    const RecordedText* first_note = find(u" First footnote.");
    const RecordedText* second_note = find(u" Second footnote.");
    ASSERT_TRUE(body && last && first_note && second_note);
    // The marks stand raised after their words, and again before their footnotes.
    const RecordedText* mark = find(u"1");
    ASSERT_NE(mark, nullptr);
    EXPECT_LT(mark->y, body->y);
    EXPECT_GT(mark->x, body->x);
    ASSERT_NE(find(u"2"), nullptr);
    const RecordedText* note_mark = find(u"1", static_cast<std::size_t>(mark - page.texts.data()) + 1);
    ASSERT_NE(note_mark, nullptr);
    EXPECT_LT(note_mark->x, first_note->x);
    // The footnotes are at the foot of the A4 page (1123 units high), far below the body, in order.
    EXPECT_GT(first_note->y, 900);
    EXPECT_GT(second_note->y, first_note->y);
    EXPECT_LT(second_note->y, 1123 - 90);
    EXPECT_GE(page.rectangles, 1u);  // the separator
}

TEST(TextPagesUnderWine, CellAlignmentBordersNotesAndRightToLeftAreRecorded) {
    const RecordedPage page = FirstPage(std::string("Z:") + TESSIK_TEXT_SEEDS + "/layout-features.rtf", true);
    const auto find = [&](std::u16string_view start) -> const RecordedText* {
        for (const RecordedText& text : page.texts)
            if (text.text.rfind(start, 0) == 0) return &text;
        return nullptr;
    };
    const RecordedText* top = find(u"Top cell:");
    const RecordedText* centred = find(u"Centred cell");
    const RecordedText* bottom = find(u"Bottom cell");
    const RecordedText* endnote_line = find(u"Text with an endnote");
    const RecordedText* first_endnote = find(u" The first endnote.");
    const RecordedText* cell_note = find(u" A footnote referenced inside a table cell.");
    ASSERT_TRUE(top && centred && bottom && endnote_line && first_endnote && cell_note);
    // The row's cells at its top, middle and foot.
    EXPECT_LT(top->y, centred->y);
    EXPECT_LT(centred->y, bottom->y);
    // Endnotes follow the text; the footnote of the cell stands at the page's foot.
    EXPECT_GT(first_endnote->y, endnote_line->y);
    EXPECT_GT(cell_note->y, 900);
    ASSERT_NE(find(u"ii"), nullptr);
    // Twelve cell borders and one shading, a box of four lines and a line under
    // a paragraph, the separators of the footnotes and the endnotes.
    EXPECT_EQ(page.rectangles, 12u + 1u + 4u + 1u + 2u);
    // Right-to-left text recorded in the order it is seen, numbers left to right within.
    const std::u16string shown = u"\u05E8\u05E4\u05E1 2024 \u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9";
    const RecordedText* hebrew = find(shown);
    ASSERT_NE(hebrew, nullptr);
    EXPECT_GT(hebrew->x, 300);  // at the right
    // Drawn as it stands: the system would order it again.
    EXPECT_EQ(hebrew->options & ETO_IGNORELANGUAGE, static_cast<std::uint32_t>(ETO_IGNORELANGUAGE));
    EXPECT_EQ(top->options & ETO_IGNORELANGUAGE, 0u);
    EXPECT_NE(find(u"Latin text with the Hebrew word "), nullptr);
    EXPECT_NE(find(u"\u05E8\u05E4\u05E1"), nullptr);
}

TEST(TextPagesUnderWine, ColumnsFillTheLeftThenTheRight) {
    const RecordedPage page = FirstPage(std::string("Z:") + TESSIK_TEXT_SEEDS + "/columns.rtf", true);
    ASSERT_FALSE(page.texts.empty());
    // Half the A4 page's 794 units: the left column's texts end before it, the right one's start after it.
    std::int32_t left_top = INT32_MAX, right_top = INT32_MAX, left_bottom = 0;
    for (const RecordedText& text : page.texts) {
        (text.x < 397 ? left_top : right_top) = std::min(text.x < 397 ? left_top : right_top, text.y);
        if (text.x < 397) left_bottom = std::max(left_bottom, text.y);
    }
    EXPECT_EQ(left_top, right_top);
    EXPECT_GT(left_bottom, 900);
    EXPECT_GE(page.rectangles, 1u);  // the line between
}

TEST(TextPagesUnderWine, PlainTextKeepsItsLines) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    const std::string path = std::string(temp) + "tessik-plain-lines.txt";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char text[] = "first line\r\n\tindented {\\b not rich}\r\n\xE9t\xE9\r\n";
    DWORD written = 0;
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
    const RecordedPage page = FirstPage(path, false);
    DeleteFileA(path.c_str());
    const std::vector<std::u16string> lines = Lines(page);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"first line");
    EXPECT_EQ(lines[1], u"indented {\\b not rich}");
    EXPECT_EQ(lines[2], u"\u00E9t\u00E9");
}

}  // namespace
}  // namespace tessik::testing
