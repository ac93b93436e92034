// The grid as a screen reader sees it: through AccessibleObjectFromWindow and
// the objects it hands out, and through the WinEvents the grid raises while a
// user moves the focus, selects and edits.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "image_library/grid/win/grid_ctrl.h"
#include "support/testing/test_files.h"
#include "support/win/text_encoding.h"
#include "image_library/grid/tests/win/message_pump.h"
#include "image_library/grid/tests/win/owner_window.h"
#include "support/win/guarded_entry.h"

namespace zandor::grid {
namespace {

// Owner of the grids: answers a virtual grid's display requests and records the notifications.
struct OwnerLog {
    // Every notification code in arrival order, so a test can replay how cache hints and display
    // requests interleave.
    std::vector<std::int32_t> codes;
    // One range per kCacheHint, in the same order as the kCacheHint entries in codes; the replay
    // in the virtual-grid test depends on that match.
    std::vector<CellRange> hints;
    // The cell of each kGetDisplayInfo request, in the same order as the kGetDisplayInfo entries
    // in codes.
    std::vector<CellId> filled;
};
// A global, because the owner's window procedure has no per-test state; SetUp clears it, and tests
// clear it again before the part they check.
OwnerLog owner_log;

// Logs every WM_NOTIFY and fills display requests. Row 0 gets "Column <column>" and any other row
// gets "v<row>.<column>"; for example, row 500000, column 7 gives "v500000.7", which is what the
// virtual-grid test expects a reader to hear.
LRESULT OwnerMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        const auto code = static_cast<std::int32_t>(header->code);
        owner_log.codes.push_back(code);
        // The range is copied out, so the log still holds it after the notification has returned.
        if (code == notify::kCacheHint) owner_log.hints.push_back(reinterpret_cast<CacheHintRecord*>(lparam)->range);
        if (code == notify::kGetDisplayInfo) {
            auto* info = reinterpret_cast<DisplayInfoRecord*>(lparam);
            owner_log.filled.push_back({info->item.row, info->item.column});
            info->item.text = info->item.row == 0 ? "Column " + std::to_string(info->item.column)
                                                  : "v" + std::to_string(info->item.row) + "." +
                                                        std::to_string(info->item.column);
        }
        // Every notification is answered with 0, including display requests, whose answer is the
        // text written into the record.
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// The procedure the system calls for the owner window; it runs OwnerMessage inside
// support::GuardedWindowMessage.
LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return support::GuardedWindowMessage(window, message, wparam, lparam,
                                         [&] { return OwnerMessage(window, message, wparam, lparam); });
}

// Creates one owner window on the first call; the static initialiser runs once, and every later
// grid in this file is created under the same window.
HWND SharedOwner() {
    static HWND owner = [] {
        HWND window = ShowOwnerWindow("GridAccessibleOwner", "Parts", OwnerProcedure, RECT{60, 50, 620, 470});
        // The owner is brought to the foreground so that keys sent with SendInput reach the grid
        // once it has focus.
        SetForegroundWindow(window);
        return window;
    }();
    return owner;
}

// A minimal reference holder. It releases its pointer on destruction, and also before put() hands
// out the slot, so reusing one holder as an out-parameter drops the reference it held before.
template <typename T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() { reset(); }
    void reset() {
        if (p) p->Release();
        p = nullptr;
    }
    T* operator->() const { return p; }
    T** put() {
        reset();
        return &p;
    }
};

// A VT_I4 VARIANT naming the object itself rather than one of its children.
VARIANT Self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}
// Like Self, but naming child `id`; Child(CHILDID_SELF) is the same as Self().
VARIANT Child(LONG id) {
    VARIANT v = Self();
    v.lVal = id;
    return v;
}

// What a reader asks of one object.
struct Spoken {
    // Holds only get_accName's result; it stays E_FAIL until that call has run.
    HRESULT result = E_FAIL;
    std::string name, description;
    LONG role = 0, state = 0;
};

