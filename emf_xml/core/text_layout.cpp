// Pages: paragraphs and table rows placed top to bottom.
#include "emf_xml/core/text_layout.h"

#include <algorithm>

namespace tessik {
namespace {

constexpr std::size_t kNoPicture = static_cast<std::size_t>(-1);
// The lines of one table cell that are laid out at most: a row is placed
// whole, and what a cell holds beyond a page is not shown anyway.
constexpr std::size_t kMostCellLines = 4096;
// The lines of a header, a footer or one footnote laid out at most.
constexpr std::size_t kMostPartLines = 64;
// The footnote separator: the space it takes above the footnotes (twips),
// its line's distance from that space's top, and its thickness.
constexpr std::int32_t kSeparatorSpace = 240, kSeparatorOffset = 120, kSeparatorThickness = 10;

LayoutFrame Normalized(LayoutFrame frame) {
    if (frame.tab_stop < 1) frame.tab_stop = 1;
    if (frame.right <= frame.left) frame.right = frame.left + 1;
    if (frame.dpi_x < 1) frame.dpi_x = 1440;
    if (frame.dpi_y < 1) frame.dpi_y = 1440;
    return frame;
}

}  // namespace

TextPaginator::TextPaginator(const TextDocument& document, TextMeasurer& measurer, LayoutFrame frame)
    : document_(document), measurer_(measurer), frame_(Normalized(frame)), breaker_(document, measurer, frame_) {}

void TextPaginator::PlaceLine(LaidLine& line, std::int32_t left, std::int32_t top, TextPage& page) const {
    const std::int32_t baseline = top + line.height - line.descent;
    for (LaidLine::Piece& piece : line.pieces) {
        const TextStyle& style = breaker_.Style(piece.style);
        if (piece.picture != kNoPicture) {
            page.pictures.push_back({left + piece.x, baseline - piece.height, left + piece.end, baseline, piece.picture});
            continue;
        }
        if (style.highlight != kNoColor)
            page.fills.push_back({left + piece.x, top, left + piece.end, top + line.height, style.highlight});
        const std::int32_t raise = breaker_.Y(std::int64_t{style.raise} * 10);
        page.pieces.push_back({left + piece.x, baseline - raise, piece.style, std::move(piece.text)});
    }
}

bool TextPaginator::PlaceRow(const TableRow& row, std::int32_t& y, TextPage& page) {
    struct CellLayout {
        std::int32_t left = 0, right = 0;
        std::vector<std::pair<std::int32_t, LaidLine>> lines;  // top relative to the row, line
        std::int32_t height = 0;
    };
    std::vector<CellLayout> cells;
    cells.reserve(row.cells.size());
    const std::int32_t gap = breaker_.X(row.gap);
    std::int32_t cell_left = frame_.left + breaker_.X(row.left);
    std::int32_t row_height = 0;
    for (const TableCell& cell : row.cells) {
        CellLayout laid;
        laid.left = cell_left;
        laid.right = std::max(cell_left, frame_.left + breaker_.X(cell.right));
        cell_left = laid.right;
        const std::int32_t width = std::max(1, laid.right - laid.left - 2 * gap);
        std::int32_t top = 0;
        for (const TextParagraph& paragraph : cell.paragraphs) {
            LineBreaker::Cursor cursor;
            LaidLine line;
            while (laid.lines.size() < kMostCellLines && breaker_.NextLine(paragraph, width, cursor, line)) {
                top += line.before;
                laid.lines.emplace_back(top, std::move(line));
                top += laid.lines.back().second.height + laid.lines.back().second.after;
            }
        }
        laid.height = top;
        row_height = std::max(row_height, top);
        cells.push_back(std::move(laid));
    }
    if (row.height > 0) row_height = std::max(row_height, breaker_.Y(row.height));
    if (row.height < 0) row_height = breaker_.Y(-std::int64_t{row.height});
    row_height = std::max(row_height, 1);
    if (page.lines > 0 && y + row_height > body_bottom_) return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        CellLayout& laid = cells[i];
        const TableCell& cell = row.cells[i];
        const std::int32_t bottom = y + row_height;
        if (cell.shading != kNoColor) page.fills.push_back({laid.left, y, laid.right, bottom, cell.shading});
        for (auto& [top, line] : laid.lines) {
            // What an exact row height or the page cannot hold is not drawn.
            if (top + line.height > row_height || y + top + line.height > frame_.bottom) break;
            PlaceLine(line, laid.left + gap, y + top, page);
        }
        const auto add_line = [&](const CellBorder& border, std::int32_t left, std::int32_t top, std::int32_t right,
                                  std::int32_t lower) {
            if (border.width > 0) page.borders.push_back({left, top, right, lower, border.color});
        };
        const std::int32_t thick_x = std::max(1, breaker_.X(cell.left.width)), thick_r = std::max(1, breaker_.X(cell.right_border.width));
        const std::int32_t thick_t = std::max(1, breaker_.Y(cell.top.width)), thick_b = std::max(1, breaker_.Y(cell.bottom.width));
        add_line(cell.top, laid.left, y, laid.right + thick_r, y + thick_t);
        add_line(cell.bottom, laid.left, bottom, laid.right + thick_r, bottom + thick_b);
        add_line(cell.left, laid.left, y, laid.left + thick_x, bottom + thick_b);
        add_line(cell.right_border, laid.right, y, laid.right + thick_r, bottom + thick_b);
    }
    y += row_height;
    ++page.lines;
    return true;
}

