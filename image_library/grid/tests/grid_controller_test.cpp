// The grid's behaviour without a window: the notification sequences of the
// mouse, resizing by mouse, keys over hidden rows and columns, the end-of-edit
// protocol, sorting, copy, cut, paste and Delete, and drops.
#include "image_library/grid/core/grid_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/number_edit_filter.h"
#include "image_library/grid/tests/grid_test_platform.h"

namespace zandor::grid {
namespace {

using testing::FakePlatform;

// Records what the grid asks of its window and its owner.
class TestGrid : public GridController {
public:
    // The grid is 400 × 300 with one fixed row and one fixed column. Every cell holds
    // "r<row>c<column>", so tests can see where rows and texts moved.
    TestGrid() {
        Viewport viewport;
        viewport.client = {400, 300};
        SetViewport(viewport);
        SetRowCount(10);
        SetColumnCount(5);
        SetFixedRowCount(1);
        SetFixedColumnCount(1);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 5; ++c) SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
    }

    // Cache-hint and display-info notifications are not recorded, which keeps the recorded
    // sequences short. Every other header is read as a GridNotifyRecord for its cell. The
    // begin-edit and end-edit answers come from fields, so a test can make the owner refuse.
    std::intptr_t SendNotification(NotifyHeader& header) override {
        const auto code = static_cast<std::int32_t>(header.code);
        if (code == notify::kCacheHint || code == notify::kGetDisplayInfo) return 0;
        const auto& record = reinterpret_cast<GridNotifyRecord&>(header);
        codes.push_back(code);
        cells.push_back({record.row, record.column});
        if (code == notify::kBeginLabelEdit) return begin_edit_answer;
        if (code == notify::kEndLabelEdit) return end_edit_answer;
        return 0;
    }
    // Each request is recorded together with whether the first key came from navigation at that
    // moment.
    EditorHandle OpenEditor(CGridCellBase&, std::int32_t row, std::int32_t column, Rect, Point, std::uint32_t id,
                            std::uint32_t first_key) override {
        opened.push_back({row, column, first_key, FirstKeyFromNavigation(), id});
        return &opened.back();
    }
    // Ends the most recent edit with editor_text and key 0, as an editor reporting back would. It
    // needs at least one recorded OpenEditor.
    void CloseEditor(EditorHandle) override {
        const Opened& last = opened.back();
        OnEndInPlaceEdit(last.row, last.column, editor_text, 0);
    }

    void PostCommandToOwner() override { ++commands; }
    // Setting clipboard_works to false makes copying fail, which the Cut test uses.
    bool PutTextOnClipboard(const std::string& text) override {
        if (!clipboard_works) return false;
        clipboard = text;
        has_clipboard = true;
        return true;
    }
    // The reader gets the stored string with its exact size, with no terminator promised.
    bool ReadClipboardText(const TextBlockReader& read) override {
        return has_clipboard && read(clipboard.data(), clipboard.size());
    }
    bool ClipboardHasText() override { return has_clipboard; }
    // Each inversion is recorded; an even count means every drawn line was inverted again.
    void InvertTrackingLine(Axis, std::int32_t at) override { lines.push_back(at); }
    void ClipCursor(const Rect* rect) override { clipped = rect != nullptr; }
    // When drop_at is set, the drop lands on this same grid before the drag returns drag_result.
    // This is how a move onto its own source is simulated.
    DropEffect RunDragDrop(const std::string& text) override {
        dragged = text;
        if (drop_at) OnDrop(*drop_at, text.data(), text.size());
        return drag_result;
    }

