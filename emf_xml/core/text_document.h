// Text laid out into pages: the document model shared by the plain-text and
// rich-text readers and the paginator. Characters are UTF-16 units; five
// control units stand inside runs: '\t' a tab, '\v' a line break within the
// paragraph, '\f' a page break, kColumnBreak a column break, and U+FFFC the
// place of a picture (the run's `picture`). Lengths of the rich-text model are in twips (1/1440 inch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessik {

// A colour that is not given (no highlight, no shading, no border colour).
inline constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;
// The character that holds a picture's place in a run.
inline constexpr char16_t kPictureMark = 0xFFFC;
// The character of a column break (a page break where the page has one column).
inline constexpr char16_t kColumnBreak = 0x000E;
// Font, colour, list and style tables, and the distinct character formats of a
// document, hold at most this many entries: a hostile file cannot make them
// grow without bound, and no real document comes near.
inline constexpr std::size_t kLargestTable = 65536;

struct TextStyle {
    std::string face = "Arial";
    std::int32_t half_points = 20;  // the size drawn (superscripts already reduced)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::uint8_t charset = 1;         // the font's character set (1: the default one)
    std::int32_t raise = 0;           // half-points the baseline moves up (negative: down)
    std::uint32_t color = 0;          // 0x00BBGGRR
    std::uint32_t highlight = kNoColor;
    bool right_to_left = false;       // a run of right-to-left text (its neutral characters read so)
    bool operator==(const TextStyle&) const = default;
};

struct TextStyleHash {
    std::size_t operator()(const TextStyle& style) const noexcept;
};

struct TextRun {
    std::size_t style = 0;  // index into TextDocument::styles
    std::u16string text;
    std::size_t picture = static_cast<std::size_t>(-1);  // index into TextDocument::pictures
};

enum class Alignment : std::uint8_t { kLeft, kCenter, kRight, kJustify };
enum class TabKind : std::uint8_t { kLeft, kCenter, kRight, kDecimal };

struct TabStop {
    std::int32_t position = 0;  // from the left edge of the text column
    TabKind kind = TabKind::kLeft;
    bool operator==(const TabStop&) const = default;
};

// One line of a paragraph's border: drawn once it has a line style; its
// thickness, colour and its distance from the text (twips).
struct ParagraphBorder {
    bool drawn = false;
    std::int32_t width = 0;  // 0: the thickness of a plain line
    std::uint32_t color = 0;
    std::int32_t space = 0;
    std::int32_t Thickness() const { return drawn ? (width > 0 ? width : 10) : 0; }
    bool operator==(const ParagraphBorder&) const = default;
};

struct ParagraphBorders {
    ParagraphBorder top, left, bottom, right;
    bool Any() const { return top.drawn || left.drawn || bottom.drawn || right.drawn; }
    bool operator==(const ParagraphBorders&) const = default;
};

struct ParagraphFormat {
    // Of a right-to-left paragraph the alignment and indents are mirrored:
    // kLeft stands at the right edge, the left indent is on the right.
    Alignment alignment = Alignment::kLeft;
    std::int32_t left_indent = 0, right_indent = 0, first_indent = 0;  // first line: from the left indent
    std::int32_t space_before = 0, space_after = 0;
    // 0: single; above 0 at least this much (or, when `line_multiple`, this
    // many 240ths of single spacing); below 0 exactly the magnitude.
    std::int32_t line_spacing = 0;
    bool line_multiple = false;
    std::vector<TabStop> tabs;  // by position
    ParagraphBorders borders;
    bool right_to_left = false;
    bool operator==(const ParagraphFormat&) const = default;
};

// Where a footnote's reference stands: after the first `run` runs of its paragraph.
struct FootnoteReference {
    std::size_t run = 0;
    std::size_t footnote = 0;  // index into TextDocument::footnotes
};

struct TextParagraph {
    std::vector<TextRun> runs;
    std::vector<FootnoteReference> footnotes;  // in the order of the text
    ParagraphFormat format;
    // A paragraph that stands for a table row (its runs are empty).
    std::size_t row = static_cast<std::size_t>(-1);
    // The short rule that parts the endnotes from the text above them (its runs are empty).
    bool note_separator = false;
    bool IsRow() const { return row != static_cast<std::size_t>(-1); }
};

