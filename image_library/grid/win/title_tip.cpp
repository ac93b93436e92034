/*
 * Shows a cell's full text in a pop-up over the grid and gets it out of the way again as soon as
 * the user acts. Create registers the class with the default procedure, then subclasses the window
 * through a window property that points back at this object. Procedure reads that property and
 * hands messages to Handle. Show places the tip in screen coordinates and takes the mouse capture.
 * Handle hides it on a move out of the covered cell, a key or a button press, then forwards that
 * input to the grid or to the window under the pointer. Destroy undoes the subclassing before
 * destroying the window.
 */
#include "image_library/grid/win/title_tip.h"

#include "support/win/guarded_entry.h"

namespace zandor::grid::win {

namespace {

// GetClassInfoA succeeds once the class exists, so a later Create skips registration and still
// returns true. CS_SAVEBITS lets the system restore what the pop-up covered without repainting the
// windows beneath.
bool RegisterTitleTipClass(HINSTANCE instance) {
    WNDCLASSA existing;
    if (GetClassInfoA(instance, kTitleTipClass, &existing)) return true;
    WNDCLASSA wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class brush for a system colour is given as the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    wc.lpszClassName = kTitleTipClass;
    return RegisterClassA(&wc) != 0;
}

// The module is looked up from the address of a function in this file, so the class belongs to the
// module that holds this code. The unchanged-refcount flag means no FreeLibrary is owed.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&RegisterTitleTipClass), &module);
    return module;
}

constexpr char kSelfProperty[] = "ZTitleTip.self";

}  // namespace

bool TitleTip::Create(HWND owner) {
    // A second Create on a live window keeps the existing window and its first owner.
    if (window_) return true;
    HINSTANCE instance = ThisModule();
    if (!RegisterTitleTipClass(instance)) return false;
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kTitleTipClass, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, owner, nullptr,
                              instance, nullptr);
    if (!window_) return false;
    owner_ = owner;
    double_click_time_ = GetDoubleClickTime();
    // The class keeps the default procedure; this window is subclassed to paint and pass input on.
    SetPropA(window_, kSelfProperty, this);
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
    return true;
}

void TitleTip::Destroy() {
    if (!window_) return;
    // Capture is released, the property removed and the default procedure restored before
    // DestroyWindow, so messages sent during destruction never reach this object.
    if (GetCapture() == window_) ReleaseCapture();
    RemovePropA(window_, kSelfProperty);
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
    DestroyWindow(window_);
    window_ = nullptr;
}

void TitleTip::Show(const RECT& cell, const RECT& tip, const std::string& text, const LOGFONTA& font, COLORREF back,
                    COLORREF text_colour) {
    // An empty text never shows the tip.
    if (!window_ || text.empty()) return;
    // The owner must be the active application's window for the tip to make sense.
    if (!GetFocus()) return;
    RECT covered = cell;
    MapWindowPoints(owner_, nullptr, reinterpret_cast<POINT*>(&covered), 2);
    // Repeated calls for the same cell and text while shown return here, so the font is not
    // recreated and the window not repainted on every call.
    if (IsShown() && EqualRect(&covered, &covered_) && text == text_) return;
    covered_ = covered;
    text_ = text;
    // font_ owns the new font, and reset frees the previous one.
    font_.reset(CreateFontIndirectA(&font));
    back_ = back;
    text_colour_ = text_colour;
    RECT place = tip;
    MapWindowPoints(owner_, nullptr, reinterpret_cast<POINT*>(&place), 2);
    // Keep it on the screen.
    const int screen_right = GetSystemMetrics(SM_CXSCREEN);
    // Only the right edge is clipped. For example, a tip spanning 1800 to 2100 on a 1920-pixel
    // screen ends at 1920, and its left edge is not moved.
    if (place.right > screen_right) place.right = screen_right;
    // The rectangle is taken as inclusive, so left 100 and right 180 give a width of 81.
    // SWP_NOACTIVATE leaves the focus where it was.
    SetWindowPos(window_, HWND_TOPMOST, place.left, place.top, place.right - place.left + 1,
                 place.bottom - place.top + 1, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
    // With the capture, moves outside the tip still arrive here, so the tip can hide once the
    // pointer leaves the covered cell.
    SetCapture(window_);
}

void TitleTip::Hide() {
    if (!window_) return;
    if (GetCapture() == window_) ReleaseCapture();
    ShowWindow(window_, SW_HIDE);
}

void TitleTip::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    RECT client;
    GetClientRect(window_, &client);
    // CLR_INVALID selects the system tooltip background.
    const COLORREF back = back_ == CLR_INVALID ? GetSysColor(COLOR_INFOBK) : back_;
    support::unique_hbrush brush(CreateSolidBrush(back));
    FillRect(dc, &client, brush.get());
    HGDIOBJ old_font = font_ ? SelectObject(dc, font_.get()) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text_colour_);
    // One space on each side keeps the text off the border.
    const std::string shown = " " + text_ + " ";
    DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &client,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    if (old_font) SelectObject(dc, old_font);
    EndPaint(window_, &ps);
}

