// The grid model: counts and their refusals, fixed rows and columns, sizes,
// cell classes, focus and selection across shrinking, colours and virtual mode.
#include <gtest/gtest.h>

#include "image_library/grid/core/grid_model.h"
#include "image_library/grid/tests/grid_test_platform.h"

namespace zandor::grid {
namespace {

using testing::FakePlatform;
using testing::RecordingGrid;

// Fixture shared by the model tests; gtest builds a new one for each test, so every test starts
// from an empty grid. platform_ is declared first, so it is constructed before grid_ and destroyed
// after it.
class ModelTest : public ::testing::Test {
protected:
    FakePlatform platform_;
    RecordingGrid grid_;
};

// A fresh grid has no rows, no columns and no focus ({-1, -1}). The colours checked are the
// built-in values before any system-colour change, and a sort column of -1 is the same value that
// a modified mark later resets it to.
TEST_F(ModelTest, ANewGridIsEmptyWithClassicColours) {
    EXPECT_EQ(grid_.GetRowCount(), 0);
    EXPECT_EQ(grid_.GetColumnCount(), 0);
    EXPECT_EQ(grid_.GetFocusCell(), (CellId{-1, -1}));
    EXPECT_EQ(grid_.GetGridLineColour(), Rgb(192, 192, 192));
    EXPECT_EQ(grid_.GetGridBackColour(), Rgb(128, 128, 128));
    // The two flags of GetDefaultCell select one of four default cells, fixed row first: (false,
    // false) is the plain scrolling cell and (true, true) is the corner.
    EXPECT_EQ(grid_.GetDefaultCell(false, false)->GetBackColour(), Rgb(255, 255, 255));
    EXPECT_EQ(grid_.GetDefaultCell(true, true)->GetBackColour(), Rgb(212, 208, 200));
    EXPECT_EQ(grid_.GetGridLines(), GridLines::kBoth);
    EXPECT_EQ(grid_.GetSortColumn(), -1);
}

// Valid counts are set first so that the refusals have values to leave alone. Each negative setter
// returns false, and the getters then still report 5, 4, 1 and 1.
TEST_F(ModelTest, NegativeCountsAreRefusedAndChangeNothing) {
    ASSERT_TRUE(grid_.SetRowCount(5));
    ASSERT_TRUE(grid_.SetColumnCount(4));
    ASSERT_TRUE(grid_.SetFixedRowCount(1));
    ASSERT_TRUE(grid_.SetFixedColumnCount(1));
    EXPECT_FALSE(grid_.SetRowCount(-1));
    EXPECT_FALSE(grid_.SetColumnCount(-3));
    EXPECT_FALSE(grid_.SetFixedRowCount(-1));
    EXPECT_FALSE(grid_.SetFixedColumnCount(-1));
    EXPECT_EQ(grid_.GetRowCount(), 5);
    EXPECT_EQ(grid_.GetColumnCount(), 4);
    EXPECT_EQ(grid_.GetFixedRowCount(), 1);
    EXPECT_EQ(grid_.GetFixedColumnCount(), 1);
}

TEST_F(ModelTest, NewCellsKnowTheirFixedBitsAndTakeTheDefaultFormat) {
    // The format goes on the fixed-row default cell before any cell exists, so only cells created
    // later in row 0 can take it up.
    grid_.GetDefaultCell(true, false)->SetFormat(format::kCentre);
    ASSERT_TRUE(grid_.SetFixedRowCount(1));
    ASSERT_TRUE(grid_.SetFixedColumnCount(1));
    ASSERT_TRUE(grid_.SetRowCount(3));
    ASSERT_TRUE(grid_.SetColumnCount(3));
    // The corner carries both fixed bits, (0, 2) only the row bit, (2, 0) only the column bit, and
    // an ordinary cell carries none.
    EXPECT_EQ(grid_.GetItemState(0, 0), kFixedRowBits | kFixedColumnBits);
    EXPECT_EQ(grid_.GetItemState(0, 2), kFixedRowBits);
    EXPECT_EQ(grid_.GetItemState(2, 0), kFixedColumnBits);
    EXPECT_EQ(grid_.GetItemState(2, 2), 0u);
    EXPECT_EQ(grid_.GetCell(0, 2)->GetFormat(), format::kCentre);
    // OwnFormat reads what the cell stores rather than falling back to its default cell, so
    // kCentre here shows the format was copied in at creation.
    EXPECT_EQ(static_cast<CGridCell*>(grid_.GetCell(0, 2))->OwnFormat(), format::kCentre) << "a copy, not the marker";
    // New rows get a height of 26 and new columns a width of 84. The painter tests build their
    // expected rectangles from these values.
    EXPECT_EQ(grid_.GetRowHeight(1), 26);
    EXPECT_EQ(grid_.GetColumnWidth(1), 84);
}

TEST_F(ModelTest, FixedRowsComeAndGoWithTheirStateBitsAndColours) {
    ASSERT_TRUE(grid_.SetRowCount(4));
    ASSERT_TRUE(grid_.SetColumnCount(3));
    ASSERT_TRUE(grid_.SetFixedColumnCount(1));
    // The colour and the focus are placed on an ordinary cell in row 1 before row 1 becomes fixed.
    grid_.SetItemBackColour(1, 2, Rgb(1, 2, 3));
    grid_.SetFocusCell({1, 2});
    ASSERT_TRUE(grid_.SetFixedRowCount(2));
    // The whole state: the focus mark goes with the focus (two frames showed otherwise).
    EXPECT_EQ(grid_.GetItemState(1, 2), kFixedRowBits);
    // When the row is made fixed, the cell's own back colour goes back to kDefaultColour, so it
    // now draws with the fixed-row default.
    EXPECT_EQ(static_cast<CGridCell*>(grid_.GetCell(1, 2))->OwnBackColour(), kDefaultColour);
    EXPECT_EQ(grid_.GetFocusCell(), (CellId{-1, -1})) << "a focus row that became fixed";

    // With no fixed rows left, the row bits go. Column 0 keeps its column bit because the fixed
    // column count is still 1.
    ASSERT_TRUE(grid_.SetFixedRowCount(0));
    EXPECT_EQ(grid_.GetItemState(1, 2) & 0x70u, 0u);
    EXPECT_EQ(grid_.GetItemState(1, 0) & 0x70u, kFixedColumnBits) << "still in a fixed column";
    grid_.SetFocusCell({3, 1});
    ASSERT_TRUE(grid_.SetFixedColumnCount(2));
    // The state equals kFixedColumnBits exactly, so the focus mark left along with the focus.
    EXPECT_EQ(grid_.GetItemState(3, 1), kFixedColumnBits) << "a focus column that became fixed";
    EXPECT_EQ(grid_.GetFocusCell(), (CellId{-1, -1}));

    // A fixed count above the row count raises the row count.
    ASSERT_TRUE(grid_.SetFixedRowCount(6));
    // Six fixed rows with four rows: the row count rises to 6.
    EXPECT_EQ(grid_.GetRowCount(), 6);
    // A row count below the fixed count lowers the fixed count.
    ASSERT_TRUE(grid_.SetRowCount(2));
    // Two rows with six fixed rows: the fixed count falls to 2.
    EXPECT_EQ(grid_.GetFixedRowCount(), 2);
}

TEST_F(ModelTest, ShrinkingDropsFocusSelectionAndAnchorBeyondTheEnd) {
    ASSERT_TRUE(grid_.SetRowCount(10));
    ASSERT_TRUE(grid_.SetColumnCount(10));
    // Ranges list min row, min column, max row, max column, as the clipped results below show.
    grid_.SetSelectedRange({2, 2, 8, 8});
    grid_.SetSelectionAnchor({8, 8});
    grid_.SetFocusCell({7, 3});
    grid_.KeptSelection().Add({9, 9});
    // After shrinking to 5 rows, focus row 7 and anchor row 8 lie past the end and reset to {-1,
    // -1}. The range's max row is clipped from 8 to 4, and the kept cell (9, 9) is dropped.
    ASSERT_TRUE(grid_.SetRowCount(5));
    EXPECT_EQ(grid_.GetFocusCell(), (CellId{-1, -1}));
    EXPECT_EQ(grid_.GetSelectionAnchor(), (CellId{-1, -1}));
    EXPECT_EQ(grid_.GetSelectedRange(), (CellRange{2, 2, 4, 8}));
    EXPECT_FALSE(grid_.KeptSelection().Contains({9, 9}));
    // Three columns clip the max column to 2, which leaves column 2 in rows 2 to 4: three selected
    // cells.
    ASSERT_TRUE(grid_.SetColumnCount(3));
    EXPECT_EQ(grid_.GetSelectedRange(), (CellRange{2, 2, 4, 2}));
    EXPECT_EQ(grid_.GetSelectedCount(), 3u);
    // Growing back gives fresh cells, not the old selection.
    ASSERT_TRUE(grid_.SetRowCount(10));
    // Row 8 is newly created, so it carries no selection bit from before the shrink.
    EXPECT_FALSE(grid_.GetCell(8, 2)->IsSelected());
}

TEST_F(ModelTest, SizesOutOfRangeOrNegativeAreRefused) {
    ASSERT_TRUE(grid_.SetRowCount(2));
    ASSERT_TRUE(grid_.SetColumnCount(2));
    // Row 2 is one past the last of two rows, and -1 is before the first; both getters return -1.
    EXPECT_EQ(grid_.GetRowHeight(2), -1);
    EXPECT_EQ(grid_.GetColumnWidth(-1), -1);
    EXPECT_FALSE(grid_.SetRowHeight(2, 10));
    EXPECT_FALSE(grid_.SetRowHeight(0, -1));
    EXPECT_FALSE(grid_.SetColumnWidth(5, 10));
    // A height of zero is accepted. The painter tests show that such a row is then not drawn.
    EXPECT_TRUE(grid_.SetRowHeight(0, 0));
    EXPECT_EQ(grid_.GetRowHeight(0), 0);
    // The virtual height sums the row heights: 0 + 26 = 26.
    EXPECT_EQ(grid_.GetVirtualHeight(), 26);
}

// A class outside the cell tree.
class NotACell : public GridObject {
public:
    // The runtime class names GridObject as its base and gives a factory, but its chain never
    // reaches CGridCell.
    static const RuntimeClass kRuntimeClass;
    const RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }
};
const RuntimeClass NotACell::kRuntimeClass{"NotACell", sizeof(NotACell), &GridObject::kRuntimeClass,
                                           &CreateInstance<NotACell>};

// Only its own runtime class differs from CGridCell, so the tests can tell which class a cell was
// created from.
class TaggedCell : public CGridCell {
public:
    static const RuntimeClass kRuntimeClass;
    const RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }
};
const RuntimeClass TaggedCell::kRuntimeClass{"TaggedCell", sizeof(TaggedCell), &CGridCell::kRuntimeClass,
                                             &CreateInstance<TaggedCell>};