    // The EXPECT fails the test if the cell has no rectangle.
    Point Centre(int row, int column) {
        Rect r;
        EXPECT_TRUE(GetCellRect(row, column, r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(int row, int column, KeyState keys = {}) {
        OnLeftButtonDown(Centre(row, column), keys);
        OnLeftButtonUp(Centre(row, column), keys);
    }
    // Only the notification records are cleared; editors, clipboard and lines stay.
    void ClearRecords() {
        codes.clear();
        cells.clear();
    }

    struct Opened {
        int row, column;
        std::uint32_t first_key;
        bool from_navigation;
        std::uint32_t id;
    };
    std::vector<std::int32_t> codes;
    std::vector<CellId> cells;
    std::vector<Opened> opened;
    std::string editor_text;
    std::intptr_t begin_edit_answer = 0, end_edit_answer = 0;
    int commands = 0;
    std::string clipboard;
    bool has_clipboard = false, clipboard_works = true;
    std::vector<std::int32_t> lines;
    bool clipped = false;
    std::string dragged;
    const Point* drop_at = nullptr;
    DropEffect drag_result = DropEffect::kNone;
};

// platform is declared before grid, so it exists while TestGrid's constructor runs.
class Controller : public ::testing::Test {
protected:
    FakePlatform platform;
    TestGrid grid;
};

// Click(2, 2) makes (2, 2) the anchor. Shift-click at (4, 3) then selects rows 2 to 4 by columns 2
// to 3, which is 3 × 2 = 6 cells. A control-click adds (7, 1) for 7 cells, and control-clicking
// (3, 3) removes it again for 6.
TEST_F(Controller, NotificationSequencesOfTheMouse) {
    // A click: selection about to change, changed, click; the command to the owner.
    grid.Click(2, 2);
    EXPECT_EQ(grid.codes, (std::vector<std::int32_t>{-100, -101, -2}));
    EXPECT_EQ(grid.GetFocusCell(), (CellId{2, 2}));
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{2, 2, 2, 2}));
    EXPECT_EQ(grid.commands, 1);

    // Shift-click: the range from the anchor.
    grid.ClearRecords();
    grid.Click(4, 3, {true, false});
    EXPECT_EQ(grid.codes, (std::vector<std::int32_t>{-100, -101, -2}));
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{2, 2, 4, 3}));
    EXPECT_EQ(grid.GetSelectedCount(), 6u);

    // Control-click elsewhere keeps the selection and adds the cell.
    grid.ClearRecords();
    grid.Click(7, 1, {false, true});
    EXPECT_EQ(grid.GetSelectedCount(), 7u);
    EXPECT_TRUE(grid.IsCellSelected(7, 1));
    EXPECT_TRUE(grid.IsCellSelected(3, 3));
    // Control-click on a selected cell takes it out.
    grid.Click(3, 3, {false, true});
    EXPECT_FALSE(grid.IsCellSelected(3, 3));
    EXPECT_EQ(grid.GetSelectedCount(), 6u);

    // A drag selection.
    grid.ClearRecords();
    grid.OnLeftButtonDown(grid.Centre(1, 1), {});
    grid.OnMouseMove(grid.Centre(2, 2), {});
    grid.OnMouseMove(grid.Centre(3, 4), {});
    EXPECT_EQ(grid.GetMouseMode(), MouseMode::kSelectCells);
    grid.OnLeftButtonUp(grid.Centre(3, 4), {});
    EXPECT_EQ(grid.codes, (std::vector<std::int32_t>{-100, -101, -2}));
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{1, 1, 3, 4}));
    EXPECT_EQ(grid.GetFocusCell(), (CellId{3, 4}));

    // A right click: -5 with the cell, or (-1, -1) outside the cells.
    grid.ClearRecords();
    grid.OnRightButtonUp(grid.Centre(5, 2));
    grid.OnRightButtonUp(Point{399, 299});
    EXPECT_EQ(grid.codes, (std::vector<std::int32_t>{-5, -5}));
    EXPECT_EQ(grid.cells[0], (CellId{5, 2}));
    EXPECT_EQ(grid.cells[1], (CellId{-1, -1}));
}

// The corner selects rows 1 to 9 and columns 1 to 4, which is every cell that is not fixed.
TEST_F(Controller, FixedCellsAndListModeSelectWholeRowsOrColumns) {
    grid.Click(3, 0);  // a fixed column: the row
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{3, 1, 3, 4}));
    grid.Click(0, 0);  // the fixed corner: everything
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{1, 1, 9, 4}));
    // In list mode a click selects the whole row, but focus stays on the clicked column.
    grid.Options().list_mode = true;
    grid.Click(5, 2);
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{5, 1, 5, 4}));
    EXPECT_EQ(grid.GetFocusCell(), (CellId{5, 2}));
}

