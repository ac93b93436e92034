// The grid's behaviour: mouse modes, keys, typed characters, in-place edits and
// their end, sorting, copy, cut, paste, Delete, drag and drop of the selection's
// text, and title tips. Portable: everything a window must do for it (capture,
// cursors, timers, the clipboard, an OLE drag, the tip window, editor windows)
// is a virtual hook with a do-nothing default, which the Win32 side overrides.
// Input arrives already decoded: client points, virtual-key codes and the
// shift and control state at the time of the message.
//
// The operations a program deriving from the grid may take over are virtual
// too (fixed-row and fixed-column clicks, starting, validating and ending an
// edit, cut, copy, paste, select all, clearing the selected text); the message
// handling always calls them through the object.
//
// The code is split by concern: grid_controller.cpp (what they share),
// _mouse, _keys, _edit, _clipboard, _drop, _sort and _title_tip.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "image_library/grid/core/grid_clipboard_text.h"
#include "image_library/grid/core/grid_layout.h"
#include "image_library/grid/core/grid_navigation.h"
#include "image_library/grid/core/grid_sort.h"

namespace zandor::grid {

// The platform's virtual-key codes for the keys the grid handles.
namespace key {
inline constexpr std::uint32_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kEscape = 0x1B;
inline constexpr std::uint32_t kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
inline constexpr std::uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
inline constexpr std::uint32_t kInsert = 0x2D, kDelete = 0x2E, kF2 = 0x71;
}  // namespace key

enum class MouseMode : std::int32_t {
    kNothing = 0,
    kSelectAll = 1,
    kSelectColumns = 2,
    kSelectRows = 3,
    kSelectCells = 4,
    kOverRowDivide = 6,
    kSizingRow = 7,
    kOverColumnDivide = 8,
    kSizingColumn = 9,
    kPrepareEdit = 10,
    kPrepareDrag = 11,
    kDragging = 12,
};

enum class CursorShape { kArrow, kSizeColumns, kSizeRows, kWait };
enum class DropEffect { kNone, kCopy, kMove };

struct KeyState {
    bool shift = false;
    bool control = false;
};

// The dialog-code bits the grid asks for.
namespace dialog_code {
inline constexpr std::uint32_t kWantArrows = 0x0001, kWantTab = 0x0002, kWantChars = 0x0080;
}

// The standard edit commands.
namespace command {
inline constexpr std::uint32_t kCopy = 0xE122, kCut = 0xE123, kPaste = 0xE125, kSelectAll = 0xE12A;
}

// The in-place editors' control identifier and the end-of-edit mask (text and parameter).
inline constexpr std::uint32_t kInPlaceEditId = 8;
inline constexpr std::uint32_t kEndEditMask = 5;
inline constexpr std::uint32_t kAutoScrollTimerId = 513;

class GridController : public GridLayout {
public:
    // --- mouse ---
    void OnLeftButtonDown(Point point, KeyState keys);
    void OnMouseMove(Point point, KeyState keys);
    void OnLeftButtonUp(Point point, KeyState keys);
    void OnLeftButtonDoubleClick(Point point, KeyState keys);
    void OnRightButtonUp(Point point);
    // The auto-scroll timer; `pointer` is the pointer in client coordinates.
    void OnAutoScrollTimer(Point pointer);
    // The mouse capture went to another window.
    void OnCaptureLost();
    MouseMode GetMouseMode() const { return mouse_mode_; }

    // --- keys ---
    // False when the key is not the grid's (Tab past the end goes to the dialog).
    bool OnKeyDown(std::uint32_t virtual_key, KeyState keys);
    void OnCharacter(std::uint32_t character, KeyState keys, bool from_input_method = false);
    std::uint32_t GetDialogCode(KeyState keys) const;

    // --- editing ---
    // Starts editing a cell; `first_key` is 1 for the mouse and F2, a virtual key
    // passed on by navigation when `from_navigation`, otherwise a typed character.
    virtual bool EditCell(std::int32_t row, std::int32_t column, Point point, std::uint32_t first_key,
                          bool from_navigation = false);
    // The editor's end-of-edit notification: the text it holds and the key that ended it.
    void OnEndInPlaceEdit(std::int32_t row, std::int32_t column, std::string_view text, std::uint32_t last_key,
                          KeyState keys = {});
    // Editing of a cell ended with `text` in the editor: a changed text is
    // validated and offered to the owner (-106), kept or put back, and the
    // cell is told that editing ended.
    virtual void OnEndEditCell(std::int32_t row, std::int32_t column, std::string_view text);
    // Ends the open edit, if any.
    virtual void EndEditing();
    virtual bool ValidateEdit(std::int32_t row, std::int32_t column, std::string_view text);
    // Whether the first key of the edit being opened came from navigation (for the editor).
    bool FirstKeyFromNavigation() const { return first_key_from_navigation_; }

    // --- sorting ---
    bool SortItems(std::int32_t column, bool ascending, std::intptr_t parameter = 0);
    bool SortItems(CellCompare compare, std::int32_t column, bool ascending, std::intptr_t parameter = 0);
    // The default comparison: the two cells' texts byte by byte; absent cells are equal.
    static int CompareTexts(const CGridCellBase* a, const CGridCellBase* b, std::intptr_t parameter);

