// Pages of a printed grid, in the logical units of the print mapping (screen
// pixels of the grid's sizes). Every page repeats the fixed rows as column
// headings and the fixed columns at the left of its band of columns; rows are
// cut into bands that fit the page body, a row taller than the body getting a
// page of its own (printed clipped). Laying out always ends: a page with no
// room for a body fails, and a grid without scrolling rows prints one page.
#pragma once

#include <string>
#include <vector>

namespace zandor::grid {

struct PrintMetrics {
    int char_width = 0;   // the printer font's average character, in logical units
    int char_height = 0;
    // In characters.
    int header_lines = 2;
    int footer_lines = 2;
    int left_margin = 4;
    int right_margin = 4;
    int gap = 1;
};

struct PrintDevice {
    int page_width_pixels = 0;   // printable page in printer pixels
    int page_height_pixels = 0;
    int printer_dpi_x = 0;
    int printer_dpi_y = 0;
    int screen_dpi_x = 96;
    int screen_dpi_y = 96;
};

struct PrintGrid {
    std::vector<int> row_heights;    // 0 for a hidden row
    std::vector<int> column_widths;  // 0 for a hidden column
    int fixed_rows = 0;
    int fixed_columns = 0;
};

struct PageBand {
    // Scrolling rows and columns printed on the page, both ends included;
    // first > last when the band is empty (a grid without such rows or columns).
    int first_row = 0, last_row = -1;
    int first_column = 0, last_column = -1;
};

struct PrintPageLayout {
    bool ok = false;
    int page_width = 0;   // logical page, margins included
    int page_height = 0;
    int header_height = 0;
    int footer_height = 0;
    int gap_height = 0;
    int fixed_rows_height = 0;
    int fixed_columns_width = 0;
    int body_height = 0;  // room for scrolling rows under the column headings
    int body_width = 0;   // room for scrolling columns right of the fixed columns
    int column_bands = 1;
    std::vector<PageBand> pages;  // a row band's pages follow each other, one per column band

    int PageCount() const { return static_cast<int>(pages.size()); }
    int BodyTop() const { return header_height + gap_height; }
    int FooterTop() const { return page_height - footer_height; }
};

// `fixed_scale` keeps the screen scale (columns split over several pages);
// otherwise the whole width (at least 80 characters) is scaled onto each
// page, and the page height follows the printer page's aspect.
PrintPageLayout LayOutPrintPages(const PrintGrid& grid, const PrintMetrics& metrics, const PrintDevice& device,
                        bool fixed_scale);

// "Page %d of %d".
std::string PageFooterText(int page, int page_count);

}  // namespace zandor::grid
