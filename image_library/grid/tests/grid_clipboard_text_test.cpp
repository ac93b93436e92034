/*
 * Tests three text helpers. BuildClipboardText writes a CellRange as tab-separated fields with
 * "\r\n" between rows, reading cells through a ClipboardSource of callbacks. ParseClipboardText
 * splits a sized byte block into lines of fields. PlacePastedText writes those fields from a start
 * cell through a PasteTarget of callbacks and returns the range it reached. FakeGrid supplies both
 * sets of callbacks from plain maps and sets, and the round-trip test chains all three.
 */
#include "image_library/grid/core/grid_clipboard_text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace zandor::grid;

namespace {

// A small stored grid: texts, selected cells, read-only cells, hidden rows and columns.
struct FakeGrid {
    // rows and columns bound only pasting. Source does not read them, so copying is limited only
    // by the range it is given.
    int rows, columns;
    std::map<std::pair<int, int>, std::string> text;
    std::set<std::pair<int, int>> selected, read_only;
    std::set<int> hidden_rows, hidden_columns;

    // An unselected cell gives null, which copies as an empty field. A selected cell without
    // stored text gives "". The lambdas capture this, so the returned source must not outlive the
    // FakeGrid.
    ClipboardSource Source() const {
        return {[this](int r) { return !hidden_rows.count(r); }, [this](int c) { return !hidden_columns.count(c); },
                [this](int r, int c) -> const char* {
                    if (!selected.count({r, c})) return nullptr;
                    auto it = text.find({r, c});
                    return it == text.end() ? "" : it->second.c_str();
                }};
    }
    // A cell is writable unless it is listed in read_only. Hidden rows and columns are reported as
    // not visible.
    PasteTarget Target() const {
        return {rows, columns, [this](int r) { return !hidden_rows.count(r); },
                [this](int c) { return !hidden_columns.count(c); },
                [this](int r, int c) { return !read_only.count({r, c}); }};
    }
    // Each written field goes straight into text, so tests compare that map with the expected
    // cells.
    CellRange Paste(const std::string& clip, CellId at) {
        return PlacePastedText(ParseClipboardText(clip.data(), clip.size()), at, Target(),
                               [this](int r, int c, const std::string& t) { text[{r, c}] = t; });
    }
    // Both bounds are inclusive: {0, 0, 2, 2} selects 9 cells.
    void SelectAll(const CellRange& b) {
        for (int r = b.min_row; r <= b.max_row; ++r)
            for (int c = b.min_column; c <= b.max_column; ++c) selected.insert({r, c});
    }
};

// The size is passed explicitly, so a zero byte inside the string still reaches the parser.
ClipboardLines Parse(const std::string& s) { return ParseClipboardText(s.data(), s.size()); }

}  // namespace

