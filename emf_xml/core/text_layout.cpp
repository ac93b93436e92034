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

// Clamps values that later widths and conversions rely on: at least a one-unit tab stop and frame
// width, and resolutions that fall back to 1440 when missing.
LayoutFrame Normalized(LayoutFrame frame) {
    if (frame.tab_stop < 1) frame.tab_stop = 1;
    if (frame.right <= frame.left) frame.right = frame.left + 1;
    if (frame.dpi_x < 1) frame.dpi_x = 1440;
    if (frame.dpi_y < 1) frame.dpi_y = 1440;
    return frame;
}

}  // namespace

TextPaginator::TextPaginator(const TextDocument& document, TextMeasurer& measurer, LayoutFrame frame)
    : document_(document), measurer_(measurer), frame_(Normalized(frame)), breaker_(document, measurer, frame_) {
    // Columns are laid once here, and every page reuses `columns_` as (left, width) pairs.
    LayColumns();
}

// Derives each column's left edge and width from the frame's width. Given widths and spaces are
// converted with breaker_.X. Only the columns before the last get a space after them.
void TextPaginator::LayColumns() {
    const ColumnFormat& format = document_.columns;
    const std::int32_t total = frame_.right - frame_.left;
    const std::size_t count = static_cast<std::size_t>(std::clamp(format.count, 1, 64));
    std::vector<std::int32_t> widths(count, 0), spaces(count, 0);
    std::int32_t taken = 0;
    std::size_t unsized = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const bool given = i < format.given.size();
        widths[i] = given && format.given[i].width > 0 ? breaker_.X(format.given[i].width) : 0;
        if (i + 1 < count)
            spaces[i] = breaker_.X(given && format.given[i].space_after > 0 ? format.given[i].space_after : format.space);
        taken += widths[i] + spaces[i];
        if (widths[i] == 0) ++unsized;
    }
    // Columns without a width share what the others and the spaces leave.
    const std::int32_t share = unsized ? std::max(1, (total - taken) / static_cast<std::int32_t>(unsized)) : 0;
    columns_.clear();
    std::int32_t left = frame_.left;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t width = widths[i] > 0 ? widths[i] : share;
        // A column that the page cannot hold keeps a sliver at its right edge.
        const std::int32_t start = std::min(left, frame_.right - 1);
        columns_.emplace_back(start, std::clamp(width, 1, std::max(1, frame_.right - start)));
        // The sum is done in 64 bits so that large given widths cannot overflow, and it is capped
        // at the frame's right edge.
        left = std::min<std::int64_t>(std::int64_t{left} + width + spaces[i], frame_.right);
    }
}

// Returns false in the last column; the caller then ends the page. The open box is closed without
// a bottom line, and it is marked resumed, so the paragraph continues in the next column inside
// the same box. lowest_ keeps the deepest y for the column rules and footnotes.
bool TextPaginator::NextColumn(std::int32_t& y, TextPage& page) {
    if (column_ + 1 >= columns_.size()) return false;
    CloseBox(y, false, page);
    lowest_ = std::max(lowest_, y);
    ++column_;
    y = frame_.top;
    return true;
}

void TextPaginator::PlaceColumnRules(std::int32_t bottom, TextPage& page) const {
    if (!document_.columns.line_between) return;
    const std::int32_t thickness = std::max(1, breaker_.X(10));
    // Rules are drawn only between the columns used so far on this page. Each one stands midway in
    // the gap between the right edge of one column and the left edge of the next, and runs from
    // the frame's top to `bottom`.
    for (std::size_t i = 1; i <= column_ && i < columns_.size(); ++i) {
        const std::int32_t middle = (columns_[i - 1].first + columns_[i - 1].second + columns_[i].first) / 2;
        page.borders.push_back({middle, frame_.top, middle + thickness, bottom, 0});
    }
}

// Consecutive paragraphs whose borders, side indents and direction are all equal are drawn inside
// one box.
bool TextPaginator::SharesBox(const ParagraphFormat& a, const ParagraphFormat& b) {
    return a.borders == b.borders && a.left_indent == b.left_indent && a.right_indent == b.right_indent &&
           a.right_to_left == b.right_to_left;
}