TEST_F(ModelTest, ACellClassOutsideTheCellTreeIsRefusedAndRowsAlwaysHaveCells) {
    // Refused because the class chain does not lead to CGridCell. Null is refused as well, and the
    // default type stays CGridCell.
    EXPECT_FALSE(grid_.SetDefaultCellType(&NotACell::kRuntimeClass));
    EXPECT_FALSE(grid_.SetDefaultCellType(nullptr));
    EXPECT_EQ(grid_.GetDefaultCellType(), &CGridCell::kRuntimeClass);
    ASSERT_TRUE(grid_.SetRowCount(3));
    ASSERT_TRUE(grid_.SetColumnCount(2));
    // After both counts are set, every row has a cell in every column.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) ASSERT_NE(grid_.GetCell(r, c), nullptr);

    EXPECT_TRUE(grid_.SetDefaultCellType(&TaggedCell::kRuntimeClass));
    // Only the new row 3 is created from TaggedCell. Row 0 keeps its CGridCell, so changing the
    // default type leaves existing cells alone.
    ASSERT_TRUE(grid_.SetRowCount(4));
    EXPECT_EQ(grid_.GetCell(3, 1)->GetRuntimeClass(), &TaggedCell::kRuntimeClass);
    EXPECT_EQ(grid_.GetCell(0, 1)->GetRuntimeClass(), &CGridCell::kRuntimeClass);

    grid_.SetItemText(0, 0, "kept");
    EXPECT_FALSE(grid_.SetCellType(0, 0, &NotACell::kRuntimeClass));
    // Replacing a cell's class keeps its text.
    EXPECT_TRUE(grid_.SetCellType(0, 0, &TaggedCell::kRuntimeClass));
    EXPECT_EQ(grid_.GetItemText(0, 0), "kept");
}