TEST(ClipboardText, CopyWritesSelectedCellsTabSeparatedWithLineBreaksBetweenRows) {
    FakeGrid grid{4, 4};
    const char* texts[2][3] = {{"a", "b", "c"}, {"d", "e", "f"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) grid.text[{r + 1, c + 1}] = texts[r][c];
    // The range covers rows 1 to 2 and columns 1 to 3, matching the 2 × 3 texts stored above.
    const CellRange block{1, 1, 2, 3};
    grid.SelectAll(block);
    EXPECT_EQ(BuildClipboardText(block, grid.Source()), "a\tb\tc\r\nd\te\tf");

    grid.selected.erase({2, 2});  // an unselected cell inside the range: an empty field
    EXPECT_EQ(BuildClipboardText(block, grid.Source()), "a\tb\tc\r\nd\t\tf");

    grid.hidden_columns.insert(2);  // hidden rows and columns are not copied at all
    grid.hidden_rows.insert(1);
    // Dropping row 1 and column 2 leaves row 2, columns 1 and 3.
    EXPECT_EQ(BuildClipboardText(block, grid.Source()), "d\tf");
    // A default-constructed range copies to an empty string.
    EXPECT_EQ(BuildClipboardText(CellRange{}, grid.Source()), "");
}

TEST(ClipboardText, ParsingSplitsLinesAndFieldsTheWaySpreadsheetsWriteThem) {
    using L = ClipboardLines;
    struct Case {
        std::string text;
        L lines;
    } cases[] = {
        {"1,2\n3\t4", L{{"1", "2"}, {"3", "4"}}},
        {"a\tb\r\nc\td\r\n", L{{"a", "b"}, {"c", "d"}}},  // the final line break ends the text, no empty row
        {"a\n\n", L{{"a"}, {""}}},                        // only one final empty line is dropped
        {"  x ,\ty \r\n", L{{"x", "", "y"}}},             // trimmed; "," then "\t" makes an empty field
        {"a\t", L{{"a", ""}}},
        {"", L{{""}}},
        {"\n", L{{""}}},
        {std::string("ab\0cd", 5), L{{"ab"}}},  // a zero byte ends the text
    };
    // Streaming the input text makes a failing case identify itself.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.lines) << c.text;
}

TEST(ClipboardText, ParsingStopsAtTheEndOfTheBlockWithoutAZeroByte) {
    // Exactly sized heap block, no terminator: the sanitizer sees any read past it.
    const std::string text = "1\t2\r\n3\t4";
    // The vector holds exactly the 8 characters, with nothing after them.
    std::vector<char> block(text.begin(), text.end());
    EXPECT_EQ(ParseClipboardText(block.data(), block.size()), (ClipboardLines{{"1", "2"}, {"3", "4"}}));
    // A null block with a nonzero size yields no lines at all, unlike empty text, which yields one
    // empty line.
    EXPECT_TRUE(ParseClipboardText(nullptr, 10).empty());
}

// The grid has rows 0 to 3 and columns 0 to 2. For example, "1,2,3\n4\n5" at (2, 1) drops "3" past
// column 2 and "5" past row 3. A read-only cell uses up its field ("2" is lost), while a hidden
// column is skipped without using one. The reached range includes skipped cells.
TEST(ClipboardText, PastingFillsVisibleCellsFromTheTargetAndDropsWhatFallsOutside) {
    struct Case {
        const char* name;
        std::string clip;
        CellId at;
        std::set<std::pair<int, int>> read_only;
        std::set<int> hidden_columns;
        std::map<std::pair<int, int>, std::string> expected;
        CellRange reached;
    } cases[] = {
        {"comma and tab", "1,2\n3\t4", {1, 1}, {}, {}, {{{1, 1}, "1"}, {{1, 2}, "2"}, {{2, 1}, "3"}, {{2, 2}, "4"}}, {1, 1, 2, 2}},
        {"beyond the last column and row", "1,2,3\n4\n5", {2, 1}, {}, {}, {{{2, 1}, "1"}, {{2, 2}, "2"}, {{3, 1}, "4"}}, {2, 1, 3, 2}},
        {"read-only cell skipped, next field to the next cell", "1,2,3", {0, 0}, {{0, 1}}, {}, {{{0, 0}, "1"}, {{0, 2}, "3"}}, {0, 0, 0, 2}},
        {"hidden column skipped", "1,2", {0, 0}, {}, {1}, {{{0, 0}, "1"}, {{0, 2}, "2"}}, {0, 0, 0, 2}},
        {"final line break adds no row", "x\r\n", {3, 2}, {}, {}, {{{3, 2}, "x"}}, {3, 2, 3, 2}},
    };
    for (const Case& c : cases) {
        // Each case starts from its own empty grid, so no text carries over between cases.
        FakeGrid grid{4, 3};
        grid.read_only = c.read_only;
        grid.hidden_columns = c.hidden_columns;
        EXPECT_EQ(grid.Paste(c.clip, c.at), c.reached) << c.name;
        EXPECT_EQ(grid.text, c.expected) << c.name;
    }
}

// Copying a fully selected 3 × 3 grid and pasting at (0, 0) into an empty one reproduces every
// cell and reaches the whole block.
TEST(ClipboardText, CopiedTextPastesBackToTheSameCells) {
    FakeGrid from{3, 3}, to{3, 3};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) from.text[{r, c}] = "r" + std::to_string(r) + "c" + std::to_string(c);
    from.SelectAll({0, 0, 2, 2});
    const std::string text = BuildClipboardText({0, 0, 2, 2}, from.Source());
    EXPECT_EQ(to.Paste(text, {0, 0}), (CellRange{0, 0, 2, 2}));
    EXPECT_EQ(to.text, from.text);
}