std::int32_t TextPaginator::BoxTopExtra(const ParagraphFormat& format) const {
    const ParagraphBorder& top = format.borders.top;
    // The room above the first line: the top line's thickness (at least 1) plus its distance from
    // the text.
    return top.drawn ? std::max(1, breaker_.Y(top.Thickness())) + breaker_.Y(top.space) : 0;
}

void TextPaginator::CloseBox(std::int32_t& y, bool ends, TextPage& page) {
    if (!box_.open) return;
    box_.open = false;
    const std::int32_t column_left = columns_[column_].first;
    // The top line is drawn only when the box did not start in an earlier column or page. The
    // returned y includes any bottom line.
    y = PlaceBox(box_.format, column_left, column_left + columns_[column_].second, box_.top, y, !box_.resumed, ends, page);
    // A paragraph that goes on in the next column or page takes its box along, without a top line.
    box_.resumed = !ends;
}

std::int32_t TextPaginator::PlaceBox(const ParagraphFormat& format, std::int32_t area_left, std::int32_t area_right,
                                     std::int32_t top, std::int32_t foot, bool top_line, bool bottom_line,
                                     TextPage& page) const {
    const ParagraphBorders& borders = format.borders;
    // The text's edges (the first line's hanging indent included); the
    // lines stand outside them, at their distance from the text.
    const std::int32_t near = format.left_indent + std::min(0, format.first_indent);
    // In a right-to-left paragraph, the left indent lies on the right, so the two indents swap
    // sides.
    const std::int32_t text_left = area_left + breaker_.X(format.right_to_left ? format.right_indent : near);
    const std::int32_t text_right = area_right - breaker_.X(format.right_to_left ? near : format.right_indent);
    const auto thick_x = [&](const ParagraphBorder& border) { return std::max(1, breaker_.X(border.Thickness())); };
    const auto thick_y = [&](const ParagraphBorder& border) { return std::max(1, breaker_.Y(border.Thickness())); };
    const std::int32_t left = borders.left.drawn ? text_left - breaker_.X(borders.left.space) - thick_x(borders.left) : text_left;
    const std::int32_t right = borders.right.drawn ? text_right + breaker_.X(borders.right.space) + thick_x(borders.right) : text_right;
    if (borders.top.drawn && top_line)
        page.borders.push_back({left, top, right, top + thick_y(borders.top), borders.top.color});
    // The bottom line sits below the text at its distance from it, and moves foot past itself. The
    // side lines then reach this new foot.
    if (bottom_line && borders.bottom.drawn) {
        foot += breaker_.Y(borders.bottom.space);
        page.borders.push_back({left, foot, right, foot + thick_y(borders.bottom), borders.bottom.color});
        foot += thick_y(borders.bottom);
    }
    if (borders.left.drawn)
        page.borders.push_back({left, top, left + thick_x(borders.left), foot, borders.left.color});
    if (borders.right.drawn)
        page.borders.push_back({right - thick_x(borders.right), top, right, foot, borders.right.color});
    return foot;
}

void TextPaginator::PlaceSeparator(std::int32_t left, std::int32_t top, TextPage& page) const {
    // The rule is one third of the frame's width, and it lies kSeparatorOffset below the top of
    // its space.
    const std::int32_t rule = top + breaker_.Y(kSeparatorOffset);
    page.borders.push_back({left, rule, left + (frame_.right - frame_.left) / 3,
                            rule + std::max(1, breaker_.Y(kSeparatorThickness)), 0});
}

