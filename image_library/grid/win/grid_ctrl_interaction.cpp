// CGridCtrl's input: the mouse, keys and characters, the in-place editors'
// notifications, capture changes, the edit commands, and the services the
// portable controller asks of the window (capture, cursors, the auto-scroll
// timer, the tracking line, the clipboard, OLE drags, the title tip).
#include <windows.h>

#include <cstring>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/win/grid_ctrl_interaction.h"

namespace zandor::grid {

namespace {

// Reads the live keyboard rather than a message's flags; the high bit (0x8000) of GetKeyState is
// set while the key is down, and key and character messages carry no modifier flags of their own.
KeyState CurrentKeys() {
    return {(GetKeyState(VK_SHIFT) & 0x8000) != 0, (GetKeyState(VK_CONTROL) & 0x8000) != 0};
}
// Mouse messages and OLE drag key states carry MK_ flags, so here the modifiers come from the
// message itself, as they were when it was queued.
KeyState KeysOf(WPARAM mouse_flags) { return {(mouse_flags & MK_SHIFT) != 0, (mouse_flags & MK_CONTROL) != 0}; }
// Signed client coordinates: a captured pointer left of or above the window is negative.
Point PointOf(LPARAM lparam) { return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))}; }

// The copy is byte for byte, so LogicalFont has to match LOGFONTA field by field; the assertion
// checks only that the two sizes agree.
LOGFONTA ToLogFont(const LogicalFont& font) {
    static_assert(sizeof(LOGFONTA) == sizeof(LogicalFont), "the logical-font record is the platform's");
    LOGFONTA out;
    std::memcpy(&out, &font, sizeof out);
    return out;
}

// Any other value, kNone included, becomes DROPEFFECT_NONE, which refuses the drop.
DWORD EffectOf(DropEffect effect) {
    switch (effect) {
    case DropEffect::kCopy: return DROPEFFECT_COPY;
    case DropEffect::kMove: return DROPEFFECT_MOVE;
    default: return DROPEFFECT_NONE;
    }
}

}  // namespace

// --- drop target ---

DWORD GridInteractionState::OnDragEnter(POINT client, DWORD key_state, bool has_text) {
    // The drop handlers only convert: client POINT to Point, the MK_ key state through KeysOf, and
    // the controller's effect back to a DROPEFFECT value.
    return EffectOf(grid.OnDragEnter({client.x, client.y}, KeysOf(key_state), has_text));
}
DWORD GridInteractionState::OnDragOver(POINT client, DWORD key_state, bool has_text) {
    return EffectOf(grid.OnDragOver({client.x, client.y}, KeysOf(key_state), has_text));
}
void GridInteractionState::OnDragLeave() { grid.OnDragLeave(); }
bool GridInteractionState::OnDrop(POINT client, const char* data, std::size_t size) {
    return grid.OnDrop({client.x, client.y}, data, size);
}

// --- attaching ---

void CGridCtrl::AttachInteraction() {
    // The state is created first because the drop target is registered with a pointer to it as its
    // handler; the tip window exists only when the title_tips option is set.
    interaction_ = std::make_unique<GridInteractionState>(*this);
    if (Options().title_tips) interaction_->tip.Create(window_);
    interaction_->drop_target.Register(window_, interaction_.get());
}

// Does nothing when nothing is attached, so a second call is harmless; the edit ends and the
// auto-scroll timer stops before the tip and the drop target are released.
void CGridCtrl::DetachInteraction() {
    if (!interaction_) return;
    EndEditing();
    KillTimer(window_, kAutoScrollTimerId);
    interaction_->drop_target.Revoke();
    interaction_->tip.Destroy();
    // Text this grid put on the clipboard stays there after it.
    win::FlushClipboardIfOurs();
    // From here on HandleInteractionMessage returns false for every message, leaving all of them
    // to default handling.
    interaction_.reset();
}

// --- the dispatch ---

