/*
 * Turns 8-bit text into TextDocument content and answers questions about a document. It holds a
 * code page 1252 decoder, a hash that lets StyleIndex find equal TextStyle values in
 * `style_index_`, and the table from font charsets to code pages. It also counts a document's
 * length, including nested table cells, and reads plain text. ReadPlainText gets one style index
 * through StyleIndex, starts a paragraph for each line, and fills it through Append, which extends
 * the last paragraph's last run while the style stays the same.
 */
#include "emf_xml/core/text_document.h"

#include <functional>

namespace tessik {
namespace {

// The units of 0x80 to 0x9F; the five bytes Windows leaves undefined keep their value.
constexpr char16_t kCodePage1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::u16string DecodeCodePage1252(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Only bytes 0x80 to 0x9F go through the table. For example, byte 0x85 takes
        // kCodePage1252High[5]. Every other byte, such as 0xE9, keeps its value as the UTF-16
        // unit.
        text.push_back(byte >= 0x80 && byte < 0xA0 ? kCodePage1252High[byte - 0x80] : char16_t{byte});
    }
    return text;
}

std::size_t TextStyleHash::operator()(const TextStyle& style) const noexcept {
    std::size_t hash = std::hash<std::string>()(style.face);
    // half_points and raise are cast to uint32 before widening, so a negative value does not
    // sign-extend into the upper half, where the other field is shifted. The three words together
    // cover every field that the defaulted operator== compares.
    const std::uint64_t packed[] = {
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(style.half_points)) << 32 | style.color,
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(style.raise)) << 32 | style.highlight,
        static_cast<std::uint64_t>(style.bold) | style.italic << 1 | style.underline << 2 | style.strike << 3 | static_cast<std::uint64_t>(style.right_to_left) << 4 |
            static_cast<std::uint64_t>(style.charset) << 8,
    };
    // Multiplying before each xor makes the order of the words count, so swapping two fields'
    // values gives a different hash.
    for (std::uint64_t value : packed) hash = hash * 1000003u ^ std::hash<std::uint64_t>()(value);
    return hash;
}

std::uint32_t CodePageOfCharset(std::int32_t charset) {
    switch (charset) {
        case 0: return 1252;
        case 77: return 10000;
        case 128: return 932;
        case 129: return 949;
        case 130: return 1361;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        case 254: return 437;
        default: return 0;  // 1 (default), 2 (symbol) and unknown sets: the document's code page
    }
}

namespace {

// The length starts at 1 for the paragraph's own end. For example, runs "ab" and "c" give 4. A row
// paragraph also adds its cells' paragraphs, recursively. If the row index is out of range, the
// paragraph counts only 1.
std::size_t ParagraphLength(const TextParagraph& paragraph, const std::vector<TableRow>& rows) {
    std::size_t length = 1;
    for (const TextRun& run : paragraph.runs) length += run.text.size();
    if (paragraph.IsRow() && paragraph.row < rows.size())
        for (const TableCell& cell : rows[paragraph.row].cells)
            for (const TextParagraph& inner : cell.paragraphs) length += ParagraphLength(inner, rows);
    return length;
}

}  // namespace

std::size_t TextDocument::Length() const {
    std::size_t length = 0;
    for (const TextParagraph& paragraph : paragraphs) length += ParagraphLength(paragraph, rows);
    return length;
}

std::size_t TextDocument::StyleIndex(const TextStyle& style) {
    const auto found = style_index_.find(style);
    if (found != style_index_.end()) return found->second;
    // Once the table is full, a new format is neither stored nor put in the map, so every later
    // new format also lands here and shares the last index.
    if (styles.size() >= kLargestTable) return styles.size() - 1;
    styles.push_back(style);
    style_index_.emplace(style, styles.size() - 1);
    return styles.size() - 1;
}

void TextDocument::Append(std::size_t style, std::u16string_view text) {
    if (text.empty()) return;
    if (paragraphs.empty()) paragraphs.emplace_back();
    std::vector<TextRun>& runs = paragraphs.back().runs;
    // Consecutive appends in the same style grow one run rather than adding runs.
    if (runs.empty() || runs.back().style != style) runs.push_back({style, {}});
    runs.back().text.append(text);
}

TextDocument ReadPlainText(std::string_view bytes, const TextStyle& style, const TextDecoder& decode) {
    TextDocument document;
    const std::size_t index = document.StyleIndex(style);
    // The decoder is asked for code page 0, the system's. Without one, the text is read as 1252.
    std::u16string text = decode ? decode(bytes, 0) : DecodeCodePage1252(bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        std::u16string_view line(text.data() + start, end - start);
        // The paragraph is started before Append, so Append targets it, and an empty line still
        // leaves an empty paragraph, since Append ignores empty text.
        document.paragraphs.emplace_back();
        std::u16string cleaned(line);
        // Units such as '\v', '\f' and kColumnBreak would act as breaks in the layout, so every
        // control unit except the tab is made a space.
        for (char16_t& c : cleaned)
            if (c < 0x20 && c != u'\t') c = u' ';
        document.Append(index, cleaned);
        // For "\r\n", the '\n' is skipped along with the '\r', giving one break. A line end at the
        // very end moves start to the text's size, so no further paragraph starts.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    return document;
}

}  // namespace tessik
