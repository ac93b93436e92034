// CGridCtrl: the grid as a child window of window class "MFCGridCtrl".
//
// The portable bases hold the data, layout and painting; this class gives them a
// window: it registers the window class, starts OLE, creates or attaches to a
// window (also one made from a dialog template), routes the window's messages,
// keeps the scroll bars, paints through an off-screen bitmap and sends
// notifications to the owner.
//
// The code is split by room: grid_ctrl.cpp (construction, window class,
// attaching, the message dispatch table), grid_ctrl_paint.cpp,
// grid_ctrl_scroll.cpp, grid_ctrl_notify.cpp.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "image_library/grid/core/grid_layout.h"
#include "support/win/unique_handle.h"

namespace zandor::grid {

// "MFCGridCtrl"
extern const char kGridWindowClass[];

// Where the grid's messages to the user go; by default a message box. Tests
// route them to themselves so that nothing blocks.
using GridMessageSink = void (*)(const char* text);
void SetGridMessageSink(GridMessageSink sink);

namespace detail {
// Runs before the grid's data is built: the GDI platform, the window class and OLE.
class GridWindowStartup {
protected:
    GridWindowStartup();
    ~GridWindowStartup();
    GridWindowStartup(const GridWindowStartup&) = delete;
    GridWindowStartup& operator=(const GridWindowStartup&) = delete;
    bool ole_started_ = false;
};
}  // namespace detail

class CGridCtrl : private detail::GridWindowStartup, public GridLayout {
public:
    static const RuntimeClass kRuntimeClass;
    const RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    CGridCtrl(std::int32_t rows = 0, std::int32_t columns = 0, std::int32_t fixed_rows = 0,
              std::int32_t fixed_columns = 0);
    ~CGridCtrl() override;

    // --- the window ---
    // Creates the grid window as a child of `parent` (WS_CHILD is added).
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD extended_style = WS_EX_CLIENTEDGE);
    // Takes over a window of class "MFCGridCtrl" made elsewhere, such as from a dialog template.
    bool SubclassWindow(HWND window);
    bool SubclassDlgItem(UINT id, HWND parent) { return SubclassWindow(GetDlgItem(parent, static_cast<int>(id))); }
    HWND GetSafeHwnd() const { return window_; }
    // The window this grid is attached to, by handle (null when none).
    static CGridCtrl* FromHandle(HWND window);

    // --- appearance ---
    // Applies the font to the four default cells and repaints (as WM_SETFONT does).
    void SetFont(HFONT font, bool redraw = true);
    HFONT GetFont() const;
    void SetImageList(HIMAGELIST images);
    HIMAGELIST GetImageList() const { return images_; }
    void SetRedraw(bool allow, bool reset_scroll_bars = false);

    // Draws the whole grid for a clip rectangle into `dc` (what WM_PAINT draws).
    void OnDraw(HDC dc, const RECT& clip);
    void RedrawCell(std::int32_t row, std::int32_t column);

    // --- hooks of the model and layout ---
    void OnLayoutChanged() override;
    void Invalidate() override;
    void InvalidateCell(std::int32_t row, std::int32_t column) override;
    std::intptr_t SendNotification(NotifyHeader& header) override;
    void ReportOutOfMemory() override;

protected:
    // The dispatch table: every message of the window comes here first.
    virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT DefaultHandling(UINT message, WPARAM wparam, LPARAM lparam);

    // Painting room.
    void OnPaint();
    bool OnEraseBackground(HDC dc);
    // Scrolling room.
    void RefreshViewport();
    void ApplyScrollBars() override;
    void OnScrolled(Axis axis) override;
    void OnScrollMessage(Axis axis, WORD code);
    void OnMouseWheel(short delta);
    void OnSize();
    // Lines to scroll per wheel notch: the system setting, a page when it is larger than one.
    std::int32_t WheelLinesPerNotch() const;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void Detach();
    void AfterAttach();
    static std::int32_t ReadWheelScrollLines();

    HWND window_ = nullptr;
    WNDPROC previous_procedure_ = nullptr;
    HIMAGELIST images_ = nullptr;
    bool applying_scroll_bars_ = false;
    // The off-screen bitmap, kept while the client size stays.
    support::unique_hbitmap back_buffer_;
    Size back_buffer_size_;
};

}  // namespace zandor::grid
