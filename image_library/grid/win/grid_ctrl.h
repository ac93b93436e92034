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

#include <memory>
#include <string>

#include "image_library/grid/core/grid_controller.h"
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

struct GridInteractionState;

class CGridCtrl : private detail::GridWindowStartup, public GridController {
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

    // --- interaction (grid_ctrl_interaction.cpp) ---
    EditorHandle OpenEditor(CGridCellBase& cell, std::int32_t row, std::int32_t column, Rect rect, Point point,
                            std::uint32_t control_id, std::uint32_t first_key) override;
    void ForwardKeyToEditor(EditorHandle editor, std::uint32_t key) override;
    void CloseEditor(EditorHandle editor) override;

    // --- printing (grid_ctrl_print.cpp) ---
    // Prints every page on a printer's device context; false when nothing fits or the printer fails.
    bool Print(HDC printer);
    // The steps below are what a deriving program takes over to print
    // differently; Print and PrintPage call them through the object.
    // Lays out the pages for a device page of the given size in pixels and
    // resolution; the page count, 0 when nothing fits (or memory ran out).
    virtual int BeginPrinting(int page_width, int page_height, int dpi_x, int dpi_y);
    // Draws page `page` (from 1) of the last layout into `dc`, scaled to
    // `width` x `height` device units: header, headings, rows, footer. False for
    // a page out of range or a failure; the grid is as it was either way.
    virtual bool PrintPage(HDC dc, int page, int width, int height);
    // Frees the printer font.
    virtual void EndPrinting();
    // One page's parts, in the page's logical units with the printer font selected.
    virtual void PrintHeader(HDC dc, int page);
    virtual void PrintFooter(HDC dc, int page);
    // The fixed rows at the top of the page; returns where the rows below start.
    virtual int PrintColumnHeadings(HDC dc, int page);
    virtual void PrintRows(HDC dc, int page, int top);

    // --- drag and drop (grid_ctrl_drag_image.cpp) ---
    // A picture of the focus cell as it shows on screen, which the drag of the
    // selection shows under the pointer: an image list of one image that the
    // caller destroys; null without a visible focus cell. `hotspot` (may be
    // null) receives the pointer's place in the picture.
    virtual HIMAGELIST CreateDragImage(POINT* hotspot);

protected:
    // Interaction's share of the dispatch table; true when the message was handled.
    bool HandleInteractionMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    void AttachInteraction();
    void DetachInteraction();
    void TakeFocus() override;
    void SetMouseCapture(bool capture) override;
    void ShowCursor(CursorShape shape) override;
    void SetAutoScrollTimer(bool running) override;
    void InvertTrackingLine(Axis axis, std::int32_t coordinate) override;
    void ClipCursor(const Rect* rect) override;
    void PostCommandToOwner() override;
    bool PutTextOnClipboard(const std::string& text) override;
    bool ReadClipboardText(const TextBlockReader& read) override;
    bool ClipboardHasText() override;
    DropEffect RunDragDrop(const std::string& text) override;
    void ShowTitleTip(CellId cell, const Rect& cell_rect, const Rect& tip_rect, const std::string& text) override;
    void HideTitleTip() override;
    void UpdateNow() override;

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
    int LayOutPrinting(int page_width, int page_height, int dpi_x, int dpi_y);

    HWND window_ = nullptr;
    WNDPROC previous_procedure_ = nullptr;
    HIMAGELIST images_ = nullptr;
    bool applying_scroll_bars_ = false;
    // The off-screen bitmap, kept while the client size stays.
    support::unique_hbitmap back_buffer_;
    Size back_buffer_size_;
    // Where the first visible scrolling row and column started when the window was
    // last painted (-1: not yet): a scroll moves those pixels instead of drawing them again.
    std::int64_t painted_start_[2] = {-1, -1};
    // Title tip, drop target, editor, cursor and print job (grid_ctrl_interaction.cpp).
    std::unique_ptr<GridInteractionState> interaction_;
};

}  // namespace zandor::grid