// Takes ownership of the BSTR: converts it to a narrow string and frees it. A null BSTR gives an
// empty string.
std::string Take(BSTR text) {
    std::string out = text ? support::wide_to_ansi(text) : std::string();
    SysFreeString(text);
    return out;
}

// Asks `object`, or its element `child`, for everything a reader would speak. If
// get_accDescription fails, the description is empty. Role and state are kept only when they come
// back as VT_I4; otherwise they stay 0, so a state check on a failed call reads every flag as
// clear.
Spoken Speak(IAccessible* object, LONG child = CHILDID_SELF) {
    Spoken s;
    BSTR name = nullptr, description = nullptr;
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    s.result = object->get_accName(Child(child), &name);
    s.name = Take(name);
    object->get_accDescription(Child(child), &description);
    s.description = Take(description);
    if (SUCCEEDED(object->get_accRole(Child(child), &role)) && role.vt == VT_I4) s.role = role.lVal;
    if (SUCCEEDED(object->get_accState(Child(child), &state)) && state.vt == VT_I4) s.state = state.lVal;
    return s;
}

// The child object `id` of `parent`.
bool ChildObject(IAccessible* parent, LONG id, ComPtr<IAccessible>& child) {
    // get_accChild must return exactly S_OK with a non-null dispatch; an S_FALSE answer for a
    // simple element makes this return false. The IDispatch is released when dispatch goes out of
    // scope, after QueryInterface has taken its own reference.
    ComPtr<IDispatch> dispatch;
    if (parent->get_accChild(Child(id), dispatch.put()) != S_OK || !dispatch.p) return false;
    return SUCCEEDED(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(child.put())));
}

// The WinEvents raised for one window, as an out-of-context hook receives them.
struct HeardEvent {
    // The WinEvent constant, such as EVENT_OBJECT_FOCUS.
    DWORD event;
    // The object id (for example OBJID_CLIENT) and the child id, as the hook reported them.
    LONG object, child;
};
// Global, because the hook callback carries no context pointer; only events for listened_window
// are kept.
std::vector<HeardEvent> heard;
HWND listened_window = nullptr;

// With WINEVENT_OUTOFCONTEXT, the callback runs on this thread while it pumps messages, so events
// only arrive during Press or PumpMessages.
void CALLBACK ListenEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    support::GuardedRun([&] {
        if (window == listened_window) heard.push_back({event, object, child});
    });
}

// A 12 x 5 grid with a heading row and a heading column.
struct AccessibleGridFixture : ::testing::Test {
    // Row 0 holds "Heading <c>", column 0 holds "Row <r>", and every other cell holds "r<r>c<c>";
    // for example, cell (3,2) reads "r3c2". The control id is 31.
    void SetUp() override {
        owner_log = {};
        grid = std::make_unique<CGridCtrl>(12, 5, 1, 1);
        ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 520, 200}, SharedOwner(), 31));
        for (int c = 0; c < 5; ++c) grid->SetItemText(0, c, "Heading " + std::to_string(c));
        for (int r = 1; r < 12; ++r) {
            grid->SetItemText(r, 0, "Row " + std::to_string(r));
            for (int c = 1; c < 5; ++c) grid->SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
        }
        window = grid->GetSafeHwnd();
        // The grid must hold the keyboard focus for the table to report STATE_SYSTEM_FOCUSED and
        // for SendInput keys to reach it.
        SetForegroundWindow(SharedOwner());
        SetFocus(window);
        // Lets the creation and focus messages be handled before the test begins.
        PumpMessages(3, 10);
    }
    void TearDown() override {
        // The grid window is destroyed, and the pump lets its destruction messages finish before
        // the next test creates a grid under the same owner.
        grid.reset();
        PumpMessages(3, 10);
    }
    // Uses EXPECT_EQ rather than ASSERT_EQ because gtest's ASSERT macros only work in functions
    // returning void; on failure, table.p stays null, and callers assert on that.
    ComPtr<IAccessible> Table() {
        ComPtr<IAccessible> table;
        EXPECT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void**>(table.put())),
                  S_OK);
        return table;
    }
    // A key as the user presses it: through the system's input queue.
    void Press(WORD key) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[1].ki.wVk = key;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
        PumpMessages(3, 10);
    }
    std::unique_ptr<CGridCtrl> grid;
    HWND window = nullptr;
};