void TextPaginator::PlaceLine(LaidLine& line, std::int32_t left, std::int32_t top, TextPage& page) const {
    // The baseline is the line's top plus its height minus its descent. Pictures stand on the
    // baseline with their own height.
    const std::int32_t baseline = top + line.height - line.descent;
    for (LaidLine::Piece& piece : line.pieces) {
        const TextStyle& style = breaker_.Style(piece.style);
        if (piece.picture != kNoPicture) {
            page.pictures.push_back({left + piece.x, baseline - piece.height, left + piece.end, baseline, piece.picture});
            continue;
        }
        // A highlight fills the line's full height, not just the glyphs'.
        if (style.highlight != kNoColor)
            page.fills.push_back({left + piece.x, top, left + piece.end, top + line.height, style.highlight});
        // raise is in half-points, and a half-point is 10 twips, hence ×10 before conversion.
        const std::int32_t raise = breaker_.Y(std::int64_t{style.raise} * 10);
        // The piece's text is moved out, so a line can be placed only once.
        page.pieces.push_back({left + piece.x, baseline - raise, piece.style, std::move(piece.text)});
    }
}

bool TextPaginator::PlaceRow(const TableRow& row, std::int32_t& y, TextPage& page) {
    struct CellLayout {
        std::int32_t left = 0, right = 0;
        PartLines lines;  // top relative to the row, line
        std::vector<PartBox> boxes;
        std::int32_t width = 0, height = 0;
    };
    std::vector<CellLayout> cells;
    cells.reserve(row.cells.size());
    const std::int32_t gap = breaker_.X(row.gap);
    // A table row is placed inside the current column, measured from its left edge.
    const std::int32_t origin = columns_[column_].first;
    std::int32_t cell_left = origin + breaker_.X(row.left);
    std::int32_t row_height = 0;
    for (const TableCell& cell : row.cells) {
        CellLayout laid;
        laid.left = cell_left;
        // A right boundary left of the previous one gives a cell of zero width rather than a
        // negative one. The text loses the gap on each side, but keeps at least 1.
        laid.right = std::max(cell_left, origin + breaker_.X(cell.right));
        cell_left = laid.right;
        const std::int32_t width = std::max(1, laid.right - laid.left - 2 * gap);
        laid.width = width;
        std::int32_t top = 0;
        LayPart(cell.paragraphs, width, kMostCellLines, laid.lines, top, &laid.boxes);
        laid.height = top;
        row_height = std::max(row_height, top);
        cells.push_back(std::move(laid));
    }
    // A positive height is a minimum over the tallest cell. A negative one sets the height
    // exactly, so content may be cut.
    if (row.height > 0) row_height = std::max(row_height, breaker_.Y(row.height));
    if (row.height < 0) row_height = breaker_.Y(-std::int64_t{row.height});
    row_height = std::max(row_height, 1);
    // The notes referenced in the row's cells come on the row's page.
    std::vector<FootnoteReference> references;
    for (const TableCell& cell : row.cells)
        for (const TextParagraph& paragraph : cell.paragraphs)
            references.insert(references.end(), paragraph.footnotes.begin(), paragraph.footnotes.end());
    // Nothing has been added to the page yet, so a row whose footnotes do not fit returns false
    // with y and the page unchanged. It is then placed in the next column or on the next page. On
    // an empty page, it is taken anyway.
    if (!TakeNotes(references, 0, references.size(), y + row_height, page.lines == 0)) return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        CellLayout& laid = cells[i];
        const TableCell& cell = row.cells[i];
        const std::int32_t bottom = y + row_height;
        if (cell.shading != kNoColor) page.fills.push_back({laid.left, y, laid.right, bottom, cell.shading});
        // The content at the top, the middle or the foot of the row's height.
        const std::int32_t room = std::max(0, row_height - laid.height);
        const std::int32_t offset = cell.vertical == VerticalAlignment::kCenter   ? room / 2
                                    : cell.vertical == VerticalAlignment::kBottom ? room
                                                                                   : 0;
        for (auto& [top, line] : laid.lines) {
            // What an exact row height or the page cannot hold is not drawn.
            if (top + line.height > row_height || y + top + line.height > frame_.bottom) break;
            PlaceLine(line, laid.left + gap, y + offset + top, page);
        }
        // Boxes are cut at the row's height. A box gets its bottom line only when the whole box
        // fits.
        for (const PartBox& box : laid.boxes)
            if (box.top < row_height)
                PlaceBox(*box.format, laid.left + gap, laid.left + gap + laid.width, y + offset + box.top,
                         y + offset + std::min(box.foot, row_height), true, box.foot <= row_height, page);
        const auto add_line = [&](const CellBorder& border, std::int32_t left, std::int32_t top, std::int32_t right,
                                  std::int32_t lower) {
            if (border.width > 0) page.borders.push_back({left, top, right, lower, border.color});
        };
        // The thicknesses are at least 1 even for a zero width, but add_line skips borders of
        // width 0. The horizontal lines extend by the right border's thickness, and the vertical
        // lines reach below the bottom line, so the corners are covered.
        const std::int32_t thick_x = std::max(1, breaker_.X(cell.left.width)), thick_r = std::max(1, breaker_.X(cell.right_border.width));
        const std::int32_t thick_t = std::max(1, breaker_.Y(cell.top.width)), thick_b = std::max(1, breaker_.Y(cell.bottom.width));
        add_line(cell.top, laid.left, y, laid.right + thick_r, y + thick_t);
        add_line(cell.bottom, laid.left, bottom, laid.right + thick_r, bottom + thick_b);
        add_line(cell.left, laid.left, y, laid.left + thick_x, bottom + thick_b);
        add_line(cell.right_border, laid.right, y, laid.right + thick_r, bottom + thick_b);
    }
    y += row_height;
    // A row counts as one line, so a following row or line no longer sees an empty page.
    ++page.lines;
    return true;
}