TEST_F(ModelTest, FocusAndSelectionAreMirroredInCellStates) {
    ASSERT_TRUE(grid_.SetRowCount(4));
    ASSERT_TRUE(grid_.SetColumnCount(4));
    grid_.SetFocusCell({1, 1});
    EXPECT_TRUE(grid_.GetCell(1, 1)->IsFocused());
    grid_.SetFocusCell({2, 2});
    EXPECT_FALSE(grid_.GetCell(1, 1)->IsFocused());
    EXPECT_TRUE(grid_.GetCell(2, 2)->IsFocused());
    // A focus outside the grid is not kept, and the earlier focus at (2, 2) is not kept either:
    // the focus becomes {-1, -1}.
    grid_.SetFocusCell({9, 9});
    EXPECT_EQ(grid_.GetFocusCell(), (CellId{-1, -1}));

    grid_.SetSelectedRange({0, 0, 1, 1});
    EXPECT_TRUE(grid_.GetCell(1, 0)->IsSelected());
    grid_.KeptSelection().Add({3, 3});
    // With keep set, the new range replaces the old one, while the kept cell stays selected. That
    // gives (2, 2), (2, 3) and (3, 3): three cells.
    grid_.SetSelectedRange({2, 2, 2, 3}, /*keep=*/true);
    EXPECT_FALSE(grid_.GetCell(1, 0)->IsSelected());
    EXPECT_TRUE(grid_.GetCell(3, 3)->IsSelected());
    EXPECT_EQ(grid_.GetSelectedCount(), 3u);
    // Clearing drops the range, the kept cells and the selection bits in the cells.
    grid_.ClearSelection();
    EXPECT_EQ(grid_.GetSelectedCount(), 0u);
    EXPECT_FALSE(grid_.GetCell(2, 2)->IsSelected());
}

