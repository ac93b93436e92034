// Any bytes as rich text and as plain text, laid out into every page with a
// fixed-width measurer: no crash, no hang, a page count bounded by the text,
// and every run, row, picture and footnote index inside its table. The decoder stands in
// for the system's code pages: double-byte ones take bytes in pairs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "emf_xml/core/text_document.h"
#include "emf_xml/core/text_layout.h"

namespace {

// Every byte and position read is added here; the volatile store keeps the reads from being
// dropped as unused.
volatile unsigned g_read_sum;

// Gives metrics from the style alone: half_points 24 gives {13, 3}, and five bold characters are
// 45 wide.
class FixedMeasurer : public tessik::TextMeasurer {
public:
    tessik::FontMetrics Metrics(const tessik::TextStyle& style) override {
        const std::int32_t height = style.half_points / 2 + 1;
        return {height, height / 4};
    }
    std::int32_t Width(const tessik::TextStyle& style, std::u16string_view text) override {
        return static_cast<std::int32_t>(text.size()) * (style.bold ? 9 : 7);
    }
};

// Single bytes are shifted by code_page % 7, so in 1252 'A' (0x41) becomes 'G' (0x47).
std::u16string Decode(std::string_view bytes, std::uint32_t code_page) {
    std::u16string text;
    // In the four double-byte code pages, a lead byte of 0x81 or more takes the next byte with it:
    // 0x81 0x40 makes 0x8140 % 0x5000 = 0x3140, plus 0x4E00 gives 0x7F40, always below 0x9E00; a
    // lead byte at the very end stays single.
    const bool double_byte = code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (double_byte && byte >= 0x81 && i + 1 < bytes.size())
            text += static_cast<char16_t>(0x4E00 + (byte << 8 | static_cast<unsigned char>(bytes[++i])) % 0x5000);
        else
            text += static_cast<char16_t>(byte + (code_page % 7));
    }
    return text;
}

// Rows may appear only among top-level paragraphs, never inside a cell, and a note separator
// carries no runs; a footnote reference may point just past the last run, and a picture index of
// -1 means no picture.
void CheckIndexes(const tessik::TextDocument& document, const std::vector<tessik::TextParagraph>& paragraphs, bool in_cell) {
    for (const auto& paragraph : paragraphs) {
        if (paragraph.IsRow() && (in_cell || paragraph.row >= document.rows.size())) std::abort();
        if (paragraph.note_separator && (in_cell || !paragraph.runs.empty())) std::abort();
        for (const auto& reference : paragraph.footnotes)
            if (reference.footnote >= document.footnotes.size() || reference.run > paragraph.runs.size()) std::abort();
        for (const auto& run : paragraph.runs) {
            if (run.style >= document.styles.size()) std::abort();
            if (run.picture != static_cast<std::size_t>(-1) && run.picture >= document.pictures.size()) std::abort();
        }
    }
}

unsigned LayOut(const tessik::TextDocument& document) {
    FixedMeasurer measurer;
    tessik::TextPaginator paginator(document, measurer, tessik::LayoutFrame{10, 10, 400, 500, 48});
    tessik::TextPage page;
    unsigned sum = 0;
    std::size_t pages = 0;
    const std::size_t length = document.Length();
    while (paginator.NextPage(page)) {
        // Every page holds at least one line, and every line a character or a paragraph end.
        if (++pages > length + 1) std::abort();
        for (const auto& piece : page.pieces) {
            for (char16_t c : piece.text) sum += c;
            sum += static_cast<unsigned>(piece.x + piece.baseline);
        }
        for (const auto& picture : page.pictures) {
            if (picture.picture >= document.pictures.size() || picture.right < picture.left) std::abort();
            sum += static_cast<unsigned>(picture.bottom - picture.top);
        }
        // Fill and border rectangles are both folded into the sum by width and colour.
        for (const auto* rects : {&page.fills, &page.borders})
            for (const auto& rect : *rects) sum += static_cast<unsigned>(rect.right - rect.left) ^ rect.color;
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs above 64 KiB are skipped, keeping each run short.
    if (size > (1u << 16)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Odd-sized inputs are read with Decode and even ones with the default decoder, so both
    // decoding paths are exercised.
    const tessik::TextDocument rich = tessik::ReadRichText(bytes, size % 2 ? Decode : tessik::TextDecoder());
    CheckIndexes(rich, rich.paragraphs, false);
    // Cell paragraphs are checked with in_cell set, so a row or note separator inside a cell
    // aborts.
    for (const auto& row : rich.rows)
        for (const auto& cell : row.cells) CheckIndexes(rich, cell.paragraphs, true);
    const tessik::TextDocument plain = tessik::ReadPlainText(bytes, {}, nullptr);
    g_read_sum = g_read_sum + LayOut(rich) + LayOut(plain);
    return 0;
}
