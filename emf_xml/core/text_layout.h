// Pagination of a text document: lines broken at spaces (a word wider than the
// line at characters), tab stops, line and page breaks, pages filled top to
// bottom. Measuring is left to a TextMeasurer, so the same layout runs with the
// platform's fonts and, in tests, with fixed-width stand-ins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "emf_xml/core/text_document.h"

namespace tessik {

struct FontMetrics {
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
};

// Sizes in the page's device units.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual FontMetrics Metrics(const TextStyle& style) = 0;
    virtual std::int32_t Width(const TextStyle& style, std::u16string_view text) = 0;
};

// The layout rectangle in device units and the distance of default tab stops.
struct LayoutFrame {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t tab_stop = 1;
};

// A piece of one line in one style, drawn with its left end at x on the baseline.
struct PlacedText {
    std::int32_t x = 0;
    std::int32_t baseline = 0;
    std::size_t style = 0;
    std::u16string text;
};

struct TextPage {
    std::vector<PlacedText> pieces;
    std::size_t lines = 0;
};

// Twips (1/1440 inch) to device units at `dots_per_inch`, rounded.
std::int32_t TwipsToDevice(std::int64_t twips, std::int32_t dots_per_inch);

// Lays out one page at a time, so that only the pages asked for are measured.
class TextPaginator {
public:
    TextPaginator(const TextDocument& document, TextMeasurer& measurer, LayoutFrame frame);
    // The next page; false when the text is used up. Every page takes at least
    // one line and every line at least one character, so this always ends.
    bool NextPage(TextPage& page);
    bool AtEnd() const { return paragraph_ >= document_.paragraphs.size(); }

private:
    struct LinePiece {
        std::int32_t x = 0, end = 0;  // relative to the frame's left
        std::size_t style = 0;
        std::u16string text;
    };
    struct Line {
        std::vector<LinePiece> pieces;
        std::int32_t ascent = 0, descent = 0;
        bool page_break = false;
    };
    bool NextLine(Line& line);
    void Grow(Line& line, std::size_t style);
    std::int32_t WidestFittingPrefix(const TextStyle& style, std::u16string_view word, std::int32_t room);

    const TextDocument& document_;
    TextMeasurer& measurer_;
    LayoutFrame frame_;
    std::size_t paragraph_ = 0, run_ = 0, offset_ = 0;
};

}  // namespace tessik