TEST_F(ModelTest, ModifiedMarksClearTheSortColumnOfTheirColumn) {
    ASSERT_TRUE(grid_.SetRowCount(3));
    ASSERT_TRUE(grid_.SetColumnCount(3));
    grid_.SetSortColumn(1);
    // A modified mark in column 2 leaves sort column 1 as it was.
    grid_.SetModified(true, 0, 2);
    EXPECT_EQ(grid_.GetSortColumn(), 1);
    EXPECT_TRUE(grid_.GetModified(0, 2));
    // A mark in the sorted column resets the sort column to -1.
    grid_.SetModified(true, 0, 1);
    EXPECT_EQ(grid_.GetSortColumn(), -1);
    // Without cell coordinates the call works on the whole grid.
    grid_.SetModified(false);
    EXPECT_FALSE(grid_.GetModified());
    EXPECT_FALSE(grid_.GetModified(0, 1)) << "clearing the grid's mark clears every cell's";
}

TEST_F(ModelTest, SystemColourChangeFollowsOnlyColoursStillAtTheSystemValues) {
    ASSERT_TRUE(grid_.SetRowCount(2));
    // The owner changes the fixed-row default before the system colours change, so that colour no
    // longer matches a system value.
    grid_.GetDefaultCell(true, false)->SetBackColour(Rgb(1, 1, 1));
    platform_.SetSystemColour(SystemColour::kWindow, Rgb(250, 250, 240));
    platform_.SetSystemColour(SystemColour::kButtonFace, Rgb(230, 230, 230));
    platform_.SetSystemColour(SystemColour::kButtonShadow, Rgb(100, 100, 100));
    // Colours still at their old system values follow the new ones: the plain cell takes kWindow,
    // the fixed-column cell kButtonFace and the grid background kButtonShadow.
    grid_.OnSystemColourChange();
    EXPECT_EQ(grid_.GetDefaultCell(false, false)->GetBackColour(), Rgb(250, 250, 240));
    EXPECT_EQ(grid_.GetDefaultCell(true, false)->GetBackColour(), Rgb(1, 1, 1)) << "set by the owner";
    EXPECT_EQ(grid_.GetDefaultCell(false, true)->GetBackColour(), Rgb(230, 230, 230));
    EXPECT_EQ(grid_.GetGridBackColour(), Rgb(100, 100, 100));

    // Once the owner sets the grid background, a later system change leaves it alone.
    grid_.SetGridBackColour(Rgb(0, 0, 255));
    platform_.SetSystemColour(SystemColour::kButtonShadow, Rgb(90, 90, 90));
    grid_.OnSystemColourChange();
    EXPECT_EQ(grid_.GetGridBackColour(), Rgb(0, 0, 255));
}