TEST_F(AccessibleGridFixture, AReaderFindsTheTableItsRowsAndCells) {
    ComPtr<IAccessible> table = Table();
    ASSERT_NE(table.p, nullptr);
    Spoken whole = Speak(table.p);
    EXPECT_EQ(whole.role, ROLE_SYSTEM_TABLE);
    EXPECT_TRUE(whole.state & STATE_SYSTEM_FOCUSED);
    long rows = 0;
    // The table's children are the rows, heading row included: 12.
    ASSERT_EQ(table->get_accChildCount(&rows), S_OK);
    EXPECT_EQ(rows, 12);

    ComPtr<IAccessible> row;
    ASSERT_TRUE(ChildObject(table.p, 4, row));  // the fourth row: row 3
    Spoken row_spoken = Speak(row.p);
    EXPECT_EQ(row_spoken.role, ROLE_SYSTEM_ROW);
    EXPECT_EQ(row_spoken.name, "Row 3");
    long cells = 0;
    ASSERT_EQ(row->get_accChildCount(&cells), S_OK);
    // The row's children are its cells, heading cell included: 5.
    EXPECT_EQ(cells, 5);

    // Read-only plus selection should give SELECTED | READONLY. FOCUSED must be absent because the
    // focus cell is elsewhere, and OFFSCREEN must be absent because row 3 is visible.
    grid->SetItemState(3, 2, grid->GetItemState(3, 2) | kStateReadOnly);
    grid->SelectCell({3, 2}, true);
    ComPtr<IAccessible> cell;
    // Child ids are one above the column, so id 3 is column 2.
    ASSERT_TRUE(ChildObject(row.p, 3, cell));
    Spoken spoken = Speak(cell.p);
    EXPECT_EQ(spoken.result, S_OK);
    EXPECT_EQ(spoken.name, "r3c2");
    // A cell's description is its column's heading text.
    EXPECT_EQ(spoken.description, "Heading 2");
    EXPECT_EQ(spoken.role, ROLE_SYSTEM_CELL);
    EXPECT_EQ(spoken.state & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSED |
                              STATE_SYSTEM_OFFSCREEN),
              STATE_SYSTEM_SELECTED | STATE_SYSTEM_READONLY);
    // Child 1 of any row is column 0, the heading column, so it has the row-header role.
    EXPECT_EQ(Speak(row.p, 1).role, ROLE_SYSTEM_ROWHEADER);
    EXPECT_EQ(Speak(table.p, 1).name, "Heading 0");  // a row's name is its heading cell
    ComPtr<IAccessible> heading_row;
    // Child 1 of the table is row 0, the heading row; its child 2 is column 1.
    ASSERT_TRUE(ChildObject(table.p, 1, heading_row));
    EXPECT_EQ(Speak(heading_row.p, 2).role, ROLE_SYSTEM_COLUMNHEADER);
    EXPECT_EQ(Speak(heading_row.p, 2).name, "Heading 1");

    // Where the cell is, on the screen.
    long left = 0, top = 0, width = 0, height = 0;
    // accLocation answers in screen coordinates, so the grid's client rectangle is converted with
    // ClientToScreen before comparing.
    ASSERT_EQ(cell->accLocation(&left, &top, &width, &height, Self()), S_OK);
    Rect rect;
    ASSERT_TRUE(grid->GetCellRect(3, 2, rect));
    POINT origin{rect.left, rect.top};
    ClientToScreen(window, &origin);
    EXPECT_EQ(left, origin.x);
    EXPECT_EQ(top, origin.y);
    // Width and height must equal the column width and row height exactly.
    EXPECT_EQ(width, grid->GetColumnWidth(2));
    EXPECT_EQ(height, grid->GetRowHeight(3));

    // Pointing at it finds the row, and in the row the cell.
    VARIANT hit;
    VariantInit(&hit);
    // Hitting the cell's centre from the table yields the row as a full object (VT_DISPATCH), not
    // as a child id; asking that row again yields the cell.
    ASSERT_EQ(table->accHitTest(left + width / 2, top + height / 2, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    ComPtr<IAccessible> hit_row;
    ASSERT_EQ(hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(hit_row.put())), S_OK);
    VariantClear(&hit);
    EXPECT_EQ(Speak(hit_row.p).name, "Row 3");
    ASSERT_EQ(hit_row->accHitTest(left + width / 2, top + height / 2, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    ComPtr<IAccessible> hit_cell;
    ASSERT_EQ(hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(hit_cell.put())), S_OK);
    VariantClear(&hit);
    EXPECT_EQ(Speak(hit_cell.p).name, "r3c2");

    // Navigation: right of it, below it; the rows below the window are off screen.
    VARIANT next;
    VariantInit(&next);
    // Navigating right from (3,2) gives (3,3), as an object of its own.
    ASSERT_EQ(cell->accNavigate(NAVDIR_RIGHT, Self(), &next), S_OK);
    ASSERT_EQ(next.vt, VT_DISPATCH);
    ComPtr<IAccessible> right;
    next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(right.put()));
    VariantClear(&next);
    EXPECT_EQ(Speak(right.p).name, "r3c3");
    // A height of 0 hides row 4, so moving down from (3,3) must land on (5,3).
    grid->SetRowHeight(4, 0);  // hidden rows are stepped over
    ASSERT_EQ(right->accNavigate(NAVDIR_DOWN, Self(), &next), S_OK);
    ComPtr<IAccessible> below;
    next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(below.put()));
    VariantClear(&next);
    EXPECT_EQ(Speak(below.p).name, "r5c3");
    // Child 12 is row 11, below the 200-pixel-high window, so it is off screen. Child 5 is row 4,
    // hidden just above, so it is invisible. Child 2 is row 1, which is visible.
    EXPECT_TRUE(Speak(table.p, 12).state & STATE_SYSTEM_OFFSCREEN);
    EXPECT_TRUE(Speak(table.p, 5).state & STATE_SYSTEM_INVISIBLE);
    EXPECT_FALSE(Speak(table.p, 2).state & STATE_SYSTEM_OFFSCREEN);
}

