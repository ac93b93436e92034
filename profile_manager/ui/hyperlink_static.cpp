/*
 * Turns an existing static control into a web link by subclassing it, with the HyperLinkStatic
 * pointer passed as subclass data so the static callbacks reach the object. Attach sets SS_NOTIFY,
 * fills in empty text, picks a hand cursor, builds an underlined copy of the control's font, fits
 * the control to its text and adds a tool tip owned by the parent. The subclass then paints the
 * text itself in one of three colours, starts a polling timer on mouse movement to end the hover,
 * and refits the control when its text changes. WM_NCDESTROY on the control or the tool tip clears
 * the matching handle, so the destructor touches only windows still alive.
 */
#include "profile_manager/ui/hyperlink_static.h"

#include "support/core/guarded_call.h"

#include "support/win/dialog.h"

#include <commctrl.h>

namespace ostavel::ui {
namespace {
// One id serves both subclasses, each on its own window; removing a subclass needs the same
// procedure and id.
constexpr UINT_PTR kSubclassId = 0x4F53;
constexpr UINT_PTR kHoverTimer = 1;
// The hover ends within about one interval after the cursor leaves.
constexpr UINT kHoverTimerMilliseconds = 100;
constexpr int kHandCursorId = 106;
}  // namespace

HyperLinkStatic::~HyperLinkStatic() {
    // Only while the control lives: the timer and subclass are removed so that no later message
    // reaches a destroyed object.
    if (control_) {
        KillTimer(control_, kHoverTimer);
        RemoveWindowSubclass(control_, &HyperLinkStatic::SubclassProcedure, kSubclassId);
    }
    if (tooltip_) DestroyWindow(tooltip_);
    // Only the copied cursor is destroyed; the system hand from LoadCursorA(nullptr, ...) is
    // shared.
    if (hand_owned_ && hand_) DestroyCursor(hand_);
}

void HyperLinkStatic::Attach(HWND control, const std::string& address) {
    control_ = control;
    address_ = address;
    // With a null control only the address is kept, and later calls check control_ before using
    // it.
    if (!control_) return;
    SetWindowLongPtrA(control_, GWL_STYLE, GetWindowLongPtrA(control_, GWL_STYLE) | SS_NOTIFY);
    if (support::WindowText(control_).empty()) SetWindowTextA(control_, address_.c_str());
    LoadHandCursor();

    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control_, WM_GETFONT, 0, 0));
    LOGFONTA description{};
    // With no font set, no underlined font is made, and Paint then draws the hover state with the
    // plain font.
    if (font && GetObjectA(font, sizeof(description), &description)) {
        description.lfUnderline = TRUE;
        underlined_.reset(CreateFontIndirectA(&description));
    }
    FitToText();

    // The parent is the owner, so the tool tip is destroyed along with the parent window.
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetParent(control_), nullptr, nullptr,
                               nullptr);
    if (tooltip_) {
        SetWindowSubclass(tooltip_, &HyperLinkStatic::TooltipProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
        TOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V1_SIZE;
        // TTF_IDISHWND makes uId the control's handle, so the whole control is the tool;
        // TTF_SUBCLASS lets the tool tip watch the mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = GetParent(control_);
        tool.uId = reinterpret_cast<UINT_PTR>(control_);
        tool.lpszText = address_.data();
        SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The subclass goes on last, so the SetWindowTextA and SetWindowPos calls above reach the
    // plain static without refitting or hover handling.
    SetWindowSubclass(control_, &HyperLinkStatic::SubclassProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void HyperLinkStatic::SetVisited(bool visited) {
    visited_ = visited;
    // Repaints so the new colour shows.
    if (control_) InvalidateRect(control_, nullptr, TRUE);
}

void HyperLinkStatic::LoadHandCursor() {
    char folder[MAX_PATH];
    UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    // A length of MAX_PATH or more means the buffer was too small, so that path is skipped.
    if (length > 0 && length < MAX_PATH) {
        std::string path = std::string(folder) + "\\winhlp32.exe";
        support::unique_hmodule help(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (help) {
            if (HCURSOR shared = LoadCursorA(help.get(), MAKEINTRESOURCEA(kHandCursorId))) {
                // A copy is taken because `help` frees the module, and its cursor with it, at the
                // end of this block.
                hand_ = static_cast<HCURSOR>(CopyImage(shared, IMAGE_CURSOR, 0, 0, 0));
                hand_owned_ = hand_ != nullptr;
            }
        }
    }
    if (!hand_) hand_ = LoadCursorA(nullptr, IDC_HAND);
}

// Keeps the control's alignment while it shrinks or grows to its text.
void HyperLinkStatic::FitToText() {
    HWND parent = GetParent(control_);
    RECT rect;
    GetWindowRect(control_, &rect);
    // Screen coordinates become parent client coordinates, the frame that SetWindowPos uses for a
    // child.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    std::string text = support::WindowText(control_);
    SIZE extent{};
    {
        support::window_dc dc(control_);
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(control_, WM_GETFONT, 0, 0));
        // Measures with the font Paint will use, or with the stock GUI font when the control has
        // none.
        support::select_object chosen(dc.get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
        GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    }
    LONG_PTR style = GetWindowLongPtrA(control_, GWL_STYLE);
    LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    LONG left = rect.left, top = rect.top;
    switch (style & SS_TYPEMASK) {
    // Worked case: a slot 340 wide holding text 180 wide moves left by (340 - 180) / 2 = 80. An
    // odd difference rounds down.
    case SS_CENTER: left += (width - extent.cx) / 2; break;
    case SS_RIGHT: left += width - extent.cx; break;
    default: break;
    }
    if (style & SS_CENTERIMAGE) top += (height - extent.cy) / 2;
    // The control becomes exactly the text's size, so Paint can draw at its top-left corner and
    // the hover rectangle matches the text.
    SetWindowPos(control_, nullptr, left, top, extent.cx, extent.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void HyperLinkStatic::SetHovering(bool hovering) {
    // Repeated mouse moves while hovering neither restart the timer nor repaint.
    if (hovering == hovering_) return;
    hovering_ = hovering;
    if (hovering_)
        SetTimer(control_, kHoverTimer, kHoverTimerMilliseconds, nullptr);
    else
        KillTimer(control_, kHoverTimer);
    InvalidateRect(control_, nullptr, TRUE);
}

void HyperLinkStatic::Paint() {
    support::paint_dc dc(control_);
    RECT client;
    GetClientRect(control_, &client);
    // The parent's own background shows through the text.
    HWND parent = GetParent(control_);
    // The parent is asked for the brush it would give a plain static, so the parent's background
    // shows; the 3D face colour is used when it returns none.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(control_)));
    FillRect(dc.get(), &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    HFONT font = hovering_ && underlined_ ? underlined_.get()
                                         : reinterpret_cast<HFONT>(SendMessageA(control_, WM_GETFONT, 0, 0));
    support::select_object chosen(dc.get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc.get(), TRANSPARENT);
    // Hovering takes precedence over visited, and visited over normal.
    SetTextColor(dc.get(), hovering_ ? kHoverColor : visited_ ? kVisitedColor : kNormalColor);
    std::string text = support::WindowText(control_);
    // DT_NOPREFIX shows '&' literally instead of as an accelerator mark.
    DrawTextA(dc.get(), text.c_str(), static_cast<int>(text.size()), &client, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT HyperLinkStatic::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    // Paint fills the background itself, so erasing here is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
        // Without a hand cursor the static's default handling chooses the cursor.
        if (hand_) {
            SetCursor(hand_);
            return TRUE;
        }
        break;
    // Breaks instead of returning, so the static also sees the move.
    case WM_MOUSEMOVE: SetHovering(true); break;
    case WM_TIMER:
        if (wparam == kHoverTimer) {
            // No leave message comes when the mouse moves off quickly; look where it is.
            POINT cursor;
            GetCursorPos(&cursor);
            RECT rect;
            GetWindowRect(control_, &rect);
            // Both rectangles are in screen coordinates, as GetCursorPos reports.
            if (!PtInRect(&rect, cursor)) SetHovering(false);
            return 0;
        }
        break;
    case WM_SETTEXT: {
        // The static stores the new text first; only then can FitToText measure it.
        LRESULT result = DefSubclassProc(control_, message, wparam, lparam);
        FitToText();
        InvalidateRect(control_, nullptr, TRUE);
        return result;
    }
    default: break;
    }
    return DefSubclassProc(control_, message, wparam, lparam);
}

// The owner window destroys its tool tip before its children: the link
// learns of it here, so that it never destroys the tool tip a second time.
LRESULT CALLBACK HyperLinkStatic::TooltipProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                   UINT_PTR, DWORD_PTR self) {
    if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is the window's last message, so the subclass is removed here before the
        // window goes.
        RemoveWindowSubclass(window, &HyperLinkStatic::TooltipProcedure, kSubclassId);
        reinterpret_cast<HyperLinkStatic*>(self)->tooltip_ = nullptr;
    }
    return DefSubclassProc(window, message, wparam, lparam);  // nothing of ours can fail here
}

LRESULT CALLBACK HyperLinkStatic::SubclassProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                    UINT_PTR, DWORD_PTR self) {
    auto* link = reinterpret_cast<HyperLinkStatic*>(self);
    if (message == WM_NCDESTROY) {
        // Handled outside the guard: clearing control_ here is what keeps the destructor from
        // touching a destroyed window.
        KillTimer(window, kHoverTimer);
        RemoveWindowSubclass(window, &HyperLinkStatic::SubclassProcedure, kSubclassId);
        link->control_ = nullptr;
        // The message is still passed on so the subclass chain and the static can finish
        // destruction.
        return DefSubclassProc(window, message, wparam, lparam);
    }
    // A failure in the link's own handling leaves the message to the static
    // control underneath, as if the link had not been there.
    LRESULT result = 0;
    // GuardedRun returns true when Handle ran without failing; otherwise the static handles the
    // message as usual.
    if (support::GuardedRun([&] { result = link->Handle(message, wparam, lparam); })) return result;
    return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace ostavel::ui