struct CellBorder {
    std::int32_t width = 0;  // 0: none
    std::uint32_t color = 0;
    bool operator==(const CellBorder&) const = default;
};

enum class VerticalAlignment : std::uint8_t { kTop, kCenter, kBottom };

struct TableCell {
    std::int32_t right = 0;  // the cell's right boundary from the row's origin
    VerticalAlignment vertical = VerticalAlignment::kTop;  // where the content stands in the row's height
    CellBorder top, left, bottom, right_border;
    std::uint32_t shading = kNoColor;
    std::vector<TextParagraph> paragraphs;
};

struct TableRow {
    std::int32_t left = 0;  // the left edge of the first cell
    std::int32_t gap = 0;   // half the space between the texts of two cells
    std::int32_t height = 0;  // above 0 at least, below 0 exactly
    std::vector<TableCell> cells;
};

enum class PictureFormat : std::uint8_t { kNone, kPng, kJpeg, kEnhancedMetafile, kWindowsMetafile, kDib, kDdb };

struct TextPicture {
    PictureFormat format = PictureFormat::kNone;
    std::vector<std::uint8_t> bytes;
    std::int32_t width = 0, height = 0;  // drawn size
    // The stored size of a device-dependent bitmap, and the source size of a
    // Windows metafile (its mapping mode's units).
    std::int32_t source_width = 0, source_height = 0;
    std::int32_t bits_per_pixel = 0, bytes_per_line = 0, mapping_mode = 0;
};

// A footnote's text, its mark (the number or the writer's own mark) included.
struct TextFootnote {
    std::vector<TextParagraph> paragraphs;
};

// The columns of page 1's body (twips). Columns without a width given share
// what the others leave equally.
struct ColumnFormat {
    struct Column {
        std::int32_t width = 0;        // 0: not given
        std::int32_t space_after = 0;  // to the next column; 0: `space`
    };
    std::int32_t count = 1;
    std::int32_t space = 720;
    std::vector<Column> given;  // by column, where the document gives them
    bool line_between = false;
    std::int32_t current = 0;   // the column that \colw and \colsr describe (while reading)
};

struct TextDocument {
    std::vector<TextStyle> styles;
    std::vector<TextParagraph> paragraphs;
    std::vector<TableRow> rows;
    std::vector<TextPicture> pictures;
    std::int32_t default_tab = 0;  // twips; 0: the layout's own
    // The header and footer of page 1, and their distances from the page's top
    // and bottom edges (twips).
    std::vector<TextParagraph> header, footer;
    std::int32_t header_distance = 720, footer_distance = 720;
    // Footnotes in the order of their references in the body. Endnotes are
    // not among them: they follow the body's paragraphs, after a separator.
    std::vector<TextFootnote> footnotes;
    ColumnFormat columns;
    // Characters of text, paragraph and cell ends counted as one each.
    std::size_t Length() const;
    // The style's index, added when new; once the table is full, new formats
    // take the last style added.
    std::size_t StyleIndex(const TextStyle& style);
    // Appends text in a style to the last paragraph (starting one when there is none).
    void Append(std::size_t style, std::u16string_view text);
    void EndParagraph() { paragraphs.emplace_back(); }

private:
    std::unordered_map<TextStyle, std::size_t, TextStyleHash> style_index_;
};

// 8-bit text in a code page to UTF-16; code page 0 stands for the system's.
using TextDecoder = std::function<std::u16string(std::string_view, std::uint32_t code_page)>;
// Code page 1252 as Windows defines it (the decoder when none is given).
std::u16string DecodeCodePage1252(std::string_view bytes);
// The code page of a font character set (`\fcharset`); 0 when it names none.
std::uint32_t CodePageOfCharset(std::int32_t charset);

// Plain text in one style: paragraphs end at "\r\n", "\r" or "\n"; a line end at
// the very end starts no further paragraph; other control characters but the
// tab become spaces.
TextDocument ReadPlainText(std::string_view bytes, const TextStyle& style, const TextDecoder& decode);

// Rich text as a word processor shows it: paragraphs with their formats,
// tables, list numbers, pictures, character formats, text decoded in each
// font's code page; groups of unknown or ignorable destinations are skipped.
// Text before any "{\rtf" is read as rich text all the same.
TextDocument ReadRichText(std::string_view bytes, const TextDecoder& decode);

}  // namespace tessik