// Sixty rows make the grid taller than the client area. While the button is held, each tick
// scrolls and stretches the selection toward the pointer, which is why max_row ends up past 10.
TEST_F(Controller, TheAutoScrollTimerScrollsAndExtendsTheSelectionPastTheEdge) {
    grid.SetRowCount(60);
    grid.OnLeftButtonDown(grid.Centre(2, 1), {});
    EXPECT_EQ(grid.GetScrollPos(Axis::kVertical), 0);
    const Point below{grid.Centre(2, 1).x, 350};  // under the 300-pixel client area
    grid.OnMouseMove(below, {});
    for (int tick = 0; tick < 5; ++tick) grid.OnAutoScrollTimer(below);
    EXPECT_GT(grid.GetScrollPos(Axis::kVertical), 0);
    const CellRange range = grid.GetSelectedRange();
    EXPECT_EQ(range.min_row, 2);
    EXPECT_GT(range.max_row, 10);
    grid.OnLeftButtonUp(below, {});
    // Without the button the timer does nothing more.
    const std::int32_t position = grid.GetScrollPos(Axis::kVertical);
    grid.OnAutoScrollTimer(below);
    EXPECT_EQ(grid.GetScrollPos(Axis::kVertical), position);
}

// Only column 2 holds the keys. The column-0 texts travel with their rows, so they show where each
// original row landed. The text set at (1, 0) leaves with row 1's "b".
TEST_F(Controller, HeaderClicksSortAndSelectColumns) {
    grid.Options().header_sort = true;
    const std::vector<std::string> keys{"b", "a", "c", "a", "b", "c", "a", "b", "a"};
    for (int r = 1; r < 10; ++r) grid.SetItemText(r, 2, keys[r - 1]);
    grid.SetItemText(1, 0, "first a? no, first b");
    grid.Click(0, 2);
    EXPECT_EQ(grid.GetSortColumn(), 2);
    EXPECT_TRUE(grid.GetSortAscending());
    std::string sorted;
    for (int r = 1; r < 10; ++r) sorted += grid.GetItemText(r, 2);
    // The nine keys give four "a", three "b" and two "c".
    EXPECT_EQ(sorted, "aaaabbbcc");
    // Stable: rows of equal keys keep their order (original rows 2, 4, 7, 9 for "a").
    EXPECT_EQ(grid.GetItemText(1, 0), "r2c0");
    EXPECT_EQ(grid.GetItemText(4, 0), "r9c0");
    // The column is selected by the header click.
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{1, 2, 9, 2}));
    // A second click sorts descending.
    grid.Click(0, 2);
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ(grid.GetItemText(1, 2), "c");
}

// The comparison cycles -1, 0, 1 whatever the cells are, and the static counter persists across
// calls. The sort must still only permute rows, so all 9 distinct column-0 texts remain.
TEST_F(Controller, SortingWithAnInconsistentComparisonKeepsEveryRow) {
    static int calls = 0;
    CellCompare chaotic = [](const CGridCellBase*, const CGridCellBase*, std::intptr_t) { return (calls++ % 3) - 1; };
    EXPECT_TRUE(grid.SortItems(chaotic, 1, true));
    std::map<std::string, int> seen;
    for (int r = 1; r < 10; ++r) seen[grid.GetItemText(r, 0)]++;
    EXPECT_EQ(seen.size(), 9u);
    // Columns run from 0 to 4, so 5 and -1 are both refused.
    EXPECT_FALSE(grid.SortItems(5, true));  // outside the grid
    EXPECT_FALSE(grid.SortItems(-1, true));
}

// In virtual mode SortItems only records the column and direction. Paste, Cut and clearing are
// refused even though clipboard text, a selection and a focus cell are all present.
TEST_F(Controller, VirtualGridsOnlyGetTheSortMarkAndRefuseEditingCommands) {
    grid.SetVirtualMode(true);
    EXPECT_TRUE(grid.SortItems(3, false));
    EXPECT_EQ(grid.GetSortColumn(), 3);
    EXPECT_FALSE(grid.GetSortAscending());
    grid.SetSelectedRange({1, 1, 2, 2});
    grid.has_clipboard = true;
    grid.clipboard = "x";
    grid.SetFocusCell({1, 1});
    EXPECT_FALSE(grid.Paste());
    EXPECT_FALSE(grid.Cut());
    EXPECT_FALSE(grid.ClearSelectedText());
}

