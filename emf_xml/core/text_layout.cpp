#include "emf_xml/core/text_layout.h"

#include <algorithm>

namespace tessik {
namespace {

bool EndsWord(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

}  // namespace

std::int32_t TwipsToDevice(std::int64_t twips, std::int32_t dots_per_inch) {
    const std::int64_t scaled = twips * dots_per_inch;
    return static_cast<std::int32_t>(scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440));
}

TextPaginator::TextPaginator(const TextDocument& document, TextMeasurer& measurer, LayoutFrame frame)
    : document_(document), measurer_(measurer), frame_(frame) {
    if (frame_.tab_stop < 1) frame_.tab_stop = 1;
    if (frame_.right <= frame_.left) frame_.right = frame_.left + 1;
}

void TextPaginator::Grow(Line& line, std::size_t style) {
    // Paragraphs without any text may come with no style at all.
    static const TextStyle kDefaultStyle;
    const FontMetrics metrics =
        measurer_.Metrics(style < document_.styles.size() ? document_.styles[style] : kDefaultStyle);
    line.ascent = std::max(line.ascent, metrics.ascent);
    line.descent = std::max(line.descent, metrics.descent);
}

std::int32_t TextPaginator::WidestFittingPrefix(const TextStyle& style, std::u16string_view word, std::int32_t room) {
    // Widths grow with the prefix, so the longest one that fits is found by halving.
    std::size_t low = 1, high = word.size();
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (measurer_.Width(style, word.substr(0, middle)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return static_cast<std::int32_t>(low);
}

bool TextPaginator::NextLine(Line& line) {
    line = Line{};
    if (AtEnd()) return false;
    const std::int32_t width = frame_.right - frame_.left;
    const TextParagraph& paragraph = document_.paragraphs[paragraph_];
    // An empty line still has the height of the paragraph's first style.
    Grow(line, paragraph.runs.empty() ? 0 : paragraph.runs[std::min(run_, paragraph.runs.size() - 1)].style);
    std::int32_t x = 0;
    bool placed = false;
    bool full = false;  // a cut word filled the line
    for (;;) {
        if (run_ >= paragraph.runs.size()) {
            ++paragraph_;
            run_ = offset_ = 0;
            return true;
        }
        const TextRun& run = paragraph.runs[run_];
        if (offset_ >= run.text.size()) {
            ++run_;
            offset_ = 0;
            continue;
        }
        if (full) return true;
        const TextStyle& style = document_.styles[run.style];
        const char16_t c = run.text[offset_];
        if (c == u'\v' || c == u'\f') {
            ++offset_;
            line.page_break = c == u'\f';
            return true;
        }
        if (c == u'\t') {
            const std::int32_t next = (x / frame_.tab_stop + 1) * frame_.tab_stop;
            if (next > width && placed) return true;
            ++offset_;
            x = std::min(next, width);
            placed = true;
            Grow(line, run.style);
            continue;
        }
        std::size_t word_end = offset_;
        while (word_end < run.text.size() && !EndsWord(run.text[word_end])) ++word_end;
        std::size_t spaces_end = word_end;
        while (spaces_end < run.text.size() && run.text[spaces_end] == u' ') ++spaces_end;
        const std::u16string_view word(run.text.data() + offset_, word_end - offset_);
        const std::u16string_view with_spaces(run.text.data() + offset_, spaces_end - offset_);
        const std::int32_t word_width = word.empty() ? 0 : measurer_.Width(style, word);
        if (x + word_width > width) {
            if (placed) return true;  // the word starts the next line
            // A word wider than the whole line is cut where the line is full.
            const std::int32_t fits = WidestFittingPrefix(style, word, width);
            Grow(line, run.style);
            line.pieces.push_back({x, width, run.style, std::u16string(word.substr(0, static_cast<std::size_t>(fits)))});
            offset_ += static_cast<std::size_t>(fits);
            placed = full = true;
            continue;  // a paragraph that ends here ends on this line
        }
        Grow(line, run.style);
        const std::int32_t start = x;
        x += with_spaces.size() == word.size() ? word_width : measurer_.Width(style, with_spaces);
        // Words in one style that follow one another make one piece (a tab parts them).
        if (!line.pieces.empty() && line.pieces.back().style == run.style && line.pieces.back().end == start)
            line.pieces.back().text.append(with_spaces);
        else
            line.pieces.push_back({start, x, run.style, std::u16string(with_spaces)});
        line.pieces.back().end = x;
        placed = true;
        offset_ = spaces_end;
    }
}

bool TextPaginator::NextPage(TextPage& page) {
    page = TextPage{};
    if (AtEnd()) return false;
    std::int32_t y = frame_.top;
    Line line;
    while (!AtEnd()) {
        const std::size_t paragraph = paragraph_, run = run_, offset = offset_;
        if (!NextLine(line)) break;
        const std::int32_t height = line.ascent + line.descent;
        if (page.lines > 0 && y + height > frame_.bottom) {
            // The line opens the next page instead.
            paragraph_ = paragraph, run_ = run, offset_ = offset;
            break;
        }
        for (LinePiece& piece : line.pieces)
            page.pieces.push_back({frame_.left + piece.x, y + line.ascent, piece.style, std::move(piece.text)});
        ++page.lines;
        y += height;
        if (line.page_break) break;
    }
    return true;
}

}  // namespace tessik
