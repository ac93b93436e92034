// Pagination of a text document as a word processor lays out page after
// page: paragraphs with their indents, alignment, spacing and tab stops,
// lines broken at spaces (a word wider than the line at characters), table
// rows with their cells side by side, pictures in line, pages filled top to
// bottom. Measuring is left to a TextMeasurer, so the same layout runs with
// the platform's fonts and, in tests, with fixed-width stand-ins.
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

// The layout rectangle in device units, the distance of default tab stops,
// and the device's resolution, for the document's lengths in twips.
struct LayoutFrame {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t tab_stop = 1;
    std::int32_t dpi_x = 1440, dpi_y = 1440;
    // Where the header starts and the footer ends; 0: they are not drawn.
    std::int32_t header_top = 0, footer_bottom = 0;
};

// A piece of one line in one style, drawn with its left end at x on the baseline.
struct PlacedText {
    std::int32_t x = 0;
    std::int32_t baseline = 0;
    std::size_t style = 0;
    std::u16string text;
};

struct PlacedRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t color = 0;
};

struct PlacedPicture {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::size_t picture = 0;  // index into TextDocument::pictures
};

// What a page draws, in this order: fills (cell shading, highlights),
// pictures, texts, then the lines of cell and paragraph borders and rules.
struct TextPage {
    std::vector<PlacedRect> fills;
    std::vector<PlacedPicture> pictures;
    std::vector<PlacedText> pieces;
    std::vector<PlacedRect> borders;
    std::size_t lines = 0;
};

// Whether text holds Hebrew or Arabic letters: laid out, such a piece is in
// the order it is seen, which a system that orders right-to-left text itself
// must be told to keep.
bool HasRightToLeftLetters(std::u16string_view text);

// Twips (1/1440 inch) to device units at `dots_per_inch`, rounded.
std::int32_t TwipsToDevice(std::int64_t twips, std::int32_t dots_per_inch);

// One laid-out line of a paragraph, relative to its column.
struct LaidLine {
    struct Piece {
        std::int32_t x = 0, end = 0;
        std::size_t style = 0;
        std::u16string text;
        std::size_t picture = static_cast<std::size_t>(-1);
        std::int32_t height = 0;  // a picture's
    };
    std::vector<Piece> pieces;
    std::int32_t ascent = 0, descent = 0;
    std::int32_t height = 0;  // with the paragraph's line spacing
    std::int32_t before = 0;  // space above the line (the paragraph's space before)
    std::int32_t after = 0;   // space below the line (the paragraph's space after)
    bool page_break = false;
    bool column_break = false;
};

// Breaks the lines of paragraphs. Every line takes at least one character or
// ends its paragraph, and no character is measured more than a bounded number
// of times however long a word is, so that layout is linear in the text.
class LineBreaker {
public:
    struct Cursor {
        std::size_t run = 0, offset = 0;
        bool first_line = true;
        bool done = false;
    };
    LineBreaker(const TextDocument& document, TextMeasurer& measurer, const LayoutFrame& frame);
    // The next line of `paragraph` in a column `width` wide; false once the
    // paragraph is used up (it always gives at least one line).
    bool NextLine(const TextParagraph& paragraph, std::int32_t width, Cursor& cursor, LaidLine& line);
    std::int32_t X(std::int64_t twips) const { return TwipsToDevice(twips, frame_.dpi_x); }
    std::int32_t Y(std::int64_t twips) const { return TwipsToDevice(twips, frame_.dpi_y); }
    const TextStyle& Style(std::size_t index) const;

private:
    struct PendingTab {
        bool active = false;
        TabKind kind = TabKind::kLeft;
        std::int32_t stop = 0, start = 0;
        std::size_t first_piece = 0;
    };
    void Grow(LaidLine& line, std::size_t style);
    std::size_t WidestFittingPrefix(const TextStyle& style, std::u16string_view word, std::int32_t room);
    // A word wider than the room left on the line: 0 when it starts the next
    // line (`starts_next_line`, or nothing of it fits beside what is placed);
    // else its widest prefix that fits (one character at least) is placed at
    // x, which moves past it, and the prefix's length is returned.
    std::size_t CutWord(LaidLine& line, std::size_t style, std::u16string_view word, std::int32_t width,
                        bool starts_next_line, bool placed, std::int32_t& x);
    std::int32_t NextTabStop(const ParagraphFormat& format, bool first_line, std::int32_t x, TabKind& kind) const;
    void AlignTab(LaidLine& line, PendingTab& tab, std::int32_t& x, std::int32_t& content_end);
    void Place(LaidLine& line, std::int32_t start, std::int32_t end, std::size_t style, std::u16string_view text);
    void Finish(const ParagraphFormat& format, bool last, std::int32_t width, std::int32_t indent,
                std::int32_t content_end, LaidLine& line);
    // Puts a line holding right-to-left text, or of a right-to-left
    // paragraph, into the order it is seen in (text_bidi.cpp).
    void ReorderForDisplay(bool right_to_left, LaidLine& line, std::int32_t& content_end);

