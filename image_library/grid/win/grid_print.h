// Printing the grid: the printer font, the page layout, and one page drawn
// into any device context (a printer's page, an enhanced metafile, a bitmap),
// kept apart from the loop that sends the pages to a printer.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "image_library/grid/core/grid_print_layout.h"
#include "support/win/unique_handle.h"

namespace zandor::grid::win {

struct PrintSource {
    PrintGrid sizes;                      // row heights and column widths (0 hidden), fixed counts
    PrintMetrics metrics;                 // margins and header, footer and gap lines (character units)
    bool fixed_scale = false;
    std::string caption;                  // centred in the header, bold
    std::string title;                    // right-aligned in the header, bold
    // Grid lines between the scrolling cells, as on screen: 0 none, 1 horizontal, 2 vertical, 3 both.
    int grid_lines = 3;
    COLORREF line_colour = RGB(192, 192, 192);
    // Draws one cell into the page's device context, in logical units (the
    // printer font is selected); false when there is nothing to draw.
    std::function<void(HDC dc, int row, int column, const RECT& rect)> print_cell;
};

// The parts of a page, for a caller that draws some of them its own way.
class PageSteps {
public:
    virtual ~PageSteps() = default;
    virtual void Header(HDC dc, int page) = 0;
    // Returns where the rows below the headings start.
    virtual int Headings(HDC dc, int page) = 0;
    virtual void Rows(HDC dc, int page, int top) = 0;
    virtual void Footer(HDC dc, int page) = 0;
};

class GridPrintJob {
public:
    explicit GridPrintJob(PrintSource source) : source_(std::move(source)) {}

    // Makes the printer font ("Arial", height -10), measures it in screen units
    // (the logical units of the page) and lays out the pages for the device's
    // page. False when nothing fits.
    bool Begin(const PrintDevice& device);
    int PageCount() const { return layout_.PageCount(); }
    const PrintPageLayout& Layout() const { return layout_; }
    // Draws page `page` (from 1) into `dc`, whose page is `device_width` x
    // `device_height` device units; the mapping makes the logical page fill it.
    // The parts are drawn by `steps` when given, else by the job itself.
    bool PrintPage(HDC dc, int page, int device_width, int device_height, PageSteps* steps = nullptr);
    void End();
    bool HasPage(int page) const { return layout_.ok && page >= 1 && page <= layout_.PageCount() && font_; }

    // The parts of a page, drawn by the job (logical units, printer font selected).
    void PrintHeader(HDC dc);
    void PrintFooter(HDC dc, int page);
    int PrintColumnHeadings(HDC dc, int page);
    void PrintRows(HDC dc, int page, int top);

    // The date and time of the footer, as "%c" formats it.
    static std::string FooterDate();

private:
    void PrintRowCells(HDC dc, int row, int top, int height, const PageBand& band);

    PrintSource source_;
    PrintPageLayout layout_;
    support::unique_hfont font_, bold_font_;
};

// A device context recording an enhanced metafile whose frame is exactly
// `width` x `height` pixels of `reference` (the screen when null), so that
// playing it back into that many pixels neither cuts nor shrinks the page.
// `path` names the file, or null for a metafile in memory.
HDC CreatePageMetafile(HDC reference, int width, int height, const char* path);

// One page as an enhanced metafile of `width` x `height` device pixels, measured
// against `reference` (a printer or the screen when null).
support::unique_henhmetafile RenderPageToMetafile(GridPrintJob& job, int page, HDC reference, int width, int height);

}  // namespace zandor::grid::win