// The pointer is placed on the right edge of column 2 inside the fixed row. Moving over it,
// pressing, and releasing 30 pixels to the right sets the width to the release point minus the
// column's left edge. For example, a column from 100 to 160 released at 190 becomes 90 wide.
TEST_F(Controller, ResizingAColumnByMouseAndCancellingOnCaptureLoss) {
    Rect cell;
    ASSERT_TRUE(grid.GetCellRect(0, 2, cell));
    const Point border{cell.right, 5};  // the right edge of column 2 in the fixed row
    grid.OnMouseMove(border, {});
    EXPECT_EQ(grid.GetMouseMode(), MouseMode::kOverColumnDivide);
    grid.OnLeftButtonDown(border, {});
    EXPECT_EQ(grid.GetMouseMode(), MouseMode::kSizingColumn);
    EXPECT_TRUE(grid.clipped);
    grid.OnMouseMove({border.x + 30, 5}, {});
    grid.OnLeftButtonUp({border.x + 30, 5}, {});
    // The new width runs from the column's left edge to the pointer.
    EXPECT_EQ(grid.GetColumnWidth(2), border.x + 30 - cell.left);
    EXPECT_FALSE(grid.clipped);
    EXPECT_EQ(grid.lines.size() % 2, 0u);  // every line drawn was erased

    // Losing the capture halfway cancels: line erased, clip released, width kept.
    const int width = grid.GetColumnWidth(2);
    grid.lines.clear();
    ASSERT_TRUE(grid.GetCellRect(0, 2, cell));
    grid.OnMouseMove({cell.right, 5}, {});
    grid.OnLeftButtonDown({cell.right, 5}, {});
    grid.OnMouseMove({cell.right + 40, 5}, {});
    // Capture is lost after the line was moved, yet the width stays and the tracking state is
    // undone.
    grid.OnCaptureLost();
    EXPECT_EQ(grid.GetMouseMode(), MouseMode::kNothing);
    EXPECT_FALSE(grid.clipped);
    EXPECT_EQ(grid.lines.size() % 2, 0u);
    EXPECT_EQ(grid.GetColumnWidth(2), width);
}

// Column 1 grows to fit the long text in row 5. The check requires it to be wider than its old
// rectangle.
TEST_F(Controller, DoubleClickOnAColumnBorderAutoSizesTheColumnLeftOfIt) {
    grid.SetItemText(5, 1, "a text far wider than the column it sits in");
    Rect cell;
    ASSERT_TRUE(grid.GetCellRect(0, 1, cell));
    const Point border{cell.right, 5};
    grid.OnMouseMove(border, {});
    grid.OnLeftButtonDoubleClick(border, {});
    EXPECT_GT(grid.GetColumnWidth(1), cell.right - cell.left + 1);
    EXPECT_EQ(grid.codes.back(), -3);
}

// A row height or column width of 0 hides that row or column. Down from (2, 1) skips hidden row 3
// and lands on (4, 1). Right skips column 2 to reach (4, 3), and another Right reaches the last
// column, 4. Tab from there wraps to (5, 1), the first non-fixed column of the next row. Arrow
// moves record no click notification.
TEST_F(Controller, KeysSkipHiddenRowsAndColumnsAndTabWrapsToTheNextRow) {
    grid.SetRowHeight(3, 0);
    grid.SetColumnWidth(2, 0);
    grid.Click(2, 1);
    grid.ClearRecords();
    EXPECT_TRUE(grid.OnKeyDown(key::kDown, {}));
    EXPECT_EQ(grid.GetFocusCell(), (CellId{4, 1}));
    EXPECT_EQ(grid.codes, (std::vector<std::int32_t>{-100, -101}));
    EXPECT_TRUE(grid.OnKeyDown(key::kRight, {}));
    EXPECT_EQ(grid.GetFocusCell(), (CellId{4, 3}));
    grid.OnKeyDown(key::kRight, {});
    EXPECT_TRUE(grid.OnKeyDown(key::kTab, {}));
    EXPECT_EQ(grid.GetFocusCell(), (CellId{5, 1}));
    // Shift with an arrow extends from the anchor.
    grid.OnKeyDown(key::kDown, {true, false});
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{5, 1, 6, 1}));
    // Tab past the last cell goes to the dialog.
    grid.SetFocusCell({9, 4});
    // At the last cell Tab is not handled and returns false, so the key is left to the dialog. The
    // dialog codes are compared as they stand.
    EXPECT_FALSE(grid.OnKeyDown(key::kTab, {}));
    EXPECT_EQ(grid.GetDialogCode({}), 0x83u);
    EXPECT_EQ(grid.GetDialogCode({false, true}), 0x81u);
}