    // --- clipboard and selection commands ---
    virtual bool Copy();
    virtual bool Cut();
    virtual bool Paste();
    virtual void SelectAll();
    // Clears the text of every selected cell that is not read-only; false in virtual mode.
    virtual bool ClearSelectedText();
    bool IsCommandEnabled(std::uint32_t command_id);
    // Handles one of the edit commands; false for another command.
    bool OnCommand(std::uint32_t command_id);

    // The text of the selected range, as copy puts it on the clipboard (without the zero byte).
    std::string BuildSelectionText();
    // Pastes text (a clipboard or drop memory block) at a cell; false when the cell is
    // not a valid editable target. `select_pasted` selects the cells reached.
    bool PasteText(const char* data, std::size_t size, CellId at, bool select_pasted);

    // --- drag and drop, as a drop target ---
    DropEffect OnDragEnter(Point point, KeyState keys, bool has_text);
    DropEffect OnDragOver(Point point, KeyState keys, bool has_text);
    void OnDragLeave();
    bool OnDrop(Point point, const char* data, std::size_t size);

    // --- title tips ---
    // The tip for the cell under the pointer, if its text reaches past its right edge.
    bool TitleTipFor(CellId cell, Rect& cell_rect, Rect& tip_rect, std::string& text);

protected:
    // --- services of the window (do nothing here) ---
    virtual void TakeFocus() {}
    virtual void SetMouseCapture(bool capture) { (void)capture; }
    virtual void ShowCursor(CursorShape shape) { (void)shape; }
    virtual void SetAutoScrollTimer(bool running) { (void)running; }
    // Draws (and, drawn again at the same place, erases) the inverted tracking line.
    virtual void InvertTrackingLine(Axis axis, std::int32_t coordinate) { (void)axis, (void)coordinate; }
    virtual void ClipCursor(const Rect* rect) { (void)rect; }
    virtual void PostCommandToOwner() {}
    virtual bool PutTextOnClipboard(const std::string& text) { (void)text; return false; }
    // Hands the clipboard's plain text to `read` where it lies (within its
    // memory block, not copied); false when there is none or `read` failed.
    using TextBlockReader = std::function<bool(const char* data, std::size_t size)>;
    virtual bool ReadClipboardText(const TextBlockReader& read) { (void)read; return false; }
    virtual bool ClipboardHasText() { return false; }
    // Runs an OLE drag of the text; returns what the drop did.
    virtual DropEffect RunDragDrop(const std::string& text) { (void)text; return DropEffect::kNone; }
    virtual void ShowTitleTip(CellId cell, const Rect& cell_rect, const Rect& tip_rect, const std::string& text) {
        (void)cell, (void)cell_rect, (void)tip_rect, (void)text;
    }
    virtual void HideTitleTip() {}
    // Repaints now (after a resize or a sort, before the next input).
    virtual void UpdateNow() {}

    void BeforeScroll() override;

    // A press in a fixed row (column): sorting by the header, selecting columns (rows).
    virtual void OnFixedRowClick(CellId cell);
    virtual void OnFixedColumnClick(CellId cell);

private:
    CellId ResizeTarget(Axis axis, Point point) const;
    bool OverDivide(Axis axis, Point point) const;
    void UpdateHoverMode(Point point);
    // The -106 of a virtual grid: the owner keeps the cells, so the record carries the text.
    std::intptr_t SendVirtualEndEdit(std::int32_t row, std::int32_t column, std::string_view text);
    void SelectTo(CellId cell);
    void SelectBlock(const CellRange& range);
    bool CellEditable(std::int32_t row, std::int32_t column);
    bool IsTextHit(CellId cell, Point point);
    void MoveFocus(CellId next, bool extend, bool wrapped, std::uint32_t virtual_key);
    NavigationStep Step(CellId from, std::uint32_t virtual_key, KeyState keys, bool& handled);
    GridExtent Extent() const;
    std::int32_t NextVisibleRowFrom(std::int32_t row, std::int32_t step) const;
    bool WriteCellText(std::int32_t row, std::int32_t column, const std::string& text);
    bool DropCellAt(Point point, CellId& cell);
    bool SortRows(CellCompare compare, std::int32_t column, bool ascending, std::intptr_t parameter);
    void SetDropHighlight(CellId cell);

    MouseMode mouse_mode_ = MouseMode::kNothing;
    bool left_button_down_ = false;
    Point down_point_;
    CellId down_cell_;
    Point last_point_;
    CellId resize_cell_;          // the row or column being resized
    std::int32_t line_at_ = -1;   // where the tracking line is drawn
    bool timer_running_ = false;
    CellId drop_cell_;
    bool first_key_from_navigation_ = false;
    bool ending_edit_ = false;
    CellId editing_cell_;
    // Cells a drop onto our own running drag wrote: a move leaves them alone.
    bool self_drop_pending_ = false;
    bool self_drop_ = false;
    CellRange self_drop_range_;
    std::string scratch_text_;
};

}  // namespace zandor::grid