// A mouse message goes to the window under the pointer (the grid when that is
// the tip), as a client or non-client message by that window's hit test.
void TitleTip::PassMouse(UINT message, WPARAM wparam, POINT screen) {
    HWND target = WindowFromPoint(screen);
    // The tip itself is under the pointer until it hides, so input there goes to the owner.
    if (!target || target == window_) target = owner_;
    const LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTCLIENT) {
        POINT client = screen;
        ScreenToClient(target, &client);
        PostMessageA(target, message, wparam, MAKELPARAM(client.x, client.y));
    } else {
        // WM_MOUSEMOVE..WM_MBUTTONDBLCLK map onto WM_NCMOUSEMOVE..WM_NCMBUTTONDBLCLK.
        PostMessageA(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, hit, MAKELPARAM(screen.x, screen.y));
    }
}

LRESULT TitleTip::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_MOUSEMOVE: {
        // The short casts keep negative coordinates, which captured moves left of or above the
        // window carry.
        POINT screen{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        ClientToScreen(window_, &screen);
        // Moves inside the covered cell keep the tip up.
        if (!PtInRect(&covered_, screen)) {
            Hide();
            PassMouse(WM_MOUSEMOVE, wparam, screen);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        POINT screen{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        ClientToScreen(window_, &screen);
        Hide();
        UINT passed = message;
        if (message == WM_LBUTTONDOWN) {
            const DWORD now = GetMessageTime();
            // Two left presses within the double-click time are passed on as a double click. For
            // example, presses at 1000 and 1300 with a 500 ms setting differ by 300, so the second
            // becomes WM_LBUTTONDBLCLK. The unsigned subtraction stays correct when the message
            // time wraps.
            if (has_last_left_press_ && now - last_left_press_ <= double_click_time_) passed = WM_LBUTTONDBLCLK;
            last_left_press_ = now;
            has_last_left_press_ = true;
        }
        PassMouse(passed, wparam, screen);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        // The key goes to the owner, so the grid handles it as if it had been typed there.
        PostMessageA(owner_, message, wparam, lparam);
        return 0;
    case WM_MOUSEACTIVATE:
        // A click never activates the tip, so the grid keeps the activation.
        return MA_NOACTIVATE;
    default:
        break;
    }
    // Any other message that arrives while the tip is visible and this thread has no focus window
    // hides it.
    if (IsWindowVisible(window_) && !GetFocus()) Hide();
    return DefWindowProcA(window_, message, wparam, lparam);
}

LRESULT CALLBACK TitleTip::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages that arrive before SetPropA or after RemovePropA find no object and go to the
    // default procedure.
    auto* self = static_cast<TitleTip*>(GetPropA(window, kSelfProperty));
    if (!self) return DefWindowProcA(window, message, wparam, lparam);
    return support::GuardedWindowMessage(window, message, wparam, lparam,
                                         [&] { return self->Handle(message, wparam, lparam); });
}

}  // namespace zandor::grid::win
