/*
 * Opens an editor over one grid cell: an EDIT control for text and numbers, or a drop-down
 * COMBOBOX list. The control's window procedure is replaced, and the InPlaceEditor is found again
 * through a window property. Handle filters keys, rejects characters a number cannot take, and
 * widens text editors as they grow. End sends the final text to the grid as a WM_NOTIFY with
 * kEndEditCode and then destroys the control. The object deletes itself on WM_NCDESTROY, so a
 * pointer from OpenInPlaceEditor is valid only while the control's window exists; the free
 * functions accept null.
 */
#include "image_library/grid/win/in_place_edit.h"

#include <algorithm>
#include <new>

#include "image_library/grid/core/number_edit_filter.h"
#include "support/win/guarded_entry.h"

namespace zandor::grid::win {

namespace {
constexpr char kSelfProperty[] = "ZGridEditor.self";
// Bits of request_.format: right alignment wins when both bits are set.
constexpr std::uint32_t kFormatCentre = 0x1, kFormatRight = 0x2;

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    // One extra byte for the terminator; the string is then cut to the count actually copied,
    // which is 0 on failure.
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    const int got = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

bool IsMoveKey(WPARAM key) {
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_PRIOR || key == VK_NEXT;
}
// The high bit of GetKeyState is set while the key is held down.
bool ControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
}  // namespace

class InPlaceEditor {
public:
    explicit InPlaceEditor(const EditorRequest& request) : request_(request) {}

    bool Create();
    void End(std::uint32_t last_key);
    void Forward(std::uint32_t key) {
        // Codes above 127 are posted as IME characters, the way ApplyFirstKey posts the first key.
        if (window_) PostMessageA(window_, key > 127 ? WM_IME_CHAR : WM_CHAR, key, 0);
    }
    void OnCommand(WORD code) {
        // Closing the drop-down part of a list ends the edit with no key.
        if (code == CBN_CLOSEUP) End(0);
    }
    HWND Window() const { return window_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Default(UINT message, WPARAM wparam, LPARAM lparam) {
        return CallWindowProcA(base_procedure_, window_, message, wparam, lparam);
    }
    void ApplyFirstKey();
    void Grow();
    bool IsNumber() const { return request_.kind == EditorKind::kDecimal || request_.kind == EditorKind::kInteger; }
    bool IsList() const { return request_.kind == EditorKind::kDropDownList; }
    std::string CurrentText() const;

    EditorRequest request_;
    HWND window_ = nullptr;
    WNDPROC base_procedure_ = nullptr;
    // Set by the first End, so a focus loss or a second End caused by the notification or the
    // destroy does nothing.
    bool ending_ = false;
    // Number and list editors end on the release of Tab, Return or Escape, but
    // only of a press they saw: the press that opened the editor is not theirs.
    bool ending_key_pressed_ = false;
    // The grid's client area when the editor opened, used as the limit for Grow.
    RECT grid_client_{};
};

bool InPlaceEditor::Create() {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(request_.grid, GWLP_HINSTANCE));
    GetClientRect(request_.grid, &grid_client_);
    const RECT& c = request_.cell;
    if (IsList()) {
        const int cell_height = c.bottom - c.top + 1;
        // The combo's height includes its dropped list: the field plus four cell heights plus a
        // scroll bar. For example, a cell 20 tall with a 17-pixel bar gives 117.
        const int height = cell_height + 4 * cell_height + GetSystemMetrics(SM_CYHSCROLL);
        window_ = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL,
                                  c.left, c.top, c.right - c.left + 1, height, request_.grid,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorControlId)), instance, nullptr);
    } else {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
        if (request_.format & kFormatRight)
            style |= ES_RIGHT;
        else if (request_.format & kFormatCentre)
            style |= ES_CENTER;
        window_ = CreateWindowExA(0, "EDIT", request_.text.c_str(), style, c.left, c.top, c.right - c.left + 1,
                                  c.bottom - c.top + 1, request_.grid,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorControlId)), instance, nullptr);
    }
    if (!window_) return false;
    if (request_.font) SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(request_.font), FALSE);
    // The property is set before the procedure is replaced, so the first message the new procedure
    // sees finds its object.
    SetPropA(window_, kSelfProperty, this);
    base_procedure_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InPlaceEditor::Procedure)));

    if (IsList()) {
        HDC dc = GetDC(window_);
        HGDIOBJ old = request_.font ? SelectObject(dc, request_.font) : nullptr;
        int widest = 0;
        for (const std::string& option : request_.options) {
            SendMessageA(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option.c_str()));
            SIZE size{};
            GetTextExtentPoint32A(dc, option.c_str(), static_cast<int>(option.size()), &size);
            widest = std::max<int>(widest, size.cx);
        }
        SIZE space{};
        GetTextExtentPoint32A(dc, " ", 1, &space);
        if (old) SelectObject(dc, old);
        ReleaseDC(window_, dc);
        // The dropped list is as wide as the widest option, plus a scroll bar and a space on each
        // side. The combo itself is widened when the cell is narrower than that.
        const int drop_width = widest + GetSystemMetrics(SM_CXVSCROLL) + 2 * space.cx;
        SendMessageA(window_, CB_SETDROPPEDWIDTH, drop_width, 0);
        const int cell_width = request_.cell.right - request_.cell.left + 1;
        if (cell_width < drop_width)
            SetWindowPos(window_, nullptr, 0, 0, drop_width, request_.cell.bottom - request_.cell.top + 1 +
                         4 * (request_.cell.bottom - request_.cell.top + 1) + GetSystemMetrics(SM_CYHSCROLL),
                         SWP_NOMOVE | SWP_NOZORDER);
        // The selection field as high as the cell (the border is outside the item height).
        SendMessageA(window_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max<LONG>(request_.cell.bottom - request_.cell.top - 5, 1));
        const LRESULT found = SendMessageA(window_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(request_.text.c_str()));
        // The cell's text is selected only when it matches an option exactly; otherwise the list
        // opens with nothing selected.
        if (found != CB_ERR) SendMessageA(window_, CB_SETCURSEL, found, 0);
        SetFocus(window_);
        // Lists return before ApplyFirstKey, so the key that opened the editor has no effect on
        // them.
        return true;
    }
    SetFocus(window_);
    ApplyFirstKey();
    return true;
}