    const TextDocument& document_;
    TextMeasurer& measurer_;
    LayoutFrame frame_;
    bool after_tab_ = false;  // the next piece starts after a tab, never joined to the one before
};

// Lays out one page at a time, so that only the pages asked for are measured.
class TextPaginator {
public:
    TextPaginator(const TextDocument& document, TextMeasurer& measurer, LayoutFrame frame);
    // The next page; false when the text is used up. Every page takes at least
    // one line or row, and every line at least one character, so this always ends.
    bool NextPage(TextPage& page);
    bool AtEnd() const { return paragraph_ >= document_.paragraphs.size(); }

private:
    void PlaceLine(LaidLine& line, std::int32_t left, std::int32_t top, TextPage& page) const;
    // The columns of the body on a page: left edge and width, device units.
    void LayColumns();
    // The next column of the page, its top at y; false on the page's last.
    bool NextColumn(std::int32_t& y, TextPage& page);
    // Lines of rules between the columns used, down to `bottom`.
    void PlaceColumnRules(std::int32_t bottom, TextPage& page) const;
    // Paragraph borders: consecutive paragraphs with the same ones share one
    // box, which closes (with its bottom line when `ends`) at y.
    struct Box {
        bool open = false;
        bool resumed = false;  // continued from the column or page before: no top line
        ParagraphFormat format;
        std::int32_t top = 0;
    };
    static bool SharesBox(const ParagraphFormat& a, const ParagraphFormat& b);
    std::int32_t BoxTopExtra(const ParagraphFormat& format) const;
    void CloseBox(std::int32_t& y, bool ends, TextPage& page);
    // The lines of a box of `format` around text from `top` to `foot`, in the
    // area [area_left, area_right) that the paragraph's indents count from;
    // the foot under the bottom line when `bottom_line`.
    std::int32_t PlaceBox(const ParagraphFormat& format, std::int32_t area_left, std::int32_t area_right, std::int32_t top,
                          std::int32_t foot, bool top_line, bool bottom_line, TextPage& page) const;
    // A box of paragraphs laid out apart from the body (a cell, a header, a
    // footer): its top and the foot of its text, from the part's top.
    struct PartBox {
        const ParagraphFormat* format = nullptr;
        std::int32_t top = 0, foot = 0;
    };
    // The separator of the endnotes, at y.
    void PlaceSeparator(std::int32_t left, std::int32_t top, TextPage& page) const;
    using PartLines = std::vector<std::pair<std::int32_t, LaidLine>>;  // top from the part's top, line
    // Places a table row at y; false when it does not fit above the body's bottom and the page holds something.
    bool PlaceRow(const TableRow& row, std::int32_t& y, TextPage& page);
    // Lays out paragraphs `width` wide below `height`, up to `most_lines`
    // lines, adding their height (and the boxes of their borders, when asked for).
    void LayPart(const std::vector<TextParagraph>& part, std::int32_t width, std::size_t most_lines, PartLines& lines,
                 std::int32_t& height, std::vector<PartBox>* boxes = nullptr);
    // The header from its top down, the footer up to its bottom.
    void PlacePart(const std::vector<TextParagraph>& part, bool footer, TextPage& page);
    // Lays out the footnotes referenced by the line just taken from `paragraph`;
    // false when the line with them does not fit on a page that holds something.
    bool TakeFootnotes(const TextParagraph& paragraph, std::int32_t line_bottom, bool page_empty);
    // Lays out the footnotes of `references` [begin, end) for a line or row
    // ending at `line_bottom`; false (taking none) when they do not fit together.
    bool TakeNotes(const std::vector<FootnoteReference>& references, std::size_t begin, std::size_t end,
                   std::int32_t line_bottom, bool page_empty);
    // The separator and the footnotes taken at the page's foot, below `body_end`.
    void PlaceFootnotes(std::int32_t body_end, TextPage& page);

    const TextDocument& document_;
    TextMeasurer& measurer_;
    LayoutFrame frame_;
    LineBreaker breaker_;
    std::size_t paragraph_ = 0;
    LineBreaker::Cursor cursor_;
    std::size_t reference_ = 0;  // the next footnote reference of the paragraph
    // The page's footnote area: its foot (above the footer), its lines, and
    // their height with the separator; the body ends above it.
    std::int32_t notes_bottom_ = 0;
    PartLines note_lines_;
    std::int32_t notes_height_ = 0;
    std::int32_t body_bottom_ = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> columns_;  // left, width
    std::size_t column_ = 0;
    std::int32_t lowest_ = 0;  // the foot of the page's deepest column so far
    Box box_;
};

}  // namespace tessik