TEST_F(AccessibleGridFixture, FocusSelectionAndEditsAreHeardAsEvents) {
    listened_window = window;
    heard.clear();
    // The event range runs from EVENT_OBJECT_FOCUS through EVENT_OBJECT_VALUECHANGE, so it
    // includes EVENT_OBJECT_SELECTION. Hooking only this process lets no other program's events be
    // recorded.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, ListenEvent,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    // Focus and anchor both start at (2,1), so one Down press moves the focus to (3,1) and selects
    // only that cell.
    grid->SetFocusCell({2, 1});
    grid->SetSelectionAnchor({2, 1});
    ComPtr<IAccessible> table = Table();

    Press(VK_DOWN);
    ASSERT_EQ(grid->GetFocusCell(), (CellId{3, 1}));
    // The focus as the reader asks for it...
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(table->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_DISPATCH);
    ComPtr<IAccessible> focused;
    focus.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(focused.put()));
    VariantClear(&focus);
    Spoken spoken = Speak(focused.p);
    EXPECT_EQ(spoken.name, "r3c1");
    EXPECT_TRUE(spoken.state & STATE_SYSTEM_FOCUSED);
    EXPECT_TRUE(spoken.state & STATE_SYSTEM_SELECTED);
    // ...and as the event names it.
    const HeardEvent* focus_event = nullptr;
    // The loop keeps the last focus event that names a child of the client object, which is the
    // one raised for the Down press.
    for (const HeardEvent& e : heard)
        if (e.event == EVENT_OBJECT_FOCUS && e.object == OBJID_CLIENT && e.child != CHILDID_SELF) focus_event = &e;
    ASSERT_NE(focus_event, nullptr);
    ComPtr<IAccessible> from_event;
    VARIANT child;
    VariantInit(&child);
    // AccessibleObjectFromEvent resolves the event's ids into an object and a child VARIANT. If
    // the child comes back as a simple element, Speak asks about that element; otherwise it asks
    // about the object itself.
    ASSERT_EQ(AccessibleObjectFromEvent(window, focus_event->object, focus_event->child, from_event.put(), &child), S_OK);
    EXPECT_EQ(Speak(from_event.p, child.vt == VT_I4 ? child.lVal : CHILDID_SELF).name, "r3c1");
    bool selection_heard = false;
    // The selection event must name the same child as the focus event, (3,1).
    for (const HeardEvent& e : heard) selection_heard |= e.event == EVENT_OBJECT_SELECTION && e.child == focus_event->child;
    EXPECT_TRUE(selection_heard);

    // An edit that ends is a value change of its cell.
    heard.clear();
    // F2 opens the in-place editor, the grid's child window with id 8; its text is then set
    // directly, and Return ends the edit.
    Press(VK_F2);
    ASSERT_NE(GetDlgItem(window, 8), nullptr);
    SetWindowTextA(GetDlgItem(window, 8), "edited");
    Press(VK_RETURN);
    EXPECT_EQ(grid->GetItemText(3, 1), "edited");
    bool value_heard = false;
    for (const HeardEvent& e : heard) value_heard |= e.event == EVENT_OBJECT_VALUECHANGE && e.child == focus_event->child;
    EXPECT_TRUE(value_heard);

    // A reader's own selection: the owner hears of it as of a user's.
    owner_log = {};
    ComPtr<IAccessible> row, cell;
    // Child 6 is row 5, and its child 4 is column 3, so the cell is (5,3).
    ASSERT_TRUE(ChildObject(table.p, 6, row));
    ASSERT_TRUE(ChildObject(row.p, 4, cell));
    ASSERT_EQ(cell->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, Self()), S_OK);
    EXPECT_EQ(grid->GetFocusCell(), (CellId{5, 3}));
    EXPECT_EQ(grid->GetSelectedRange(), (CellRange{5, 3, 5, 3}));
    // A reader's selection must produce exactly the changing notification followed by the changed
    // one, as a user's would.
    EXPECT_EQ(owner_log.codes, (std::vector<std::int32_t>{notify::kSelectionChanging, notify::kSelectionChanged}));
    // Extending from the anchor (5,3) to the same cell leaves the selection a single cell.
    ASSERT_EQ(cell->accSelect(SELFLAG_EXTENDSELECTION, Child(CHILDID_SELF)), S_OK);
    ComPtr<IAccessible> other;
    ASSERT_TRUE(ChildObject(row.p, 2, other));
    // Adding (5,1) makes two separately selected cells.
    ASSERT_EQ(other->accSelect(SELFLAG_ADDSELECTION, Self()), S_OK);
    EXPECT_EQ(grid->GetSelectedCount(), 2u);
    VARIANT selection;
    VariantInit(&selection);
    // With more than one item selected, the selection comes back as an enumerator (VT_UNKNOWN)
    // rather than as a single object.
    ASSERT_EQ(table->get_accSelection(&selection), S_OK);
    ASSERT_EQ(selection.vt, VT_UNKNOWN);
    ComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(selection.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(enumerator.put())), S_OK);
    VariantClear(&selection);
    // Each object answers for its own interface and those it derives from, and for no other.
    auto answers = [](IUnknown* object, REFIID iid) {
        // out starts non-null (its own address), so a failed QueryInterface must write null to
        // pass the EXPECT_EQ check; a successful one has its reference released at once.
        void* out = &out;
        const HRESULT found = object->QueryInterface(iid, &out);
        if (found == S_OK) static_cast<IUnknown*>(out)->Release();
        else EXPECT_EQ(out, nullptr);
        return found == S_OK;
    };
    EXPECT_TRUE(answers(cell.p, IID_IUnknown) && answers(cell.p, IID_IDispatch) && answers(cell.p, IID_IAccessible));
    EXPECT_FALSE(answers(cell.p, IID_IEnumVARIANT));
    EXPECT_TRUE(answers(enumerator.p, IID_IUnknown) && answers(enumerator.p, IID_IEnumVARIANT));
    EXPECT_FALSE(answers(enumerator.p, IID_IDispatch));
    VARIANT items[3];
    ULONG fetched = 0;
    // Three items are asked for and two exist, so Next must return S_FALSE with fetched set to 2.
    EXPECT_EQ(enumerator->Next(3, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    std::vector<std::string> names;
    for (ULONG i = 0; i < fetched; ++i) {
        ComPtr<IAccessible> item;
        items[i].pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(item.put()));
        names.push_back(Speak(item.p).name);
        VariantClear(&items[i]);
    }
    // The cells come back in column order, (5,1) before (5,3), even though (5,3) was selected
    // first.
    EXPECT_EQ(names, (std::vector<std::string>{"r5c1", "r5c3"}));
    UnhookWinEvent(hook);
    // Cleared so that events from later tests are not recorded.
    listened_window = nullptr;
}