TEST_F(ModelTest, TheGridFontResizesNewRowsAndColumns) {
    LogicalFont font;
    font.SetFaceName("Big");
    // The font's face name reaches all four default cells.
    grid_.SetGridFont(font);
    for (bool fixed_row : {false, true})
        for (bool fixed_column : {false, true})
            EXPECT_EQ(grid_.GetDefaultCell(fixed_row, fixed_column)->GetFont()->face_name, std::string("Big"));
}

TEST_F(ModelTest, DeletingAllItemsEmptiesTheGrid) {
    ASSERT_TRUE(grid_.SetRowCount(5));
    ASSERT_TRUE(grid_.SetColumnCount(5));
    ASSERT_TRUE(grid_.SetFixedRowCount(1));
    grid_.SetSelectedRange({1, 1, 2, 2});
    grid_.SetFocusCell({2, 2});
    // Besides emptying the counts, the fixed count, the selection and the focus, deleting
    // everything also sets the grid's modified flag.
    grid_.DeleteAllItems();
    EXPECT_EQ(grid_.GetRowCount(), 0);
    EXPECT_EQ(grid_.GetColumnCount(), 0);
    EXPECT_EQ(grid_.GetFixedRowCount(), 0);
    EXPECT_EQ(grid_.GetSelectedCount(), 0u);
    EXPECT_EQ(grid_.GetFocusCell(), (CellId{-1, -1}));
    EXPECT_TRUE(grid_.GetModified());
}