void InPlaceEditor::ApplyFirstKey() {
    const int length = GetWindowTextLengthA(window_);
    // Depending on the opening key, the caret goes to the end (optionally followed by a
    // backspace), or all the text is selected (optionally followed by the key typed over it).
    switch (ClassifyFirstKey(request_.first_key, request_.first_key_from_navigation)) {
    case FirstKeyAction::kCaretAtEnd:
        SendMessageA(window_, EM_SETSEL, length, length);
        break;
    case FirstKeyAction::kCaretAtEndThenBackspace:
        SendMessageA(window_, EM_SETSEL, length, length);
        SendMessageA(window_, WM_CHAR, VK_BACK, 0);
        break;
    case FirstKeyAction::kSelectAll:
        SendMessageA(window_, EM_SETSEL, 0, -1);
        break;
    case FirstKeyAction::kSelectAllThenType:
        SendMessageA(window_, EM_SETSEL, 0, -1);
        // Posted rather than sent, so the character arrives after the selection and replaces it.
        PostMessageA(window_, request_.first_key > 127 ? WM_IME_CHAR : WM_CHAR, request_.first_key, 0);
        break;
    }
}

// Text editors widen to the right as the text grows, up to the grid's width.
void InPlaceEditor::Grow() {
    // Text editors are measured with two spaces of room; number editors get 5 pixels instead.
    const std::string text = CurrentText() + (IsNumber() ? "" : "  ");
    HDC dc = GetDC(window_);
    HGDIOBJ old = request_.font ? SelectObject(dc, request_.font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(window_, dc);
    RECT rect;
    GetWindowRect(window_, &rect);
    MapWindowPoints(nullptr, request_.grid, reinterpret_cast<POINT*>(&rect), 2);
    const int wanted = size.cx + (IsNumber() ? 5 : 0);
    // Editors only ever grow; they never shrink.
    if (wanted <= rect.right - rect.left) return;
    // The right edge stops at the grid's client edge. For example, left 100, wanted 300 and grid
    // right 350 give a width of 250.
    const int right = std::min<int>(rect.left + wanted, grid_client_.right);
    SetWindowPos(window_, nullptr, 0, 0, right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
}

std::string InPlaceEditor::CurrentText() const {
    if (!IsList()) return WindowText(window_);
    const LRESULT index = SendMessageA(window_, CB_GETCURSEL, 0, 0);
    // With no selection the original text is returned, which is how Escape in a list, by clearing
    // the selection, keeps the old value.
    if (index == CB_ERR) return request_.text;
    const LRESULT length = SendMessageA(window_, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return request_.text;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(window_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void InPlaceEditor::End(std::uint32_t last_key) {
    if (ending_ || !window_) return;
    ending_ = true;
    // Without memory for the typed text the edit still ends, keeping the old text.
    std::string text;
    if (!support::GuardedRun([&] { text = CurrentText(); })) text = request_.text;
    EndEditNotification record{};
    record.header.hwndFrom = window_;
    record.header.idFrom = kEditorControlId;
    record.header.code = static_cast<UINT>(kEndEditCode);
    record.row = request_.row;
    record.column = request_.column;
    record.mask = 5;
    // The pointer is valid only during the SendMessage below, while `text` is alive.
    record.text = text.c_str();
    record.last_key = last_key;
    // Copied to a local because the grid may destroy the editor while handling the notification,
    // which deletes this object; only the copy is used afterwards.
    HWND window = window_;
    SendMessageA(request_.grid, WM_NOTIFY, kEditorControlId, reinterpret_cast<LPARAM>(&record));
    // Closing destroys the window, and this object with it.
    if (IsWindow(window)) DestroyWindow(window);
}

LRESULT InPlaceEditor::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_GETDLGCODE:
        // Asks the dialog manager to pass Tab, Return and Escape to the control too.
        return DLGC_WANTALLKEYS;
    case WM_KILLFOCUS: {
        const LRESULT r = Default(message, wparam, lparam);
        // Focus moving into the list's own drop-down part is not a loss.
        if (!ending_ && !(IsList() && reinterpret_cast<HWND>(wparam) && IsChild(window_, reinterpret_cast<HWND>(wparam))))
            End(0);
        return r;
    }
    case WM_SYSCHAR:
        // Alt-key characters are swallowed by text editors; lists pass them on.
        if (!IsList()) return 0;
        break;
    case WM_KEYDOWN:
        if ((IsNumber() || IsList()) && (wparam == VK_TAB || wparam == VK_RETURN || wparam == VK_ESCAPE))
            ending_key_pressed_ = true;
        if (wparam == VK_ESCAPE && (IsNumber() || IsList())) {
            // Escape puts the old text back as soon as it is pressed; the edit ends on release.
            if (IsNumber()) SetWindowTextA(window_, request_.text.c_str());
            if (IsList()) SendMessageA(window_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            return 0;
        }
        if (!IsList() && !IsNumber() && (wparam == VK_TAB || wparam == VK_RETURN || wparam == VK_ESCAPE)) {
            if (wparam == VK_ESCAPE) SetWindowTextA(window_, request_.text.c_str());
            End(static_cast<std::uint32_t>(wparam));
            return 0;
        }
        if (IsMoveKey(wparam)) {
            // A list ends only with Ctrl held. A text editor opened by the mouse also needs Ctrl;
            // one opened by a key ends on any move key.
            const bool ends = IsList() ? ControlDown()
                                       : (request_.first_key != kFirstKeyFromMouse || ControlDown());
            if (ends) {
                End(static_cast<std::uint32_t>(wparam));
                return 0;
            }
        }
        // Swallowed on the way down; for number and list editors the edit ends on release, in
        // WM_KEYUP.
        if ((IsNumber() || IsList()) && (wparam == VK_TAB || wparam == VK_RETURN)) return 0;
        break;
    case WM_KEYUP:
        if ((IsNumber() || IsList()) && (wparam == VK_TAB || wparam == VK_RETURN || wparam == VK_ESCAPE) &&
            ending_key_pressed_) {
            End(static_cast<std::uint32_t>(wparam));
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters of the ending keys are never passed to the control.
        if (wparam == VK_TAB || wparam == VK_RETURN || wparam == VK_ESCAPE) return 0;
        if (IsNumber()) {
            DWORD from = 0, to = 0;
            SendMessageA(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            // The character is checked against the current text and selection range; a rejected
            // one beeps and is dropped.
            if (!NumberEditAccepts(static_cast<unsigned char>(wparam), request_.kind == EditorKind::kDecimal,
                                   WindowText(window_), from, to)) {
                MessageBeep(static_cast<UINT>(-1));
                return 0;
            }
        }
        if (!IsList()) {
            const LRESULT r = Default(message, wparam, lparam);
            // Grow runs after the control has inserted the character, so it measures the new text.
            Grow();
            return r;
        }
        break;
    case WM_NCDESTROY: {
        const LRESULT r = Default(message, wparam, lparam);
        RemovePropA(window_, kSelfProperty);
        window_ = nullptr;
        // WM_NCDESTROY is the window's last message, so the object deletes itself here and nothing
        // may touch it afterwards.
        delete this;
        return r;
    }
    default:
        break;
    }
    return Default(message, wparam, lparam);
}

LRESULT CALLBACK InPlaceEditor::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = static_cast<InPlaceEditor*>(GetPropA(window, kSelfProperty));
    // A window without the property is handled by the default procedure.
    if (!self) return DefWindowProcA(window, message, wparam, lparam);
    return support::GuardedWindowMessage(window, message, wparam, lparam,
                                         [&] { return self->Handle(message, wparam, lparam); });
}

InPlaceEditor* OpenInPlaceEditor(const EditorRequest& request) {
    // Returns null both when memory runs out and when the control cannot be created.
    auto* editor = new (std::nothrow) InPlaceEditor(request);
    if (!editor) return nullptr;
    if (!editor->Create()) {
        HWND window = editor->Window();
        if (window)
            DestroyWindow(window);  // deletes the editor
        else
            delete editor;
        return nullptr;
    }
    return editor;
}

void EndInPlaceEditor(InPlaceEditor* editor) {
    // Ends with no key; the grid still receives the end notification.
    if (editor) editor->End(0);
}

void ForwardKeyToInPlaceEditor(InPlaceEditor* editor, std::uint32_t key) {
    if (editor) editor->Forward(key);
}

HWND InPlaceEditorWindow(InPlaceEditor* editor) { return editor ? editor->Window() : nullptr; }

void OnInPlaceEditorCommand(InPlaceEditor* editor, WORD code) {
    if (editor) editor->OnCommand(code);
}

}  // namespace zandor::grid::win
