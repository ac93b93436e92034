// Line breaking: words, tab stops, pictures in line, alignment and spacing of
// one line of a paragraph.
#include <algorithm>

#include "emf_xml/core/text_layout.h"

namespace tessik {
namespace {

constexpr std::size_t kNoPicture = static_cast<std::size_t>(-1);
// Words are looked at in windows of this many characters: a word without end
// (a text without spaces) is measured a window at a time, never as a whole.
constexpr std::size_t kWordWindow = 256;

bool EndsWord(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == kColumnBreak || c == kPictureMark;
}

}  // namespace

std::int32_t TwipsToDevice(std::int64_t twips, std::int32_t dots_per_inch) {
    const std::int64_t scaled = twips * dots_per_inch;
    return static_cast<std::int32_t>(scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440));
}

LineBreaker::LineBreaker(const TextDocument& document, TextMeasurer& measurer, const LayoutFrame& frame)
    : document_(document), measurer_(measurer), frame_(frame) {}

const TextStyle& LineBreaker::Style(std::size_t index) const {
    // Paragraphs without any text may come with no style at all.
    static const TextStyle kDefaultStyle;
    return index < document_.styles.size() ? document_.styles[index] : kDefaultStyle;
}

void LineBreaker::Grow(LaidLine& line, std::size_t style) {
    const TextStyle& shown = Style(style);
    const FontMetrics metrics = measurer_.Metrics(shown);
    const std::int32_t raise = Y(std::int64_t{shown.raise} * 10);  // half-points to twips
    line.ascent = std::max(line.ascent, metrics.ascent + std::max(raise, 0));
    line.descent = std::max(line.descent, metrics.descent + std::max(-raise, 0));
}

