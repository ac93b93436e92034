// A modal dialog from a resource template with explicit message dispatch.
//
// A dialog class overrides the handlers it needs; HandleMessage sees every
// message first and can claim it. The window procedure finds the object
// through the window's user data, set when WM_INITDIALOG arrives.
#pragma once

#include <windows.h>

#include <string>

namespace support {

class Dialog {
public:
    Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog() = default;

    // Runs the dialog `template_id` of `resources` and returns the value given to End.
    INT_PTR RunModal(HINSTANCE resources, int template_id, HWND owner);
    // The same as a Unicode window: its texts keep every character of the
    // template, whatever the ANSI code page. Controls then send the wide
    // forms of their notifications (TVN_SELCHANGEDW ...).
    INT_PTR RunModalUnicode(HINSTANCE resources, int template_id, HWND owner);

protected:
    // What a dialog class supplies.
    virtual bool OnInitDialog() { return true; }  // true: let the system set the focus
    virtual void OnCommand(int id, int notification, HWND control);
    virtual LRESULT OnNotify(const NMHDR& header) { (void)header; return 0; }
    // Any other message; set `handled` to claim it.
    virtual INT_PTR HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);

    void End(INT_PTR result) { EndDialog(window_, result); }
    HWND window() const { return window_; }
    HWND Item(int id) const { return GetDlgItem(window_, id); }
    std::string ItemText(int id) const;
    void SetItemText(int id, const std::string& text) const { SetDlgItemTextA(window_, id, text.c_str()); }
    void EnableItem(int id, bool enable) const { EnableWindow(Item(id), enable ? TRUE : FALSE); }
    void FocusItem(int id) const;

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    INT_PTR Dispatch(UINT message, WPARAM wparam, LPARAM lparam);

    HWND window_ = nullptr;
};

// The text of any window.
std::string WindowText(HWND window);

}  // namespace support
