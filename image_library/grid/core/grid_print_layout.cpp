#include "image_library/grid/core/grid_print_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zandor::grid {

namespace {

// Logical sizes are summed in 64 bits and refused when they leave 32 bits:
// a million rows of large heights must fail cleanly, not wrap.
constexpr std::int64_t kLimit = 0x3FFFFFFF;
constexpr int kMinimumPageCharacters = 80;

std::int64_t Sum(const std::vector<int>& sizes, std::size_t first, std::size_t last) {
    std::int64_t total = 0;
    for (std::size_t i = first; i < last && i < sizes.size(); ++i) total += sizes[i] > 0 ? sizes[i] : 0;
    return total;
}

struct Band {
    int first, last;
};

// Consecutive items from `first` to the end, cut into bands of at most `room`;
// an item larger than `room` is a band of its own. At least one (empty) band.
std::vector<Band> CutIntoBands(const std::vector<int>& sizes, int first, int room) {
    std::vector<Band> bands;
    const int count = static_cast<int>(sizes.size());
    int start = first;
    std::int64_t used = 0;
    for (int i = first; i < count; ++i) {
        const int size = sizes[i] > 0 ? sizes[i] : 0;
        if (i > start && used + size > room) {
            bands.push_back({start, i - 1});
            start = i;
            used = 0;
        }
        used += size;
    }
    if (start < count) bands.push_back({start, count - 1});
    if (bands.empty()) bands.push_back({first, first - 1});
    return bands;
}

}  // namespace

PrintPageLayout LayOutPrintPages(const PrintGrid& grid, const PrintMetrics& m, const PrintDevice& device, bool fixed_scale) {
    PrintPageLayout layout;
    if (m.char_width <= 0 || m.char_height <= 0 || device.page_width_pixels <= 0 || device.page_height_pixels <= 0)
        return layout;
    const int rows = static_cast<int>(grid.row_heights.size());
    const int columns = static_cast<int>(grid.column_widths.size());
    const int fixed_rows = grid.fixed_rows < 0 ? 0 : (grid.fixed_rows > rows ? rows : grid.fixed_rows);
    const int fixed_columns = grid.fixed_columns < 0 ? 0 : (grid.fixed_columns > columns ? columns : grid.fixed_columns);
    const std::int64_t margins = std::int64_t(m.left_margin + m.right_margin) * m.char_width;
    const std::int64_t fixed_height = Sum(grid.row_heights, 0, fixed_rows);
    const std::int64_t fixed_width = Sum(grid.column_widths, 0, fixed_columns);
    const std::int64_t total_width = Sum(grid.column_widths, 0, columns);

    std::int64_t page_width, page_height;
    if (fixed_scale) {
        if (device.printer_dpi_x <= 0 || device.printer_dpi_y <= 0) return layout;
        page_width = std::int64_t(device.page_width_pixels) * device.screen_dpi_x * 3 / (std::int64_t(device.printer_dpi_x) * 4);
        page_height = std::int64_t(device.page_height_pixels) * device.screen_dpi_y * 3 / (std::int64_t(device.printer_dpi_y) * 4);
    } else {
        // At least a typed page's 80 characters across: a grid of two narrow
        // columns would otherwise be scaled up to letters an inch high, and a
        // grid without columns would leave no room for its header and footer.
        page_width = std::max<std::int64_t>(total_width + margins, std::int64_t(kMinimumPageCharacters) * m.char_width);
        page_height = page_width * device.page_height_pixels / device.page_width_pixels;
    }
    if (page_width <= 0 || page_width > kLimit || page_height <= 0 || page_height > kLimit) return layout;

    layout.page_width = static_cast<int>(page_width);
    layout.page_height = static_cast<int>(page_height);
    layout.header_height = m.header_lines * m.char_height;
    layout.footer_height = m.footer_lines * m.char_height;
    layout.gap_height = m.gap * m.char_height;
    const std::int64_t body = page_height - layout.header_height - layout.footer_height - 2 * layout.gap_height - fixed_height;
    const std::int64_t body_width = fixed_scale ? page_width - margins - fixed_width : total_width - fixed_width;
    // Nothing of the grid's rows (or, at a fixed scale, its columns) would fit.
    if (body <= 0 || fixed_height > kLimit || (fixed_scale && body_width <= 0)) return layout;
    layout.fixed_rows_height = static_cast<int>(fixed_height);
    layout.fixed_columns_width = static_cast<int>(fixed_width);
    layout.body_height = static_cast<int>(body);
    layout.body_width = static_cast<int>(body_width);

    const std::vector<Band> row_bands = CutIntoBands(grid.row_heights, fixed_rows, layout.body_height);
    const std::vector<Band> column_bands =
        fixed_scale ? CutIntoBands(grid.column_widths, fixed_columns, layout.body_width)
                    : std::vector<Band>{{fixed_columns, columns - 1}};
    layout.column_bands = static_cast<int>(column_bands.size());
    layout.pages.reserve(row_bands.size() * column_bands.size());
    for (const Band& r : row_bands)
        for (const Band& c : column_bands) layout.pages.push_back({r.first, r.last, c.first, c.last});
    layout.ok = true;
    return layout;
}

std::string PageFooterText(int page, int page_count) {
    char text[64];
    std::snprintf(text, sizeof text, "Page %d of %d", page, page_count);
    return text;
}

}  // namespace zandor::grid