std::size_t LineBreaker::WidestFittingPrefix(const TextStyle& style, std::u16string_view word, std::int32_t room) {
    // Widths grow with the prefix, so the longest one that fits is found by halving.
    std::size_t low = 0, high = word.size();
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (measurer_.Width(style, word.substr(0, middle)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

std::size_t LineBreaker::CutWord(LaidLine& line, std::size_t style, std::u16string_view word, std::int32_t width,
                                 bool starts_next_line, bool placed, std::int32_t& x) {
    if (starts_next_line) return 0;
    const TextStyle& shown = Style(style);
    std::size_t fits = WidestFittingPrefix(shown, word, width - x);
    if (fits == 0 && placed) return 0;
    fits = std::max<std::size_t>(fits, 1);  // a line takes at least one character
    const std::int32_t fit_width = measurer_.Width(shown, word.substr(0, fits));
    Grow(line, style);
    Place(line, x, x + fit_width, style, word.substr(0, fits));
    x += fit_width;
    return fits;
}

std::int32_t LineBreaker::NextTabStop(const ParagraphFormat& format, bool first_line, std::int32_t x, TabKind& kind) const {
    kind = TabKind::kLeft;
    std::int32_t best = INT32_MAX;
    for (const TabStop& stop : format.tabs) {
        const std::int32_t at = X(stop.position);
        if (at > x) {
            best = at;
            kind = stop.kind;
            break;
        }
    }
    // A hanging first line has a stop at the paragraph's indent (where list text ends).
    if (first_line && format.first_indent < 0) {
        const std::int32_t indent = X(format.left_indent);
        if (indent > x && indent < best) best = indent, kind = TabKind::kLeft;
    }
    if (best != INT32_MAX) return best;
    const std::int32_t step = std::max(1, document_.default_tab > 0 ? X(document_.default_tab) : frame_.tab_stop);
    return (x / step + 1) * step;
}

void LineBreaker::AlignTab(LaidLine& line, PendingTab& tab, std::int32_t& x, std::int32_t& content_end) {
    if (!tab.active) return;
    tab.active = false;
    const std::int32_t width = x - tab.start;
    std::int32_t before = width;  // of a decimal tab: the width up to the decimal point
    if (tab.kind == TabKind::kDecimal) {
        for (std::size_t i = tab.first_piece; i < line.pieces.size(); ++i) {
            const LaidLine::Piece& piece = line.pieces[i];
            const std::size_t point = piece.text.find_first_of(u".,");
            if (piece.picture == kNoPicture && point != std::u16string::npos) {
                before = piece.x - tab.start + measurer_.Width(Style(piece.style), std::u16string_view(piece.text).substr(0, point));
                break;
            }
        }
    }
    const std::int32_t start = tab.kind == TabKind::kCenter ? tab.stop - width / 2 : tab.stop - before;
    const std::int32_t shift = std::max(0, start - tab.start);
    for (std::size_t i = tab.first_piece; i < line.pieces.size(); ++i) {
        line.pieces[i].x += shift;
        line.pieces[i].end += shift;
    }
    x += shift;
    content_end += shift;
}

void LineBreaker::Place(LaidLine& line, std::int32_t start, std::int32_t end, std::size_t style, std::u16string_view text) {
    // Words in one style that follow one another make one piece (a tab parts them).
    if (!line.pieces.empty() && line.pieces.back().style == style && line.pieces.back().end == start &&
        line.pieces.back().picture == kNoPicture && !after_tab_)
        line.pieces.back().text.append(text);
    else
        line.pieces.push_back({start, end, style, std::u16string(text)});
    line.pieces.back().end = end;
    after_tab_ = false;
}

void LineBreaker::Finish(const ParagraphFormat& format, bool last, std::int32_t width, std::int32_t indent,
                         std::int32_t content_end, LaidLine& line) {
    const std::int32_t room = width - content_end;
    std::int32_t shift = 0;
    // A right-to-left paragraph starts at the right: its alignments are mirrored.
    Alignment alignment = format.alignment;
    if (format.right_to_left && alignment != Alignment::kCenter)
        alignment = alignment == Alignment::kRight ? Alignment::kLeft
                    : alignment == Alignment::kJustify && last ? Alignment::kRight
                    : alignment == Alignment::kLeft ? Alignment::kRight : alignment;
    if (alignment == Alignment::kCenter) shift = std::max(0, room / 2);
    else if (alignment == Alignment::kRight) shift = std::max(0, room);
    else if (alignment == Alignment::kJustify && !last && room > 0) {
        // The room left is spread over the spaces between the words: each word becomes a piece.
        std::size_t gaps = 0;
        for (const LaidLine::Piece& piece : line.pieces)
            for (std::size_t i = 0; i + 1 < piece.text.size(); ++i)
                if (piece.text[i] == u' ' && piece.text[i + 1] != u' ') ++gaps;
        if (gaps > 0 && gaps < 4096) {
            std::vector<LaidLine::Piece> words;
            std::size_t gap = 0;
            std::int32_t added = 0;
            for (LaidLine::Piece& piece : line.pieces) {
                if (piece.picture != kNoPicture) {
                    piece.x += added, piece.end += added;
                    words.push_back(std::move(piece));
                    continue;
                }
                std::size_t begin = 0;
                std::int32_t x = piece.x;
                while (begin < piece.text.size()) {
                    std::size_t end = begin;
                    while (end < piece.text.size() && piece.text[end] != u' ') ++end;
                    while (end < piece.text.size() && piece.text[end] == u' ') ++end;
                    const std::u16string_view word = std::u16string_view(piece.text).substr(begin, end - begin);
                    const std::int32_t word_width = end < piece.text.size() ? measurer_.Width(Style(piece.style), word) : piece.end - x;
                    words.push_back({x + added, x + added + word_width, piece.style, std::u16string(word)});
                    x += word_width;
                    if (end < piece.text.size() && word.back() == u' ') {
                        ++gap;
                        added = static_cast<std::int32_t>(static_cast<std::int64_t>(room) * static_cast<std::int64_t>(gap) / static_cast<std::int64_t>(gaps));
                    }
                    begin = end;
                }
            }
            line.pieces = std::move(words);
        }
    }
    for (LaidLine::Piece& piece : line.pieces) {
        piece.x += indent + shift;
        piece.end += indent + shift;
    }
    const std::int32_t natural = line.ascent + line.descent;
    if (format.line_spacing > 0 && format.line_multiple)
        line.height = static_cast<std::int32_t>(static_cast<std::int64_t>(natural) * std::min(format.line_spacing, 2400) / 240);
    else if (format.line_spacing > 0)
        line.height = std::max(natural, Y(format.line_spacing));
    else if (format.line_spacing < 0)
        line.height = Y(-static_cast<std::int64_t>(format.line_spacing));
    else
        line.height = natural;
    line.height = std::max(line.height, 1);
    if (last) line.after = Y(format.space_after);
}

bool LineBreaker::NextLine(const TextParagraph& paragraph, std::int32_t column_width, Cursor& cursor, LaidLine& line) {
    line = LaidLine{};
    if (cursor.done) return false;
    const ParagraphFormat& format = paragraph.format;
    const bool first_line = cursor.first_line;
    // The line's start indent and its end indent; in a right-to-left paragraph
    // the start is on the right, and `indent`, the line's left edge, is the end's.
    const std::int32_t start_indent = X(std::int64_t{format.left_indent} + (first_line ? format.first_indent : 0));
    const std::int32_t end_indent = X(format.right_indent);
    const std::int32_t width = std::max(1, column_width - start_indent - end_indent);
    const std::int32_t indent = format.right_to_left ? end_indent : start_indent;
    if (first_line) line.before = Y(format.space_before);
    cursor.first_line = false;
    // An empty line still has the height of the paragraph's first style.
    const std::vector<TextRun>& runs = paragraph.runs;
    Grow(line, runs.empty() ? 0 : runs[std::min(cursor.run, runs.size() - 1)].style);
    std::int32_t x = 0;
    std::int32_t content_end = 0;  // the end of the last thing but spaces
    bool placed = false;
    bool cutting = false;  // a word without end is being cut into this line
    bool full = false;     // a cut word filled the line
    PendingTab tab;
    after_tab_ = false;
    const auto end_line = [&](bool last) {
        AlignTab(line, tab, x, content_end);
        if (last) cursor.done = true;
        ReorderForDisplay(format.right_to_left, line, content_end);
        Finish(format, last, width, indent, content_end, line);
        return true;
    };
    for (;;) {
        if (cursor.run >= runs.size()) return end_line(true);
        const TextRun& run = runs[cursor.run];
        if (cursor.offset >= run.text.size()) {
            ++cursor.run;
            cursor.offset = 0;
            continue;
        }
        if (full) return end_line(false);
        const TextStyle& style = Style(run.style);
        const char16_t c = run.text[cursor.offset];
        if (c == u'\v' || c == u'\f' || c == kColumnBreak) {
            ++cursor.offset;
            line.page_break = c == u'\f';
            line.column_break = c == kColumnBreak;
            // A line ended by a break is not stretched to the right edge.
            if (format.alignment == Alignment::kJustify) {
                ParagraphFormat unjustified = format;
                unjustified.alignment = Alignment::kLeft;
                AlignTab(line, tab, x, content_end);
                ReorderForDisplay(format.right_to_left, line, content_end);
                Finish(unjustified, false, width, indent, content_end, line);
                return true;
            }
            return end_line(false);
        }
        if (run.picture != kNoPicture && c == kPictureMark) {
            const TextPicture* picture = run.picture < document_.pictures.size() ? &document_.pictures[run.picture] : nullptr;
            std::int32_t picture_width = picture ? std::max(1, X(picture->width)) : 1;
            std::int32_t picture_height = picture ? std::max(1, Y(picture->height)) : 1;
            if (x + picture_width > width && placed) return end_line(false);
            if (x + picture_width > width) {
                // Wider than the column: shrunk to its width, keeping its shape.
                picture_height = std::max<std::int32_t>(1, static_cast<std::int32_t>(static_cast<std::int64_t>(picture_height) * std::max(1, width - x) / picture_width));
                picture_width = std::max(1, width - x);
            }
            line.pieces.push_back({x, x + picture_width, run.style, {}, run.picture, picture_height});
            line.ascent = std::max(line.ascent, picture_height);
            x += picture_width;
            content_end = x;
            placed = true;
            ++cursor.offset;
            continue;
        }
        if (c == u'\t') {
            AlignTab(line, tab, x, content_end);
            after_tab_ = true;
            TabKind kind;
            // Tab stops are measured from the column's edge where lines start (the
            // right one in a right-to-left paragraph), x from the line's start indent.
            const std::int32_t next = NextTabStop(format, first_line, x + start_indent, kind) - start_indent;
            if (next > width && placed) return end_line(false);
            ++cursor.offset;
            Grow(line, run.style);
            if (kind == TabKind::kLeft || next > width) {
                x = std::min(next, width);
            } else {
                tab = PendingTab{true, kind, next, x, line.pieces.size()};
            }
            placed = true;
            continue;
        }
        const std::u16string_view rest = std::u16string_view(run.text).substr(cursor.offset);
        const std::u16string_view window = rest.substr(0, kWordWindow);
        std::size_t word_end = 0;
        while (word_end < window.size() && !EndsWord(window[word_end])) ++word_end;
        if (word_end == window.size() && window.size() < rest.size() && word_end > 0) {
            // A word longer than the window: placed whole windows at a time, cut where the line is full.
            const std::int32_t window_width = measurer_.Width(style, window);
            if (x + window_width <= width) {
                Grow(line, run.style);
                Place(line, x, x + window_width, run.style, window);
                x += window_width;
                content_end = x;
                cursor.offset += window.size();
                placed = cutting = true;
                continue;
            }
            const std::size_t cut = CutWord(line, run.style, window, width, placed && !cutting, placed, x);
            if (cut == 0) return end_line(false);
            content_end = x;
            cursor.offset += cut;
            placed = full = true;
            continue;
        }
        std::size_t spaces_end = word_end;
        while (spaces_end < rest.size() && spaces_end < word_end + kWordWindow && rest[spaces_end] == u' ') ++spaces_end;
        const std::u16string_view word = rest.substr(0, word_end);
        const std::u16string_view with_spaces = rest.substr(0, spaces_end);
        const std::int32_t word_width = word.empty() ? 0 : measurer_.Width(style, word);
        if (x + word_width > width && !word.empty()) {
            const std::size_t cut = CutWord(line, run.style, word, width, placed && !cutting, placed, x);
            if (cut == 0) return end_line(false);
            content_end = x;
            cursor.offset += cut;
            placed = full = true;
            continue;  // a paragraph that ends here ends on this line
        }
        Grow(line, run.style);
        const std::int32_t start = x;
        if (x + word_width <= width) {
            // Spaces past the right edge hang there and are not drawn.
            x += with_spaces.size() == word.size() ? word_width : measurer_.Width(style, with_spaces);
            Place(line, start, x, run.style, with_spaces);
        }
        if (!word.empty()) content_end = start + word_width;
        placed = true;
        cutting = false;
        cursor.offset += spaces_end;
    }
}

}  // namespace tessik
