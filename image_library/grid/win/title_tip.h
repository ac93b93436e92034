// The title tip: a pop-up window of class "ZTitleTip" that shows the whole text
// of a cell too narrow for it, right over the cell. While shown it holds the
// mouse capture and passes input on: a move out of it, a key press or a button
// press hides it and goes to the window under the pointer (or to the grid).
#pragma once

#include <windows.h>

#include <string>

#include "support/win/unique_handle.h"

namespace zandor::grid::win {

inline constexpr char kTitleTipClass[] = "ZTitleTip";

class TitleTip {
public:
    TitleTip() = default;
    TitleTip(const TitleTip&) = delete;
    TitleTip& operator=(const TitleTip&) = delete;
    ~TitleTip() { Destroy(); }

    // Registers the class (once per module) and creates the hidden window owned by `owner`.
    bool Create(HWND owner);
    void Destroy();
    HWND Window() const { return window_; }
    bool IsShown() const { return window_ && IsWindowVisible(window_); }

    // `cell` and `tip` in the owner's client coordinates; `tip` is the cell widened to the text.
    // `back` is the cell's own background, or CLR_INVALID for the tooltip colour.
    void Show(const RECT& cell, const RECT& tip, const std::string& text, const LOGFONTA& font, COLORREF back,
              COLORREF text_colour);
    void Hide();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    void Paint();
    void PassMouse(UINT message, WPARAM wparam, POINT screen);

    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    RECT covered_{};  // screen coordinates
    std::string text_;
    support::unique_hfont font_;
    COLORREF back_ = CLR_INVALID;
    COLORREF text_colour_ = 0;
    UINT double_click_time_ = 500;
    DWORD last_left_press_ = 0;
    bool has_last_left_press_ = false;
};

}  // namespace zandor::grid::win