// Lays paragraphs into lines with tops measured from the part's start. `height` is an accumulator
// that callers may seed, as TakeNotes does with the separator's space. most_lines counts only the
// lines added by this call. Without `boxes`, borders are ignored, which is how footnotes are laid.
void TextPaginator::LayPart(const std::vector<TextParagraph>& part, std::int32_t width, std::size_t most_lines,
                            PartLines& lines, std::int32_t& height, std::vector<PartBox>* boxes) {
    const std::size_t first = lines.size();
    // The box open, and the foot of the text laid in it so far.
    const ParagraphFormat* open = nullptr;
    std::int32_t text_foot = 0;
    const auto close = [&] {
        if (!open) return;
        // The box's foot is the end of its last text line, before that line's space after. The
        // bottom line's own room is added to the running height.
        boxes->back().foot = text_foot;
        // The bottom line comes under the text, before the space after it.
        const ParagraphBorder& bottom = open->borders.bottom;
        if (bottom.drawn) height += breaker_.Y(bottom.space) + std::max(1, breaker_.Y(bottom.Thickness()));
        open = nullptr;
    };
    for (const TextParagraph& paragraph : part) {
        LineBreaker::Cursor cursor;
        LaidLine line;
        bool first_line = true;
        while (lines.size() - first < most_lines && breaker_.NextLine(paragraph, width, cursor, line)) {
            height += line.before;
            // A box can open or close only at the first line of a paragraph. Its top is recorded
            // before the top line's room is added.
            if (first_line && boxes) {
                const ParagraphFormat& format = paragraph.format;
                if (open && (!format.borders.Any() || !SharesBox(*open, format))) close();
                if (!open && format.borders.Any()) {
                    open = &format;
                    boxes->push_back({open, height, height});
                    height += BoxTopExtra(format);
                }
            }
            first_line = false;
            lines.emplace_back(height, std::move(line));
            height += lines.back().second.height;
            text_foot = height;
            height += lines.back().second.after;
        }
    }
    if (boxes) close();
}

void TextPaginator::PlacePart(const std::vector<TextParagraph>& part, bool footer, TextPage& page) {
    PartLines lines;
    std::vector<PartBox> boxes;
    std::int32_t height = 0;
    LayPart(part, frame_.right - frame_.left, kMostPartLines, lines, height, &boxes);
    // A footer is placed so that its text ends at footer_bottom. A header starts at header_top.
    // Both span the whole frame, not the columns.
    const std::int32_t top = footer ? frame_.footer_bottom - height : frame_.header_top;
    for (auto& [offset, line] : lines) PlaceLine(line, frame_.left, top + offset, page);
    for (const PartBox& box : boxes)
        PlaceBox(*box.format, frame_.left, frame_.right, top + box.top, top + box.foot, true, true, page);
}