// Each case builds its own TestGrid. Typing 'n' opens the editor with 'n' as the first key. Ending
// with Return either stores the typed text or, when the owner answers -1, restores the old text
// and leaves the cell unmodified. Typing the existing text "r2c2" sends no end notification.
TEST_F(Controller, TheEndOfAnEditTable) {
    struct Case {
        const char* name;
        std::string typed;
        std::intptr_t owner_answer;
        std::string text;
        bool modified;
        int end_notifications;
    } cases[] = {
        {"unchanged text: no -106", "r2c2", 0, "r2c2", false, 0},
        {"accepted", "new", 0, "new", true, 1},
        {"the owner says no: the old text is back", "new", -1, "r2c2", false, 1},
    };
    for (const Case& c : cases) {
        // A local grid keeps each case's edits and notifications apart from the fixture's grid.
        TestGrid g;
        g.Click(2, 2);
        g.OnCharacter('n', {});
        ASSERT_EQ(g.opened.size(), 1u) << c.name;
        EXPECT_EQ(g.opened[0].first_key, static_cast<std::uint32_t>('n'));
        EXPECT_EQ(g.opened[0].id, kInPlaceEditId);
        g.end_edit_answer = c.owner_answer;
        g.ClearRecords();
        g.OnEndInPlaceEdit(2, 2, c.typed, key::kReturn);
        EXPECT_EQ(g.GetItemText(2, 2), c.text) << c.name;
        EXPECT_EQ(g.GetModified(2, 2), c.modified) << c.name;
        EXPECT_EQ(std::count(g.codes.begin(), g.codes.end(), -106), c.end_notifications) << c.name;
        EXPECT_FALSE(g.GetCell(2, 2)->IsEditing());
    }
}

// With row 4 hidden, F2 on (3, 4) opens with the mouse marker as its first key. Ending with Tab at
// the last column moves to (5, 1), skipping row 4. It then opens a second editor there, recorded
// with Tab as its first key and as coming from navigation.
TEST_F(Controller, TabAtTheEndOfARowMovesOnAndKeepsEditing) {
    grid.SetRowHeight(4, 0);
    grid.Click(3, 4);
    grid.OnKeyDown(key::kF2, {});
    ASSERT_EQ(grid.opened.size(), 1u);
    EXPECT_EQ(grid.opened[0].first_key, kFirstKeyFromMouse);
    grid.OnEndInPlaceEdit(3, 4, "x", key::kTab);
    EXPECT_EQ(grid.GetFocusCell(), (CellId{5, 1}));
    ASSERT_EQ(grid.opened.size(), 2u);
    EXPECT_EQ(grid.opened[1].row, 5);
    EXPECT_EQ(grid.opened[1].column, 1);
    EXPECT_EQ(grid.opened[1].first_key, key::kTab);
    EXPECT_TRUE(grid.opened[1].from_navigation);
}

// The owner's refusal, a read-only cell, EditKind::kNone and the editable option turned off each
// keep EditCell from opening an editor.
TEST_F(Controller, EditsThatDoNotStart) {
    grid.Click(2, 2);
    grid.begin_edit_answer = -1;  // the owner refuses
    EXPECT_FALSE(grid.EditCell(2, 2, {}, 'a'));
    grid.begin_edit_answer = 0;
    grid.SetItemState(2, 3, kStateReadOnly);
    EXPECT_FALSE(grid.EditCell(2, 3, {}, 'a'));
    static_cast<CGridCell*>(grid.GetCell(2, 4))->SetEditKind(EditKind::kNone);
    EXPECT_FALSE(grid.EditCell(2, 4, {}, 'a'));
    grid.Options().editable = false;
    EXPECT_FALSE(grid.EditCell(2, 2, {}, 'a'));
    EXPECT_TRUE(grid.opened.empty());
    // A typed Escape, a control key or Tab (handled by the grid) start nothing.
    grid.Options().editable = true;
    grid.OnCharacter(key::kEscape, {});
    grid.OnCharacter('a', {false, true});
    grid.OnCharacter(key::kTab, {});
    EXPECT_TRUE(grid.opened.empty());
    // A click on the focus cell's text edits on release.
    grid.Click(2, 2);
    EXPECT_EQ(grid.opened.size(), 1u);
}