TEST_F(AccessibleGridFixture, AVirtualGridAsksItsOwnerForTheCellsReadWithinCacheHints) {
    // The fixture's filled grid is destroyed and its messages pumped before the virtual grid is
    // created with the separate id 32.
    grid.reset();
    PumpMessages(3, 10);
    grid = std::make_unique<CGridCtrl>();
    grid->SetVirtualMode(true);
    // A million rows hold no texts of their own; every text is asked of the owner through
    // kGetDisplayInfo.
    grid->SetRowCount(1000000);
    grid->SetColumnCount(20);
    grid->SetFixedRowCount(1);
    ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 520, 200}, SharedOwner(), 32));
    window = grid->GetSafeHwnd();
    PumpMessages(3, 10);
    ComPtr<IAccessible> table = Table();
    long rows = 0;
    ASSERT_EQ(table->get_accChildCount(&rows), S_OK);
    EXPECT_EQ(rows, 1000000);
    ComPtr<IAccessible> row, cell;
    // Row 500000 is child 500001, and its child 8 is column 7.
    ASSERT_TRUE(ChildObject(table.p, 500001, row));  // row 500000, far off screen
    owner_log = {};
    ASSERT_TRUE(ChildObject(row.p, 8, cell));
    EXPECT_TRUE(owner_log.codes.empty()) << "handing out an object reads nothing";
    Spoken spoken = Speak(cell.p);
    EXPECT_EQ(spoken.name, "v500000.7");
    // The description is the heading row's cell in column 7, which is also asked of the owner.
    EXPECT_EQ(spoken.description, "Column 7");
    EXPECT_TRUE(spoken.state & STATE_SYSTEM_OFFSCREEN);
    // Every cell filled lies within the cache hint in force, and every hint is closed.
    bool open = false;
    CellRange in_force;
    std::size_t hint = 0, fill = 0;
    for (std::int32_t code : owner_log.codes) {
        if (code == notify::kCacheHint) {
            in_force = owner_log.hints[hint++];
            open = in_force.IsValid();
        } else if (code == notify::kGetDisplayInfo) {
            ASSERT_TRUE(open);
            EXPECT_TRUE(in_force.Contains(owner_log.filled[fill++]));
        }
    }
    EXPECT_FALSE(open);
    EXPECT_GT(fill, 0u);
    // Only the read cell and its column heading are asked for, nothing around them.
    for (const CellId& filled : owner_log.filled)
        EXPECT_TRUE(filled == (CellId{500000, 7}) || filled == (CellId{0, 7}));
}

