// A static text control made into a web link: link colours on a transparent
// background, underlined while the mouse is over it, a hand cursor and the
// address as its tool tip. Clicks reach the parent as STN_CLICKED.
#pragma once

#include "support/win/unique_handle.h"

#include <windows.h>

#include <string>

namespace ostavel::ui {

class HyperLinkStatic {
public:
    HyperLinkStatic() = default;
    HyperLinkStatic(const HyperLinkStatic&) = delete;
    HyperLinkStatic& operator=(const HyperLinkStatic&) = delete;
    ~HyperLinkStatic();

    // Takes over the static control; its text becomes the address when it has none.
    void Attach(HWND control, const std::string& address);
    void SetVisited(bool visited);
    bool hovering() const { return hovering_; }
    // The address's tool tip; null once it is gone (with the dialog that owns it).
    HWND tooltip() const { return tooltip_; }

    static constexpr COLORREF kNormalColor = RGB(0, 0, 238);
    static constexpr COLORREF kVisitedColor = RGB(85, 26, 139);
    static constexpr COLORREF kHoverColor = RGB(255, 0, 0);

private:
    static LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                              UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK TooltipProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                             UINT_PTR id, DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    void Paint();
    void FitToText();
    void SetHovering(bool hovering);
    void LoadHandCursor();

    HWND control_ = nullptr;
    // Owned by the dialog, which destroys it with itself; the link destroys
    // it only while it is still there.
    HWND tooltip_ = nullptr;
    support::unique_hfont underlined_;
    HCURSOR hand_ = nullptr;
    bool hand_owned_ = false;  // a copy taken from another module, destroyed with the link
    std::string address_;
    bool visited_ = false;
    bool hovering_ = false;
};

}  // namespace ostavel::ui