// Deselecting (2, 2) leaves a gap in the copied block, which becomes an empty field.
TEST_F(Controller, CopyCutPasteAndDeleteTable) {
    // Copy of a two-row block with one cell left out.
    grid.SetSelectedRange({1, 1, 2, 3});
    grid.SelectCell({2, 2}, false);
    EXPECT_TRUE(grid.Copy());
    EXPECT_EQ(grid.clipboard, "r1c1\tr1c2\tr1c3\r\nr2c1\t\tr2c3");

    // Paste "1,2\n3\t4" at (1, 1), with the selection gone: the focus cell is the target.
    grid.ClearSelection();
    grid.SetFocusCell({1, 1});
    grid.clipboard = "1,2\n3\t4";
    EXPECT_TRUE(grid.Paste());
    EXPECT_EQ(grid.GetItemText(1, 1), "1");
    EXPECT_EQ(grid.GetItemText(1, 2), "2");
    EXPECT_EQ(grid.GetItemText(2, 1), "3");
    EXPECT_EQ(grid.GetItemText(2, 2), "4");
    EXPECT_TRUE(grid.GetModified(2, 2));

    // A read-only cell inside the block keeps its text; the next field goes on.
    grid.SetItemState(5, 2, kStateReadOnly);
    grid.SetFocusCell({5, 1});
    grid.clipboard = "a\tb\tc\r\n";
    EXPECT_TRUE(grid.Paste());
    EXPECT_EQ(grid.GetItemText(5, 1), "a");
    EXPECT_EQ(grid.GetItemText(5, 2), "r5c2");
    EXPECT_EQ(grid.GetItemText(5, 3), "c");
    EXPECT_EQ(grid.GetItemText(6, 1), "r6c1");  // the final line break adds no row

    // Onto a read-only target: refused.
    grid.SetFocusCell({5, 2});
    EXPECT_FALSE(grid.Paste());

    // Cut clears only when the copy worked, and never a read-only cell.
    grid.SetSelectedRange({5, 1, 5, 3});
    grid.clipboard_works = false;
    EXPECT_FALSE(grid.Cut());
    EXPECT_EQ(grid.GetItemText(5, 1), "a");
    grid.clipboard_works = true;
    EXPECT_TRUE(grid.Cut());
    EXPECT_EQ(grid.GetItemText(5, 1), "");
    EXPECT_EQ(grid.GetItemText(5, 2), "r5c2");

    // Delete likewise.
    grid.SetSelectedRange({7, 1, 7, 2});
    // The cell is marked both read-only and selected, so Delete meets a selected cell it must not
    // clear.
    grid.SetItemState(7, 2, kStateReadOnly | kStateSelected);
    grid.OnKeyDown(key::kDelete, {});
    EXPECT_EQ(grid.GetItemText(7, 1), "");
    EXPECT_EQ(grid.GetItemText(7, 2), "r7c2");

    // The commands' enable handlers.
    grid.ClearSelection();
    EXPECT_FALSE(grid.IsCommandEnabled(command::kCopy));
    EXPECT_TRUE(grid.IsCommandEnabled(command::kSelectAll));
    grid.SetFocusCell({1, 1});
    // Paste is enabled here because the earlier Copy left text on the clipboard.
    EXPECT_TRUE(grid.IsCommandEnabled(command::kPaste));
    grid.OnCommand(command::kSelectAll);
    EXPECT_EQ(grid.GetSelectedRange(), (CellRange{1, 1, 9, 4}));
    EXPECT_TRUE(grid.IsCommandEnabled(command::kCut));
}