bool TextPaginator::TakeFootnotes(const TextParagraph& paragraph, std::int32_t line_bottom, bool page_empty) {
    const std::vector<FootnoteReference>& references = paragraph.footnotes;
    // The runs the line has used up: a reference after them is on this line.
    std::size_t used = paragraph.runs.size();
    if (!cursor_.done && cursor_.run < paragraph.runs.size())
        used = cursor_.run + (cursor_.offset >= paragraph.runs[cursor_.run].text.size() ? 1 : 0);
    // reference_ marks the references of the current paragraph already taken, so each note is laid
    // only once.
    std::size_t end = reference_;
    while (end < references.size() && references[end].run <= used) ++end;
    if (!TakeNotes(references, reference_, end, line_bottom, page_empty)) return false;
    reference_ = end;
    return true;
}

bool TextPaginator::TakeNotes(const std::vector<FootnoteReference>& references, std::size_t begin, std::size_t end,
                              std::int32_t line_bottom, bool page_empty) {
    // With no new notes, the line only has to fit above the body's current foot, or stand first on
    // the page.
    if (end == begin) return page_empty || line_bottom <= body_bottom_;
    const std::size_t lines_before = note_lines_.size();
    const std::int32_t height_before = notes_height_;
    // The first notes of a page also take the separator's space.
    std::int32_t height = notes_height_ == 0 ? breaker_.Y(kSeparatorSpace) : notes_height_;
    // Nothing is laid out beyond what the page could show.
    const std::int32_t room = notes_bottom_ - frame_.top;
    for (std::size_t i = begin; i < end && height <= room; ++i)
        if (references[i].footnote < document_.footnotes.size())
            LayPart(document_.footnotes[references[i].footnote].paragraphs, frame_.right - frame_.left, kMostPartLines,
                    note_lines_, height);
    // The body must end above the notes and never below the frame.
    const std::int32_t bottom = std::min(frame_.bottom, notes_bottom_ - height);
    // On failure, the note lines and height are rolled back, and body_bottom_ is left as it was,
    // so the caller can try the same line again in the next column or on the next page.
    if (!page_empty && line_bottom > bottom) {
        // The line and its footnotes open the next page.
        note_lines_.resize(lines_before);
        notes_height_ = height_before;
        return false;
    }
    notes_height_ = height;
    body_bottom_ = bottom;
    return true;
}

void TextPaginator::PlaceFootnotes(std::int32_t body_end, TextPage& page) {
    if (notes_height_ == 0) return;
    // Footnotes too tall for the page start below the body and are cut at its foot.
    const std::int32_t top = std::max(body_end, notes_bottom_ - notes_height_);
    PlaceSeparator(frame_.left, top, page);
    // The lines' offsets count from the separator's space.
    for (auto& [offset, line] : note_lines_) {
        if (top + offset + line.height > notes_bottom_) break;
        PlaceLine(line, frame_.left, top + offset, page);
    }
}