TEST_F(AccessibleGridFixture, ObjectsOutliveTheGridAndThenAnswerNotConnected) {
    ComPtr<IAccessible> table = Table();
    ComPtr<IAccessible> row, cell;
    ASSERT_TRUE(ChildObject(table.p, 2, row));
    ASSERT_TRUE(ChildObject(row.p, 2, cell));
    // The holders keep the table, row and cell objects alive after the grid window is gone.
    grid.reset();
    PumpMessages(3, 10);
    // Starts at -1, so a 0 afterwards shows that the call cleared its output.
    long count = -1;
    EXPECT_EQ(table->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(count, 0);
    BSTR name = nullptr;
    EXPECT_EQ(cell->get_accName(Self(), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(name, nullptr);
    long left, top, width, height;
    EXPECT_EQ(cell->accLocation(&left, &top, &width, &height, Self()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(cell->accSelect(SELFLAG_TAKEFOCUS, Self()), CO_E_OBJNOTCONNECTED);
    VARIANT focus;
    // focus is not initialised here, so VT_EMPTY can only come from get_accFocus writing it.
    EXPECT_EQ(table->get_accFocus(&focus), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(focus.vt, VT_EMPTY);
}

// Runs the reader program on the grid; its output. The grid answers the
// reader's calls from this thread's messages, so they are pumped meanwhile.
std::string RunReader(HWND grid_window, int row, int column) {
    // The pipe is inheritable so the reader can write to it, but the read end is then made
    // non-inheritable, so the child holds only the write end.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return "no pipe";
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // The command line is the quoted reader path, then the grid's window handle as a decimal
    // integer, then the row and the column.
    std::string line = "\"" + support::testing::windows_path(ZANDOR_GRID_ACCESSIBLE_READER) + "\" " +
                       std::to_string(reinterpret_cast<INT_PTR>(grid_window)) + " " + std::to_string(row) + " " +
                       std::to_string(column);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into its command line, so it is passed the string's mutable buffer;
    // TRUE lets the child inherit the pipe's write end.
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    // The parent's write end is closed straight away, so that once the reader exits no writer is
    // left and ReadFile ends.
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        return "not started";
    }
    // A 60-second limit, in GetTickCount milliseconds.
    const DWORD deadline = GetTickCount() + 60000;
    // Waits up to 50 ms at a time for the reader to exit or for input to arrive, and dispatches
    // messages in between, because the reader's calls reach the grid as messages on this thread.
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0 &&
           GetTickCount() < deadline) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    std::string output;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    CloseHandle(read_end);
    // Ends the reader if it is still running after the deadline.
    TerminateProcess(process.hProcess, 3);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

TEST_F(AccessibleGridFixture, AReaderInAnotherProcessReadsTheGrid) {
    grid->SetFocusCell({4, 2});
    grid->SelectCell({4, 2}, true);
    // The reader must print exactly this state mask, FOCUSED | SELECTED | FOCUSABLE | SELECTABLE,
    // formatted in hex.
    char expected[96];
    std::snprintf(expected, sizeof expected, "rows=12 name=r4c2 state=0x%lx",
                  static_cast<unsigned long>(STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSABLE |
                                             STATE_SYSTEM_SELECTABLE));
    EXPECT_EQ(RunReader(window, 4, 2), expected);
}

}  // namespace
}  // namespace zandor::grid