bool CGridCtrl::HandleInteractionMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    // Returning false sends the message on to default handling; handled messages answer 0 unless
    // their case sets something else.
    if (!interaction_) return false;
    result = 0;
    switch (message) {
    case WM_LBUTTONDOWN: OnLeftButtonDown(PointOf(lparam), KeysOf(wparam)); return true;
    case WM_LBUTTONUP: OnLeftButtonUp(PointOf(lparam), KeysOf(wparam)); return true;
    case WM_LBUTTONDBLCLK: OnLeftButtonDoubleClick(PointOf(lparam), KeysOf(wparam)); return true;
    case WM_RBUTTONUP: OnRightButtonUp(PointOf(lparam)); return true;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lparam), KeysOf(wparam)); return true;
    case WM_TIMER:
        // Only the grid's own auto-scroll timer is handled; a timer message carries no point, so
        // the pointer is read from the cursor and converted to client coordinates.
        if (wparam != kAutoScrollTimerId) return false;
        {
            POINT pointer;
            GetCursorPos(&pointer);
            ScreenToClient(window_, &pointer);
            OnAutoScrollTimer({pointer.x, pointer.y});
        }
        return true;
    case WM_SETCURSOR:
        // The grid sets the cursor only over its client area and only while a mouse mode is
        // active; answering TRUE stops default handling from putting the class cursor back.
        if (LOWORD(lparam) != HTCLIENT || GetMouseMode() == MouseMode::kNothing) return false;
        ShowCursor(interaction_->cursor);
        result = TRUE;
        return true;
    case WM_CAPTURECHANGED:
        // Our own release is no loss; another window taking the capture is.
        if (reinterpret_cast<HWND>(lparam) != window_ && !interaction_->releasing_capture) OnCaptureLost();
        // Returns false even when handled, so default processing still sees the capture change.
        return false;
    case WM_KEYDOWN:
        // The tip goes on a key press, with the capture it holds.
        HideTitleTip();
        // A true result from OnKeyDown means the controller used the key, Tab included.
        if (OnKeyDown(static_cast<std::uint32_t>(wparam), CurrentKeys())) return true;
        // Tab past the last cell (or before the first) moves on in the dialog.
        if (wparam == VK_TAB) {
            HWND parent = GetParent(window_);
            // Posted rather than sent; with lparam 0, a wparam of 1 moves to the previous control
            // and 0 to the next.
            if (parent) PostMessageA(parent, WM_NEXTDLGCTL, CurrentKeys().shift ? 1 : 0, 0);
            return true;
        }
        return false;
    case WM_CHAR: OnCharacter(static_cast<std::uint32_t>(wparam), CurrentKeys()); return true;
    // The same path as WM_CHAR, with the last argument marking the character as one from the input
    // method.
    case WM_IME_CHAR: OnCharacter(static_cast<std::uint32_t>(wparam), CurrentKeys(), true); return true;
    // The controller's answer decides which keys (arrows, Tab, characters) the dialog manager
    // hands to the grid instead of keeping them.
    case WM_GETDLGCODE: result = GetDialogCode(CurrentKeys()); return true;
    case WM_GETOBJECT:
        result = interaction_->accessibility.AnswerGetObject(wparam, lparam);
        // An answer of 0 counts as unhandled, so default processing answers instead.
        return result != 0;
    case WM_SIZE:
        // A size change ends the open edit before the layout follows.
        EndEditing();
        return false;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        // The id and the code are checked before the record is read as the larger
        // EndEditNotification.
        if (!header || header->idFrom != win::kEditorControlId || static_cast<int>(header->code) != win::kEndEditCode)
            return false;
        const auto* record = reinterpret_cast<const win::EndEditNotification*>(lparam);
        // The editor is forgotten first, so nothing routes commands to it or closes it again while
        // the end of the edit is handled.
        interaction_->editor = nullptr;
        const std::int32_t row = record->row, column = record->column;
        OnEndInPlaceEdit(row, column, record->text ? record->text : "", record->last_key, CurrentKeys());
        // interaction_ is checked again because it may no longer exist once OnEndInPlaceEdit
        // returns.
        if (interaction_) interaction_->accessibility.OnEditEnded(row, column);
        return true;
    }
    case WM_COMMAND:
        // A control sends its handle in lparam; menu and accelerator commands have lparam 0 and go
        // to OnCommand. HIWORD is the editor's notification code.
        if (LOWORD(wparam) == win::kEditorControlId && lparam) {
            win::OnInPlaceEditorCommand(interaction_->editor, HIWORD(wparam));
            return true;
        }
        return OnCommand(LOWORD(wparam));
    default:
        return false;
    }
}

