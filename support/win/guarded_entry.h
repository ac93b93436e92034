// GuardedCall for the kinds of entry the system calls: window and dialog
// procedures, COM methods. See support/core/guarded_call.h for why.
#pragma once

#include <windows.h>

#include "support/core/guarded_call.h"

namespace support {

// What a window procedure answers when its handler failed: creation fails
// (the window is not made), any other message gets default processing, which
// also validates a paint region so that WM_PAINT does not come back for ever.
inline LRESULT WindowMessageFailure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_NCCREATE: return FALSE;
    case WM_CREATE: return -1;
    default: return IsWindow(window) ? DefWindowProcW(window, message, wparam, lparam) : 0;
    }
}

// Runs a window procedure's handling of one message.
template <typename Body>
LRESULT GuardedWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        CaughtBoundaryFailures().fetch_add(1, std::memory_order_relaxed);
    }
    return GuardedCall(LRESULT{0}, [&] { return WindowMessageFailure(window, message, wparam, lparam); });
}

// Runs a dialog procedure's handling of one message; a failure answers "not
// handled" (the dialog manager's default processing), except that a failed
// WM_INITDIALOG ends the dialog with -1 as a failed DialogBox does.
template <typename Body>
INT_PTR GuardedDialogMessage(HWND dialog, UINT message, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        CaughtBoundaryFailures().fetch_add(1, std::memory_order_relaxed);
    }
    if (message == WM_INITDIALOG) EndDialog(dialog, -1);
    return FALSE;
}

// Runs a COM method: out of memory is E_OUTOFMEMORY, anything else E_UNEXPECTED.
template <typename Body>
HRESULT GuardedComMethod(Body&& body) noexcept {
    return GuardedCall(HRESULT{E_OUTOFMEMORY}, HRESULT{E_UNEXPECTED}, std::forward<Body>(body));
}

}  // namespace support
