// Any bytes as rich text and as plain text, laid out into every page with a
// fixed-width measurer: no crash, no hang, and a page count bounded by the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "emf_xml/core/text_document.h"
#include "emf_xml/core/text_layout.h"

namespace {

volatile unsigned g_read_sum;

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
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tessik::TextDocument rich = tessik::ReadRichText(bytes, nullptr);
    for (const auto& paragraph : rich.paragraphs)
        for (const auto& run : paragraph.runs)
            if (run.style >= rich.styles.size()) std::abort();
    const tessik::TextDocument plain = tessik::ReadPlainText(bytes, {}, nullptr);
    g_read_sum = g_read_sum + LayOut(rich) + LayOut(plain);
    return 0;
}