// --- editors ---

EditorHandle CGridCtrl::OpenEditor(CGridCellBase& cell, std::int32_t row, std::int32_t column, Rect rect, Point,
                                   std::uint32_t, std::uint32_t first_key) {
    // A text editor unless the cell is a CGridCell whose edit kind asks for a decimal, integer or
    // drop-down list editor; only the list also takes the cell's options.
    if (!interaction_ || !window_) return nullptr;
    win::EditorRequest request;
    request.kind = win::EditorKind::kText;
    if (auto* stored = dynamic_cast<CGridCell*>(&cell)) {
        switch (stored->GetEditKind()) {
        case EditKind::kDecimal: request.kind = win::EditorKind::kDecimal; break;
        case EditKind::kInteger: request.kind = win::EditorKind::kInteger; break;
        case EditKind::kDropDownList:
            request.kind = win::EditorKind::kDropDownList;
            request.options = stored->GetOptions();
            break;
        default: break;
        }
    }
    request.grid = window_;
    request.cell = RECT{rect.left, rect.top, rect.right, rect.bottom};
    request.row = row;
    request.column = column;
    request.text.assign(cell.GetText());
    request.format = cell.GetFormat();
    const LogicalFont* font = cell.GetFont();
    if (!font) font = GetGridFont();
    // The font is the cell's own, else the grid's; the handle is kept in editor_font, which
    // releases the previous one, so it lives as long as the editor uses it.
    if (font) {
        const LOGFONTA logical = ToLogFont(*font);
        interaction_->editor_font.reset(CreateFontIndirectA(&logical));
        request.font = interaction_->editor_font.get();
    }
    request.first_key = first_key;
    request.first_key_from_navigation = FirstKeyFromNavigation();
    // The editor is kept so WM_COMMAND can route to it, and is also returned as the controller's
    // opaque handle.
    interaction_->editor = win::OpenInPlaceEditor(request);
    return interaction_->editor;
}

void CGridCtrl::ForwardKeyToEditor(EditorHandle editor, std::uint32_t key) {
    // Handles are the InPlaceEditor pointers returned by OpenEditor, cast back.
    win::ForwardKeyToInPlaceEditor(static_cast<win::InPlaceEditor*>(editor), key);
}

void CGridCtrl::CloseEditor(EditorHandle editor) { win::EndInPlaceEditor(static_cast<win::InPlaceEditor*>(editor)); }

// --- services ---

void CGridCtrl::TakeFocus() {
    // Does nothing when the grid already has focus, so no focus-change messages are sent.
    if (window_ && GetFocus() != window_) SetFocus(window_);
}

void CGridCtrl::SetMouseCapture(bool capture) {
    if (!window_) return;
    if (capture) {
        SetCapture(window_);
    } else if (GetCapture() == window_) {
        // ReleaseCapture sends WM_CAPTURECHANGED before it returns; the flag tells that handler
        // the loss is the grid's own doing and must not call OnCaptureLost.
        if (interaction_) interaction_->releasing_capture = true;
        ReleaseCapture();
        if (interaction_) interaction_->releasing_capture = false;
    }
}

void CGridCtrl::ShowCursor(CursorShape shape) {
    // The shape is kept so WM_SETCURSOR can show it again; shapes without a case show the arrow.
    if (interaction_) interaction_->cursor = shape;
    LPCSTR id = IDC_ARROW;
    switch (shape) {
    case CursorShape::kSizeColumns: id = IDC_SIZEWE; break;
    case CursorShape::kSizeRows: id = IDC_SIZENS; break;
    case CursorShape::kWait: id = IDC_WAIT; break;
    default: break;
    }
    SetCursor(LoadCursorA(nullptr, id));
}

void CGridCtrl::SetAutoScrollTimer(bool running) {
    if (!window_) return;
    // Setting the same timer id again replaces the running timer and restarts its interval.
    if (running)
        SetTimer(window_, kAutoScrollTimerId, Options().auto_scroll_interval_ms, nullptr);
    else
        KillTimer(window_, kAutoScrollTimerId);
}