// Pressing on the selected cell (1, 1) prepares a drag, and a 5-pixel move starts it. The drop at
// (2, 2) writes the 2 × 2 block to rows 2 to 3 and columns 2 to 3. Because the result is a move,
// the source cells the drop did not overwrite are then cleared; (2, 2) lies in both blocks and
// keeps the dropped "r1c1".
TEST_F(Controller, AMoveOntoItsOwnSourceKeepsWhatWasDropped) {
    grid.Options().drag_and_drop = true;
    grid.SetSelectedRange({1, 1, 2, 2});
    // Press on a selected cell, move: the drag runs, and drops one cell down-right.
    const Point target = grid.Centre(2, 2);
    grid.drop_at = &target;
    grid.drag_result = DropEffect::kMove;
    grid.OnLeftButtonDown(grid.Centre(1, 1), {});
    EXPECT_EQ(grid.GetMouseMode(), MouseMode::kPrepareDrag);
    grid.ClearRecords();
    grid.OnMouseMove({grid.Centre(1, 1).x + 5, grid.Centre(1, 1).y}, {});
    EXPECT_EQ(grid.codes.front(), -109);
    EXPECT_EQ(grid.dragged, "r1c1\tr1c2\r\nr2c1\tr2c2");
    // Dropped at (2, 2): (2, 2), (2, 3), (3, 2), (3, 3) got the text.
    EXPECT_EQ(grid.GetItemText(2, 2), "r1c1");
    EXPECT_EQ(grid.GetItemText(3, 3), "r2c2");
    // The moved-from cells the drop did not write are cleared.
    EXPECT_EQ(grid.GetItemText(1, 1), "");
    EXPECT_EQ(grid.GetItemText(1, 2), "");
    EXPECT_EQ(grid.GetItemText(2, 1), "");
}

// The third argument says whether the dragged data has text. Moving to another cell moves the
// highlight with it. The later drop spreads "x,y" across (3, 3) and (3, 4).
TEST_F(Controller, DropTargetOffersCopyWithControlAndMoveOtherwise) {
    const Point over = grid.Centre(3, 3);
    EXPECT_EQ(grid.OnDragEnter(over, {}, true), DropEffect::kMove);
    EXPECT_TRUE(grid.GetCell(3, 3)->IsDropHighlighted());
    EXPECT_EQ(grid.OnDragOver(grid.Centre(4, 3), {false, true}, true), DropEffect::kCopy);
    EXPECT_FALSE(grid.GetCell(3, 3)->IsDropHighlighted());
    EXPECT_EQ(grid.OnDragOver(over, {}, false), DropEffect::kNone);  // no text
    EXPECT_EQ(grid.OnDragOver(grid.Centre(0, 3), {}, true), DropEffect::kNone);  // a fixed cell
    grid.OnDragLeave();
    EXPECT_TRUE(grid.OnDrop(over, "x,y", 3));
    EXPECT_EQ(grid.GetItemText(3, 3), "x");
    EXPECT_EQ(grid.GetItemText(3, 4), "y");
    EXPECT_FALSE(grid.GetCell(3, 3)->IsDropHighlighted());
}

// A tip is offered only when the text overflows its cell. The tip starts at the cell's left edge
// and reaches past its right edge.
TEST_F(Controller, TitleTipsOnlyForTextWiderThanItsCell) {
    Rect cell, tip;
    std::string text;
    EXPECT_FALSE(grid.TitleTipFor({2, 2}, cell, tip, text));
    grid.SetItemText(2, 2, "a long text that the cell cannot show whole");
    ASSERT_TRUE(grid.TitleTipFor({2, 2}, cell, tip, text));
    EXPECT_EQ(text, "a long text that the cell cannot show whole");
    EXPECT_GT(tip.right, cell.right);
    EXPECT_EQ(tip.left, cell.left);
}

// Select-all on a virtual grid of a million rows stays a single block. Its count leaves out the
// fixed row and column: 999,999 × 9 = 8,999,991.
TEST_F(Controller, SelectingEverythingOfAMillionRowsStaysOneBlock) {
    TestGrid big;
    big.SetVirtualMode(true);
    big.SetRowCount(1'000'000);
    big.SetColumnCount(10);
    big.SelectAll();
    EXPECT_EQ(big.Selection().Blocks().size(), 1u);
    EXPECT_EQ(big.GetSelectedCount(), 999'999u * 9u);
}

}  // namespace
}  // namespace zandor::grid