bool TextPaginator::NextPage(TextPage& page) {
    page = TextPage{};
    // A page is produced only while paragraphs remain.
    if (AtEnd()) return false;
    if (frame_.header_top > 0) PlacePart(document_.header, false, page);
    // Footnotes stand above the footer when it reaches above the body's foot.
    notes_bottom_ = frame_.bottom;
    // The footer is laid out here only to learn its height, so the notes stand above it. It is
    // placed after the body.
    if (frame_.footer_bottom > 0 && !document_.footer.empty()) {
        PartLines footer;
        std::int32_t height = 0;
        std::vector<PartBox> boxes;
        LayPart(document_.footer, frame_.right - frame_.left, kMostPartLines, footer, height, &boxes);
        notes_bottom_ = std::min(notes_bottom_, frame_.footer_bottom - height);
    }
    // The state for notes and the body's foot is reset for each page.
    note_lines_.clear();
    notes_height_ = 0;
    body_bottom_ = frame_.bottom;

    column_ = 0;
    std::int32_t y = frame_.top;
    lowest_ = y;
    LaidLine line;
    while (!AtEnd()) {
        const TextParagraph& paragraph = document_.paragraphs[paragraph_];
        const std::int32_t left = columns_[column_].first;
        // Rows and the note separator close any open box, and they cancel its resumption, so a box
        // after them draws its top line.
        if (paragraph.IsRow() || paragraph.note_separator) {
            CloseBox(y, true, page);
            box_.resumed = false;
            if (paragraph.note_separator) {
                const std::int32_t height = breaker_.Y(kSeparatorSpace);
                // On an empty page, the separator is placed even if it does not fit.
                if (page.lines > 0 && y + height > body_bottom_) {
                    if (NextColumn(y, page)) continue;
                    break;
                }
                PlaceSeparator(left, y, page);
                y += height;
            } else if (paragraph.row < document_.rows.size() && !PlaceRow(document_.rows[paragraph.row], y, page)) {
                if (NextColumn(y, page)) continue;
                break;
            }
            ++paragraph_;
            cursor_ = {};
            continue;
        }
        // The cursor is saved, so that a line moved to the next column or page is laid out again
        // from the same place.
        const LineBreaker::Cursor saved = cursor_;
        // When NextLine yields nothing, the paragraph is finished, and the count of its footnote
        // references starts over for the next one.
        if (!breaker_.NextLine(paragraph, columns_[column_].second, cursor_, line)) {
            ++paragraph_;
            cursor_ = {};
            reference_ = 0;
            continue;
        }
        const ParagraphFormat& format = paragraph.format;
        if (box_.open && (!format.borders.Any() || !SharesBox(box_.format, format))) CloseBox(y, true, page);
        const bool opens = format.borders.Any() && !box_.open;
        // A box carried over from the previous column or page continues without its top line, so
        // it takes no top room.
        const bool resumes = opens && box_.resumed && SharesBox(box_.format, format);
        const std::int32_t extra = opens && !resumes ? BoxTopExtra(format) : 0;
        // The line's foot, with its space before and any top-line room, must clear the notes and
        // the body's foot. The first line of a page is always accepted.
        if (!TakeFootnotes(paragraph, y + line.before + extra + line.height, page.lines == 0)) {
            // The line opens the next column or page instead.
            cursor_ = saved;
            if (NextColumn(y, page)) continue;
            break;
        }
        y += line.before;
        if (opens) {
            // The box's top lies after the line's space before, so that space stays outside the
            // border.
            box_ = Box{true, resumes, format, y};
            y += extra;
        }
        PlaceLine(line, left, y, page);
        ++page.lines;
        y += line.height;
        if (cursor_.done) {
            ++paragraph_;
            cursor_ = {};
            reference_ = 0;
            // The box ends with the last of the paragraphs that share it.
            const bool shared = !AtEnd() && !document_.paragraphs[paragraph_].IsRow() &&
                                !document_.paragraphs[paragraph_].note_separator &&
                                SharesBox(format, document_.paragraphs[paragraph_].format);
            if (!shared) CloseBox(y, true, page);
        }
        y += line.after;
        // A page break ends the page after its line. A column break in the last column also ends
        // the page.
        if (line.page_break) break;
        if (line.column_break && !NextColumn(y, page)) break;
    }
    // The box gets its bottom line here only when the document has ended. Otherwise it is resumed
    // on the next page.
    CloseBox(y, AtEnd(), page);
    lowest_ = std::max(lowest_, y);
    // The rules and footnotes use the deepest y across all columns of the page.
    PlaceColumnRules(lowest_, page);
    PlaceFootnotes(lowest_, page);
    if (frame_.footer_bottom > 0) PlacePart(document_.footer, true, page);
    return true;
}

}  // namespace tessik
