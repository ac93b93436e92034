/*
 * Prints the grid one page at a time into any device context. Begin creates the normal and bold
 * printer fonts, measures an average character on the screen and lays out the pages, so it must
 * come before PrintPage; HasPage stays false until both fonts exist and the layout is ok.
 * PrintPage maps the logical page onto the device's page and then draws the header, the fixed rows
 * as headings, the page's rows, and the footer. Each part is drawn either by the job itself or by
 * a PageSteps the caller supplies. The metafile helpers record one page as an enhanced metafile
 * sized in the reference device's pixels.
 */
#include "image_library/grid/win/grid_print.h"

#include <ctime>

namespace zandor::grid::win {

namespace {

// The 52 letters the character size is measured on. The second S (where a T would
// follow the alphabet) is kept: the average width, and so the page layout, follows
// from exactly these letters.
constexpr char kSample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";

// A negative height asks for a character height of 10 logical units of whatever context the font
// is selected into; the face name is copied within LF_FACESIZE.
HFONT MakePrinterFont(int weight) {
    LOGFONTA font{};
    font.lfHeight = -10;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "Arial", LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

class SelectedObject {
public:
    // With a null object nothing is selected, so nothing is put back later.
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject() {
        if (old_) SelectObject(dc_, old_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

void BlackLine(HDC dc, int left, int right, int y) {
    // A zero width gives a line one device pixel wide at any mapping. The pen is declared before
    // the selection, so it is deleted only after the old pen is back in the context.
    support::unique_hpen pen(CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
    SelectedObject selected(dc, pen.get());
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
}

}  // namespace

bool GridPrintJob::Begin(const PrintDevice& device) {
    font_.reset(MakePrinterFont(FW_NORMAL));
    bold_font_.reset(MakePrinterFont(FW_BOLD));
    if (!font_ || !bold_font_) return false;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    SIZE size{};
    {
        // The block ends, and the font is deselected, before the screen context is released.
        SelectedObject selected(screen, font_.get());
        GetTextExtentPoint32A(screen, kSample, 52, &size);
    }
    ReleaseDC(nullptr, screen);
    // Integer division truncates, so a sample 365 units wide gives a width of 7. If measuring
    // fails, both metrics are 0.
    source_.metrics.char_width = size.cx / 52;
    source_.metrics.char_height = size.cy;
    layout_ = LayOutPrintPages(source_.sizes, source_.metrics, device, source_.fixed_scale);
    return layout_.ok;
}

void GridPrintJob::End() {
    // After this, HasPage is false until Begin runs again.
    font_.reset();
    bold_font_.reset();
}

std::string GridPrintJob::FooterDate() {
    char text[128] = {};
    const std::time_t now = std::time(nullptr);
    // Stays an empty string when localtime fails, because the buffer starts zeroed.
    if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%c", local);
    return text;
}

void GridPrintJob::PrintHeader(HDC dc) {
    // The printable width between the margins, with x = 0 at the left margin because of the origin
    // PrintPage sets. For example, page_width 800, margins 5 + 5 and char_width 6 give 740.
    const int width = layout_.page_width - (source_.metrics.left_margin + source_.metrics.right_margin) * source_.metrics.char_width;
    RECT rect{0, 0, width, layout_.header_height};
    SelectedObject selected(dc, bold_font_.get());
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, source_.caption.c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    // Drawn into the same rectangle as the caption, only aligned right.
    DrawTextA(dc, source_.title.c_str(), -1, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    BlackLine(dc, 0, width, layout_.header_height);
}

void GridPrintJob::PrintFooter(HDC dc, int page) {
    const int width = layout_.page_width - (source_.metrics.left_margin + source_.metrics.right_margin) * source_.metrics.char_width;
    const int top = layout_.FooterTop();
    BlackLine(dc, 0, width, top);
    RECT rect{0, top, width, top + layout_.footer_height};
    SelectedObject selected(dc, bold_font_.get());
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const std::string footer = PageFooterText(page, layout_.PageCount());
    DrawTextA(dc, footer.c_str(), -1, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    const std::string date = FooterDate();
    DrawTextA(dc, date.c_str(), -1, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

// One row: the fixed columns, then the page's band of columns. Scrolling cells
// get the grid lines at their right and bottom edges, as on screen.
void GridPrintJob::PrintRowCells(HDC dc, int row, int top, int height, const PageBand& band) {
    const auto& widths = source_.sizes.column_widths;
    const bool fixed_row = row < source_.sizes.fixed_rows;
    support::unique_hpen pen(CreatePen(PS_SOLID, 0, source_.line_colour));
    int x = 0;
    auto cell = [&](int column) {
        const int width = widths[column];
        // Hidden columns take no space: the cell is skipped and x does not move.
        if (width <= 0) return;
        const RECT rect{x, top, x + width, top + height};
        if (source_.print_cell) source_.print_cell(dc, row, column, rect);
        // Fixed rows and fixed columns never get grid lines, and no line is drawn when the pen
        // could not be made.
        if (!fixed_row && column >= source_.sizes.fixed_columns && pen) {
            SelectedObject selected(dc, pen.get());
            // Bit 2 draws the vertical line on the cell's last column of pixels, and bit 1 the
            // horizontal line on its last row; 3 draws both.
            if (source_.grid_lines & 2) {
                MoveToEx(dc, rect.right - 1, rect.top, nullptr);
                LineTo(dc, rect.right - 1, rect.bottom);
            }
            if (source_.grid_lines & 1) {
                MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
                LineTo(dc, rect.right, rect.bottom - 1);
            }
        }
        x += width;
    };
    for (int c = 0; c < source_.sizes.fixed_columns && c < static_cast<int>(widths.size()); ++c) cell(c);
    for (int c = band.first_column; c <= band.last_column; ++c) cell(c);
}

int GridPrintJob::PrintColumnHeadings(HDC dc, int page) {
    int y = layout_.BodyTop();
    // A page that does not exist draws nothing; the body top is returned so callers still get a
    // position.
    if (!HasPage(page)) return y;
    const PageBand& band = layout_.pages[static_cast<std::size_t>(page - 1)];
    const auto& heights = source_.sizes.row_heights;
    for (int r = 0; r < source_.sizes.fixed_rows && r < static_cast<int>(heights.size()); ++r) {
        if (heights[r] <= 0) continue;
        PrintRowCells(dc, r, y, heights[r], band);
        y += heights[r];
    }
    return y;
}

void GridPrintJob::PrintRows(HDC dc, int page, int top) {
    if (!HasPage(page)) return;
    const PageBand& band = layout_.pages[static_cast<std::size_t>(page - 1)];
    const auto& heights = source_.sizes.row_heights;
    // A row taller than the body is cut at the footer's gap.
    const int body_bottom = layout_.FooterTop() - layout_.gap_height;
    POINT corners[2] = {{-source_.metrics.left_margin * source_.metrics.char_width, top},
                        {layout_.page_width, body_bottom}};
    // Clip regions are in device units, so the logical corners are converted under the mapping
    // PrintPage has set up.
    LPtoDP(dc, corners, 2);
    support::unique_hrgn clip(CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
    // RGN_AND keeps any clip the context already has and narrows it to the body.
    if (clip) ExtSelectClipRgn(dc, clip.get(), RGN_AND);
    struct Unclip {
        HDC dc;
        // Removes clipping entirely on the way out, so the header and footer drawn afterwards are
        // not cut.
        ~Unclip() { SelectClipRgn(dc, nullptr); }
    } unclip{dc};
    int y = top;
    for (int r = band.first_row; r <= band.last_row; ++r) {
        if (heights[r] <= 0) continue;
        PrintRowCells(dc, r, y, heights[r], band);
        y += heights[r];
    }
}

bool GridPrintJob::PrintPage(HDC dc, int page, int device_width, int device_height, PageSteps* steps) {
    if (!HasPage(page)) return false;
    // The device context is put back on every way out, a failure included.
    struct Restore {
        HDC dc;
        int saved;
        ~Restore() { RestoreDC(dc, saved); }
    } restore{dc, SaveDC(dc)};
    // The logical page of page_width x page_height fills the device page. For example, 800 x 1100
    // onto 4800 x 6600 device units draws every logical unit 6 pixels wide.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, layout_.page_width, layout_.page_height, nullptr);
    SetViewportExtEx(dc, device_width, device_height, nullptr);
    // Moves the origin by the left margin, so logical x = 0 is where the printable area starts.
    SetWindowOrgEx(dc, -source_.metrics.left_margin * source_.metrics.char_width, 0, nullptr);

    if (steps)
        steps->Header(dc, page);
    else
        PrintHeader(dc);
    // The normal font is selected for the headings and rows; the header and footer select the bold
    // font themselves. This selection is undone before RestoreDC runs.
    SelectedObject selected(dc, font_.get());
    const int top = steps ? steps->Headings(dc, page) : PrintColumnHeadings(dc, page);
    if (steps)
        steps->Rows(dc, page, top);
    else
        PrintRows(dc, page, top);
    if (steps)
        steps->Footer(dc, page);
    else
        PrintFooter(dc, page);
    return true;
}

HDC CreatePageMetafile(HDC reference, int width, int height, const char* path) {
    // The screen context is taken only when no reference is given, and it is released after the
    // metafile is created.
    HDC screen = reference ? nullptr : GetDC(nullptr);
    HDC ref = reference ? reference : screen;
    if (!ref) return nullptr;
    // The frame in hundredths of a millimetre of the reference device.
    const int mm_w = GetDeviceCaps(ref, HORZSIZE), mm_h = GetDeviceCaps(ref, VERTSIZE);
    const int px_w = GetDeviceCaps(ref, HORZRES), px_h = GetDeviceCaps(ref, VERTRES);
    // Example: 1000 pixels on a reference that is 320 mm and 1280 pixels wide gives MulDiv(1000,
    // 32000, 1280) = 25000 hundredths of a millimetre. Without device sizes the pixel count is
    // used as it stands.
    RECT frame{0, 0, px_w > 0 ? MulDiv(width, mm_w * 100, px_w) : width,
               px_h > 0 ? MulDiv(height, mm_h * 100, px_h) : height};
    HDC dc = CreateEnhMetaFileA(ref, path, &frame, "Zandor grid\0page\0");
    if (screen) ReleaseDC(nullptr, screen);
    return dc;
}

support::unique_henhmetafile RenderPageToMetafile(GridPrintJob& job, int page, HDC reference, int width, int height) {
    // No empty picture for a page that does not exist.
    if (!job.HasPage(page)) return {};
    HDC dc = CreatePageMetafile(reference, width, height, nullptr);
    if (!dc) return {};
    const bool printed = job.PrintPage(dc, page, width, height);
    // The metafile is closed even when printing fails, which ends the recording context; only then
    // is the picture dropped.
    support::unique_henhmetafile picture(CloseEnhMetaFile(dc));
    if (!printed) picture.reset();
    return picture;
}

}  // namespace zandor::grid::win