void CGridCtrl::InvertTrackingLine(Axis axis, std::int32_t coordinate) {
    // InvertRect flips the pixels, so inverting the same coordinate twice erases the line and
    // calls must come in pairs. The horizontal axis draws an upright line: coordinate 100 inverts
    // x 100 and 101 over the full client height.
    if (!window_ || coordinate < 0) return;
    RECT client;
    GetClientRect(window_, &client);
    const RECT line = axis == Axis::kHorizontal ? RECT{coordinate, client.top, coordinate + 2, client.bottom}
                                                : RECT{client.left, coordinate, client.right, coordinate + 2};
    HDC dc = GetDC(window_);
    if (!dc) return;
    InvertRect(dc, &line);
    ReleaseDC(window_, dc);
}

void CGridCtrl::ClipCursor(const Rect* rect) {
    // A null rectangle, or no window, frees the cursor.
    if (!rect || !window_) {
        ::ClipCursor(nullptr);
        return;
    }
    RECT clip{rect->left, rect->top, rect->right, rect->bottom};
    // The two POINTs are the rectangle's corners, turned from client into screen coordinates,
    // which ClipCursor expects.
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&clip), 2);
    ::ClipCursor(&clip);
}

void CGridCtrl::PostCommandToOwner() {
    if (!window_) return;
    // The command goes to the owner, or the parent when there is none, with the control id,
    // notification code 0 and the grid's handle.
    HWND owner = GetWindow(window_, GW_OWNER);
    if (!owner) owner = GetParent(window_);
    if (owner)
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window_), 0), reinterpret_cast<LPARAM>(window_));
}

bool CGridCtrl::PutTextOnClipboard(const std::string& text) { return win::PutTextOnClipboard(text); }
bool CGridCtrl::ReadClipboardText(const TextBlockReader& read) { return win::UseClipboardText(read); }
bool CGridCtrl::ClipboardHasText() { return win::ClipboardHasText(); }

DropEffect CGridCtrl::RunDragDrop(const std::string& text) {
    // The hotspot stays at 0,0 when there is no drag image; OwnedImage destroys the image list on
    // every way out, once the drag is over.
    POINT hotspot{};
    struct OwnedImage {
        HIMAGELIST list;
        ~OwnedImage() {
            if (list) ImageList_Destroy(list);
        }
    } image{CreateDragImage(&hotspot)};
    // Drag results other than copy or move report that nothing was dropped.
    switch (win::RunTextDrag(text, image.list, hotspot)) {
    case win::DropResult::kCopy: return DropEffect::kCopy;
    case win::DropResult::kMove: return DropEffect::kMove;
    default: return DropEffect::kNone;
    }
}

void CGridCtrl::ShowTitleTip(CellId cell, const Rect& cell_rect, const Rect& tip_rect, const std::string& text) {
    // Does nothing when the tip window was never created, which is the case when title tips are
    // off.
    if (!interaction_ || !interaction_->tip.Window()) return;
    CGridCellBase* c = GetCell(cell.row, cell.column);
    if (!c) return;
    const LogicalFont* font = c->GetFont();
    if (!font) font = GetGridFont();
    if (!font) return;
    // The cell's own background only; otherwise the tooltip colour.
    Colour back = kDefaultColour;
    if (auto* stored = dynamic_cast<CGridCell*>(c)) {
        (void)stored;
        back = c->GetBackColour();
        // A background equal to the default cell's counts as none: only a CGridCell with its own
        // colour passes it on; otherwise CLR_INVALID leaves the tip its tooltip colour.
        if (back == c->GetDefaultCell()->GetBackColour()) back = kDefaultColour;
    }
    const RECT cell_r{cell_rect.left, cell_rect.top, cell_rect.right, cell_rect.bottom};
    const RECT tip_r{tip_rect.left, tip_rect.top, tip_rect.right, tip_rect.bottom};
    interaction_->tip.Show(cell_r, tip_r, text, ToLogFont(*font), back == kDefaultColour ? CLR_INVALID : back,
                           c->GetTextColour());
}

void CGridCtrl::HideTitleTip() {
    if (interaction_) interaction_->tip.Hide();
}

void CGridCtrl::UpdateNow() {
    // Paints whatever is invalid at once instead of waiting for WM_PAINT to come out of the queue.
    if (window_) UpdateWindow(window_);
}

}  // namespace zandor::grid
