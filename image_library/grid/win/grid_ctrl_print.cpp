// CGridCtrl's printing: the page source built from the grid (sizes, fixed
// rows and columns, the caption of the nearest ancestor that has one and the
// program's name), each cell drawn through its own print operation.
#include <cstring>

#include "image_library/grid/win/gdi_canvas.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/win/grid_ctrl_interaction.h"
#include "support/win/guarded_entry.h"

namespace zandor::grid {

namespace {

// The executable's file name without folder and extension.
std::string ApplicationTitle() {
    // Zero-filled so a failed call gives an empty name; the folder is cut first, so a dot in a
    // folder name is never taken as the extension, e.g. C:\apps\viewer.exe gives viewer.
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string NearestCaption(HWND window) {
    // The walk starts at the parent, not the grid; it returns the first non-empty caption, up to
    // 255 characters, or an empty string when no ancestor has one.
    for (HWND w = GetParent(window); w; w = GetParent(w)) {
        char text[256] = {};
        if (GetWindowTextA(w, text, sizeof text) > 0) return text;
    }
    return {};
}

}  // namespace

int CGridCtrl::BeginPrinting(int page_width, int page_height, int dpi_x, int dpi_y) {
    // Out of memory lays out no pages.
    return support::GuardedCall(0, [&] { return LayOutPrinting(page_width, page_height, dpi_x, dpi_y); });
}

int CGridCtrl::LayOutPrinting(int page_width, int page_height, int dpi_x, int dpi_y) {
    // The state is created when missing, so printing works without AttachInteraction; an open edit
    // is ended before the cells are read.
    if (!interaction_) interaction_ = std::make_unique<GridInteractionState>(*this);
    EndEditing();
    win::PrintSource source;
    const std::int32_t rows = GetRowCount(), columns = GetColumnCount();
    source.sizes.row_heights.reserve(static_cast<std::size_t>(rows));
    for (std::int32_t r = 0; r < rows; ++r) source.sizes.row_heights.push_back(GetRowHeight(r));
    for (std::int32_t c = 0; c < columns; ++c) source.sizes.column_widths.push_back(GetColumnWidth(c));
    source.sizes.fixed_rows = GetFixedRowCount();
    source.sizes.fixed_columns = GetFixedColumnCount();
    const PrintLayout& margins = GetPrintLayout();
    source.metrics.header_lines = margins.header_height;
    source.metrics.footer_lines = margins.footer_height;
    source.metrics.left_margin = margins.left_margin;
    source.metrics.right_margin = margins.right_margin;
    source.metrics.gap = margins.gap;
    source.fixed_scale = Options().print_fixed_scale;
    source.grid_lines = static_cast<int>(GetGridLines());
    source.line_colour = GetGridLineColour();
    source.caption = window_ ? NearestCaption(window_) : std::string();
    source.title = ApplicationTitle();
    // The callback holds this, so the job must not outlive the grid; it is owned by interaction_,
    // which the grid owns.
    source.print_cell = [this](HDC dc, int row, int column, const RECT& rect) {
        CGridCellBase* cell = GetCell(row, column);
        if (!cell) return;
        GdiCanvas canvas(dc, GetImageList(), true);
        // Paper shows the data, not where the user's selection and focus were.
        const std::uint32_t state = cell->GetState();
        const std::uint32_t transient = kStateSelected | kStateFocused | kStateDropHighlighted;
        // The state is cleared only when one of these bits is set and put back once the cell is
        // drawn, leaving the cell as it was.
        if (state & transient) cell->SetState(state & ~transient);
        // Cell rectangles end on their last pixel, as on screen.
        cell->PrintCell(canvas, row, column, Rect{rect.left, rect.top, rect.right - 1, rect.bottom - 1});
        if (state & transient) cell->SetState(state);
    };
    // Any earlier job is replaced.
    interaction_->print_job = std::make_unique<win::GridPrintJob>(std::move(source));
    PrintDevice device;
    device.page_width_pixels = page_width;
    device.page_height_pixels = page_height;
    device.printer_dpi_x = dpi_x;
    device.printer_dpi_y = dpi_y;
    // When the screen DC cannot be had, the device keeps whatever screen DPI PrintDevice starts
    // with.
    if (HDC screen = GetDC(nullptr)) {
        device.screen_dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
        device.screen_dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    // A job that cannot begin is dropped, and 0 pages are reported.
    if (!interaction_->print_job->Begin(device)) {
        interaction_->print_job.reset();
        return 0;
    }
    return interaction_->print_job->PageCount();
}

namespace {

// A page's parts through the grid's own (overridable) steps.
class GridPageSteps final : public win::PageSteps {
public:
    // Lets the job draw each part of a page through the grid's own print steps, so a change there
    // reaches every page.
    explicit GridPageSteps(CGridCtrl& grid) : grid_(grid) {}
    void Header(HDC dc, int page) override { grid_.PrintHeader(dc, page); }
    int Headings(HDC dc, int page) override { return grid_.PrintColumnHeadings(dc, page); }
    void Rows(HDC dc, int page, int top) override { grid_.PrintRows(dc, page, top); }
    void Footer(HDC dc, int page) override { grid_.PrintFooter(dc, page); }

private:
    CGridCtrl& grid_;
};

}  // namespace

bool CGridCtrl::PrintPage(HDC dc, int page, int width, int height) {
    // Pages the job does not have are refused; a failure inside the printing gives false rather
    // than leaving the page half handled.
    if (!interaction_ || !interaction_->print_job || !interaction_->print_job->HasPage(page)) return false;
    return support::GuardedCall(false, [&] {
        SendCacheHint({0, 0, GetRowCount() - 1, GetColumnCount() - 1});
        // No focus cell on paper either (its row and column headings would look pressed);
        // it comes back, and the cache hint ends, on every way out.
        struct Restore {
            CGridCtrl& grid;
            CellId focus;
            ~Restore() {
                // The focus comes back only if there was one, and the empty cache hint is itself
                // guarded so the destructor never throws.
                if (grid.IsValid(focus)) grid.SetFocusCell(focus);
                support::GuardedRun([&] { grid.SendCacheHint({}); });
            }
        } restore{*this, GetFocusCell()};
        if (IsValid(restore.focus)) SetFocusCell({});
        GridPageSteps steps(*this);
        return interaction_->print_job->PrintPage(dc, page, width, height, &steps);
    });
}

void CGridCtrl::PrintHeader(HDC dc, int) {
    if (interaction_ && interaction_->print_job) interaction_->print_job->PrintHeader(dc);
}

void CGridCtrl::PrintFooter(HDC dc, int page) {
    if (interaction_ && interaction_->print_job) interaction_->print_job->PrintFooter(dc, page);
}

int CGridCtrl::PrintColumnHeadings(HDC dc, int page) {
    // 0 when there is no job, otherwise whatever the job reports.
    return interaction_ && interaction_->print_job ? interaction_->print_job->PrintColumnHeadings(dc, page) : 0;
}

void CGridCtrl::PrintRows(HDC dc, int page, int top) {
    if (interaction_ && interaction_->print_job) interaction_->print_job->PrintRows(dc, page, top);
}

void CGridCtrl::EndPrinting() {
    // The job is dropped after End, so a second call does nothing.
    if (interaction_ && interaction_->print_job) {
        interaction_->print_job->End();
        interaction_->print_job.reset();
    }
}

bool CGridCtrl::Print(HDC printer) {
    const int width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
    const int pages = BeginPrinting(width, height, GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY));
    // No pages means no document is started and nothing is ended.
    if (pages <= 0) return false;
    DOCINFOA info{};
    info.cbSize = sizeof info;
    // The document takes the nearest caption, or Grid when no ancestor has one.
    const std::string name = NearestCaption(window_).empty() ? "Grid" : NearestCaption(window_);
    info.lpszDocName = name.c_str();
    bool ok = StartDocA(printer, &info) > 0;
    // Pages count from 1; the first failed step stops the loop, and the document is then aborted
    // instead of ended.
    for (int page = 1; ok && page <= pages; ++page)
        ok = StartPage(printer) > 0 && PrintPage(printer, page, width, height) && EndPage(printer) > 0;
    if (ok)
        EndDoc(printer);
    else
        AbortDoc(printer);
    // Runs whether or not printing worked, so the job never outlives the call.
    EndPrinting();
    return ok;
}

}  // namespace zandor::grid