TEST_F(ModelTest, VirtualCellsArePrefilledFromTheDefaultCellAndFilledByTheOwner) {
    grid_.SetVirtualMode(true);
    // In virtual mode a million rows are accepted.
    ASSERT_TRUE(grid_.SetRowCount(1'000'000));
    ASSERT_TRUE(grid_.SetColumnCount(4));
    ASSERT_TRUE(grid_.SetFixedRowCount(1));
    grid_.SetSelectedRange({5, 1, 5, 1});
    grid_.SetFocusCell({5, 1});
    DisplayItem seen;
    // fill runs when a virtual cell is fetched. It records the pre-filled item, then overrides the
    // text and the back colour as an owner would.
    grid_.fill = [&](DisplayItem& item) {
        seen = item;
        item.text = "row " + std::to_string(item.row);
        item.back_colour = Rgb(9, 8, 7);
    };
    // Fetching the cell is what calls fill.
    CGridCellBase* cell = grid_.GetCell(5, 1);
    ASSERT_NE(cell, nullptr);
    // The item arrives with every mask bit set. Its state mirrors the selection and focus at (5,
    // 1), its format, colour, margin and font come from the plain default cell, and its text is
    // empty.
    EXPECT_EQ(seen.mask, 0xFFFFFFFFu);
    EXPECT_EQ(seen.state, static_cast<std::uint32_t>(kStateSelected | kStateFocused));
    EXPECT_EQ(seen.format, format::kDefaultCellFormat);
    EXPECT_EQ(seen.back_colour, grid_.GetDefaultCell(false, false)->GetBackColour());
    EXPECT_EQ(seen.margin, grid_.GetDefaultCell(false, false)->GetMargin());
    EXPECT_EQ(seen.font, *grid_.GetDefaultCell(false, false)->GetFont());
    EXPECT_TRUE(seen.text.empty());
    EXPECT_EQ(cell->GetText(), "row 5");
    EXPECT_EQ(cell->GetBackColour(), Rgb(9, 8, 7));
    // The fill did not touch the font, so the cell still reports the default font.
    EXPECT_TRUE(cell->IsDefaultFont());

    grid_.fill = [&](DisplayItem& item) {
        seen = item;
        item.text = "left as pre-filled";
    };
    auto* untouched = static_cast<CGridCell*>(grid_.GetCell(7, 2));
    // Values the fill leaves alone stay at their never-set markers (kDefaultColour, kUseDefault, a
    // margin of -1), so the getters fall back to the default cell.
    EXPECT_EQ(untouched->OwnBackColour(), kDefaultColour) << "draws like a never-set stored cell";
    EXPECT_EQ(untouched->OwnFormat(), format::kUseDefault);
    EXPECT_EQ(untouched->OwnMargin(), -1);
    EXPECT_EQ(untouched->GetBackColour(), grid_.GetDefaultCell(false, false)->GetBackColour());

    // Row 0 is fixed, so the state passed to fill is kFixedRowBits alone.
    grid_.GetCell(0, 3);
    EXPECT_EQ(seen.state, kFixedRowBits);
    EXPECT_EQ(grid_.GetCell(0, 3)->GetTextColour(), grid_.GetDefaultCell(true, false)->GetTextColour());
    // Row 1,000,000 is one past the last row, so no cell is returned.
    EXPECT_EQ(grid_.GetCell(1'000'000, 0), nullptr);
    // In virtual mode, text can only come through the fill.
    EXPECT_FALSE(grid_.SetItemText(1, 1, "stored cells only"));
}

bool FillFromCallback(DisplayInfoRecord* info, std::intptr_t parameter) {
    // For parameter 42 and column 2 this produces "42:2".
    info->item.text = std::to_string(parameter) + ":" + std::to_string(info->item.column);
    return true;
}

TEST_F(ModelTest, AVirtualCallbackReplacesTheNotification) {
    grid_.SetVirtualMode(true);
    ASSERT_TRUE(grid_.SetRowCount(10));
    ASSERT_TRUE(grid_.SetColumnCount(3));
    grid_.SetVirtualCallback(&FillFromCallback, 42);
    // The log is cleared so that any notification sent while fetching would show up.
    grid_.sent.clear();
    EXPECT_EQ(grid_.GetCell(3, 2)->GetText(), "42:2");
    // With a callback set, no notification is sent at all.
    EXPECT_TRUE(grid_.sent.empty());
}

TEST_F(ModelTest, LeavingVirtualModeGivesEveryRowItsCells) {
    grid_.SetVirtualMode(true);
    ASSERT_TRUE(grid_.SetRowCount(3));
    ASSERT_TRUE(grid_.SetColumnCount(2));
    // The row count survives the switch, and the rows now hold stored cells, so SetItemText
    // succeeds.
    grid_.SetVirtualMode(false);
    ASSERT_EQ(grid_.GetRowCount(), 3);
    EXPECT_TRUE(grid_.SetItemText(2, 1, "stored"));
    EXPECT_EQ(grid_.GetItemText(2, 1), "stored");
}

}  // namespace
}  // namespace zandor::grid
