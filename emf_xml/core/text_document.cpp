#include "emf_xml/core/text_document.h"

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
        text.push_back(byte >= 0x80 && byte < 0xA0 ? kCodePage1252High[byte - 0x80] : char16_t{byte});
    }
    return text;
}

std::size_t TextDocument::Length() const {
    std::size_t length = 0;
    for (const TextParagraph& paragraph : paragraphs) {
        for (const TextRun& run : paragraph.runs) length += run.text.size();
        ++length;
    }
    return length;
}

std::size_t TextDocument::StyleIndex(const TextStyle& style) {
    for (std::size_t i = styles.size(); i-- > 0;)
        if (styles[i] == style) return i;
    styles.push_back(style);
    return styles.size() - 1;
}

void TextDocument::Append(std::size_t style, std::u16string_view text) {
    if (text.empty()) return;
    if (paragraphs.empty()) paragraphs.emplace_back();
    std::vector<TextRun>& runs = paragraphs.back().runs;
    if (runs.empty() || runs.back().style != style) runs.push_back({style, {}});
    runs.back().text.append(text);
}

TextDocument ReadPlainText(std::string_view bytes, const TextStyle& style, const TextDecoder& decode) {
    TextDocument document;
    const std::size_t index = document.StyleIndex(style);
    std::u16string text = decode ? decode(bytes) : DecodeCodePage1252(bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        std::u16string_view line(text.data() + start, end - start);
        document.paragraphs.emplace_back();
        std::u16string cleaned(line);
        for (char16_t& c : cleaned)
            if (c < 0x20 && c != u'\t') c = u' ';
        document.Append(index, cleaned);
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    return document;
}

}  // namespace tessik
