// Text laid out into pages: the document model shared by the plain-text and
// rich-text readers and the paginator. Characters are UTF-16 units; three
// control units stand inside runs: '\t' a tab, '\v' a line break within the
// paragraph, '\f' a page break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessik {

struct TextStyle {
    std::string face = "Arial";
    std::int32_t half_points = 20;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::uint32_t color = 0;  // 0x00BBGGRR
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::size_t style = 0;  // index into TextDocument::styles
    std::u16string text;
};

struct TextParagraph {
    std::vector<TextRun> runs;
};

struct TextDocument {
    std::vector<TextStyle> styles;
    std::vector<TextParagraph> paragraphs;
    // Characters of text, paragraph ends counted as one each.
    std::size_t Length() const;
    // The style's index, added when new.
    std::size_t StyleIndex(const TextStyle& style);
    // Appends text in a style to the last paragraph (starting one when there is none).
    void Append(std::size_t style, std::u16string_view text);
    void EndParagraph() { paragraphs.emplace_back(); }
};

// 8-bit text of the system code page to UTF-16.
using TextDecoder = std::function<std::u16string(std::string_view)>;
// Code page 1252 as Windows defines it.
std::u16string DecodeCodePage1252(std::string_view bytes);

// Plain text in one style: paragraphs end at "\r\n", "\r" or "\n"; a line end at
// the very end starts no further paragraph; other control characters but the
// tab become spaces.
TextDocument ReadPlainText(std::string_view bytes, const TextStyle& style, const TextDecoder& decode);

// Rich text: paragraphs, line and page breaks, tabs, the font and colour tables,
// font, size, bold, italic, underline and colour, hexadecimal and Unicode
// escapes; groups of unknown or ignorable destinations are skipped. Text before
// any "{\rtf" is read as rich text all the same.
TextDocument ReadRichText(std::string_view bytes, const TextDecoder& decode);

}  // namespace tessik
