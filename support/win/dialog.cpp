/*
 * Runs modal dialogs whose procedure routes messages to a Dialog object. The object pointer
 * arrives as the WM_INITDIALOG parameter, is stored in DWLP_USER, and is read back from there for
 * later messages. Dispatch offers each message to HandleMessage first and then to OnInitDialog,
 * OnCommand or OnNotify, all under GuardedDialogMessage. WindowText reads a window's text into a
 * std::string.
 */
#include "support/win/dialog.h"

#include "support/win/guarded_entry.h"

#include <vector>

namespace support {

std::string WindowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    // Empty text or an error returns an empty string without calling GetWindowTextA.
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    int copied = GetWindowTextA(window, buffer.data(), length + 1);
    // Uses the count actually copied, which can be less than the length reported earlier.
    return std::string(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

INT_PTR Dialog::RunModal(HINSTANCE resources, int template_id, HWND owner) {
    return DialogBoxParamA(resources, MAKEINTRESOURCEA(template_id), owner, &Dialog::Procedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR Dialog::RunModalUnicode(HINSTANCE resources, int template_id, HWND owner) {
    return DialogBoxParamW(resources, MAKEINTRESOURCEW(template_id), owner, &Dialog::Procedure,
                           reinterpret_cast<LPARAM>(this));
}

void Dialog::OnCommand(int id, int notification, HWND control) {
    (void)notification;
    (void)control;
    // By default, OK or Cancel ends the dialog with that id as its result.
    if (id == IDOK || id == IDCANCEL) End(id);
}

INT_PTR Dialog::HandleMessage(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

std::string Dialog::ItemText(int id) const { return WindowText(Item(id)); }

void Dialog::FocusItem(int id) const {
    // With TRUE in lparam, WM_NEXTDLGCTL takes wparam as the control's handle and moves focus as
    // dialog navigation does.
    SendMessageA(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Dialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<Dialog*>(lparam);
        dialog->window_ = window;
        SetWindowLongPtrA(window, DWLP_USER, lparam);
    } else {
        dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    // Messages that arrive before WM_INITDIALOG find no stored pointer and return FALSE, which
    // leaves them to default processing.
    if (!dialog) return FALSE;
    INT_PTR result = GuardedDialogMessage(window, message, [&] { return dialog->Dispatch(message, wparam, lparam); });
    // After the last message the object no longer holds the destroyed window's handle.
    if (message == WM_NCDESTROY) dialog->window_ = nullptr;
    return result;
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
    bool handled = false;
    INT_PTR result = HandleMessage(message, wparam, lparam, handled);
    if (handled) return result;
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
        OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
        return TRUE;
    case WM_NOTIFY: {
        LRESULT value = OnNotify(*reinterpret_cast<const NMHDR*>(lparam));
        // A dialog procedure returns a notification's answer through DWLP_MSGRESULT; returning
        // TRUE says the message was handled.
        SetWindowLongPtrA(window_, DWLP_MSGRESULT, value);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace support