void TextPaginator::LayPart(const std::vector<TextParagraph>& part, std::size_t most_lines, PartLines& lines,
                            std::int32_t& height) {
    const std::int32_t width = frame_.right - frame_.left;
    const std::size_t first = lines.size();
    for (const TextParagraph& paragraph : part) {
        LineBreaker::Cursor cursor;
        LaidLine line;
        while (lines.size() - first < most_lines && breaker_.NextLine(paragraph, width, cursor, line)) {
            height += line.before;
            lines.emplace_back(height, std::move(line));
            height += lines.back().second.height + lines.back().second.after;
        }
    }
}

void TextPaginator::PlacePart(const std::vector<TextParagraph>& part, bool footer, TextPage& page) {
    PartLines lines;
    std::int32_t height = 0;
    LayPart(part, kMostPartLines, lines, height);
    const std::int32_t top = footer ? frame_.footer_bottom - height : frame_.header_top;
    for (auto& [offset, line] : lines) PlaceLine(line, frame_.left, top + offset, page);
}

bool TextPaginator::TakeFootnotes(const TextParagraph& paragraph, std::int32_t line_bottom, bool page_empty) {
    const std::vector<FootnoteReference>& references = paragraph.footnotes;
    // The runs the line has used up: a reference after them is on this line.
    std::size_t used = paragraph.runs.size();
    if (!cursor_.done && cursor_.run < paragraph.runs.size())
        used = cursor_.run + (cursor_.offset >= paragraph.runs[cursor_.run].text.size() ? 1 : 0);
    std::size_t end = reference_;
    while (end < references.size() && references[end].run <= used) ++end;
    if (end == reference_) return page_empty || line_bottom <= body_bottom_;
    const std::size_t lines_before = note_lines_.size();
    const std::int32_t height_before = notes_height_;
    std::int32_t height = notes_height_ == 0 ? breaker_.Y(kSeparatorSpace) : notes_height_;
    // Nothing is laid out beyond what the page could show.
    const std::int32_t room = notes_bottom_ - frame_.top;
    for (std::size_t i = reference_; i < end && height <= room; ++i)
        if (references[i].footnote < document_.footnotes.size())
            LayPart(document_.footnotes[references[i].footnote].paragraphs, kMostPartLines, note_lines_, height);
    const std::int32_t bottom = std::min(frame_.bottom, notes_bottom_ - height);
    if (!page_empty && line_bottom > bottom) {
        // The line and its footnotes open the next page.
        note_lines_.resize(lines_before);
        notes_height_ = height_before;
        return false;
    }
    notes_height_ = height;
    body_bottom_ = bottom;
    reference_ = end;
    return true;
}

void TextPaginator::PlaceFootnotes(std::int32_t body_end, TextPage& page) {
    if (notes_height_ == 0) return;
    // Footnotes too tall for the page start below the body and are cut at its foot.
    const std::int32_t top = std::max(body_end, notes_bottom_ - notes_height_);
    const std::int32_t rule = top + breaker_.Y(kSeparatorOffset);
    page.borders.push_back({frame_.left, rule, frame_.left + (frame_.right - frame_.left) / 3,
                            rule + std::max(1, breaker_.Y(kSeparatorThickness)), 0});
    // The lines' offsets count from the separator's space.
    for (auto& [offset, line] : note_lines_) {
        if (top + offset + line.height > notes_bottom_) break;
        PlaceLine(line, frame_.left, top + offset, page);
    }
}

bool TextPaginator::NextPage(TextPage& page) {
    page = TextPage{};
    if (AtEnd()) return false;
    if (frame_.header_top > 0) PlacePart(document_.header, false, page);
    // Footnotes stand above the footer when it reaches above the body's foot.
    notes_bottom_ = frame_.bottom;
    if (frame_.footer_bottom > 0 && !document_.footer.empty()) {
        PartLines footer;
        std::int32_t height = 0;
        LayPart(document_.footer, kMostPartLines, footer, height);
        notes_bottom_ = std::min(notes_bottom_, frame_.footer_bottom - height);
    }
    note_lines_.clear();
    notes_height_ = 0;
    body_bottom_ = frame_.bottom;

    std::int32_t y = frame_.top;
    const std::int32_t width = frame_.right - frame_.left;
    LaidLine line;
    while (!AtEnd()) {
        const TextParagraph& paragraph = document_.paragraphs[paragraph_];
        if (paragraph.IsRow()) {
            if (paragraph.row < document_.rows.size() && !PlaceRow(document_.rows[paragraph.row], y, page)) break;
            ++paragraph_;
            cursor_ = {};
            continue;
        }
        const LineBreaker::Cursor saved = cursor_;
        if (!breaker_.NextLine(paragraph, width, cursor_, line)) {
            ++paragraph_;
            cursor_ = {};
            reference_ = 0;
            continue;
        }
        if (!TakeFootnotes(paragraph, y + line.before + line.height, page.lines == 0)) {
            // The line opens the next page instead.
            cursor_ = saved;
            break;
        }
        y += line.before;
        PlaceLine(line, frame_.left, y, page);
        ++page.lines;
        y += line.height + line.after;
        if (cursor_.done) {
            ++paragraph_;
            cursor_ = {};
            reference_ = 0;
        }
        if (line.page_break) break;
    }
    PlaceFootnotes(y, page);
    if (frame_.footer_bottom > 0) PlacePart(document_.footer, true, page);
    return true;
}

}  // namespace tessik
