// Pages of rich text laid out with a fixed-width stand-in for the
// platform's fonts, and what the tests look for on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emf_xml/core/text_document.h"
#include "emf_xml/core/text_layout.h"

namespace tessik::testing {

inline std::u16string U(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Every character is 10 units wide; lines are 20 high (ascent 16, descent 4).
class FixedMeasurer : public TextMeasurer {
public:
    FontMetrics Metrics(const TextStyle&) override { return {16, 4}; }
    std::int32_t Width(const TextStyle&, std::u16string_view text) override {
        measured += text.size();
        return static_cast<std::int32_t>(text.size()) * 10;
    }
    std::size_t measured = 0;
};

inline TextPage FirstPage(const TextDocument& document, LayoutFrame frame) {
    FixedMeasurer measurer;
    TextPaginator paginator(document, measurer, frame);
    TextPage page;
    paginator.NextPage(page);
    return page;
}

// The texts of a page line by line (pieces of one baseline joined).
inline std::vector<std::u16string> Lines(const TextPage& page) {
    std::vector<std::u16string> lines;
    std::int32_t baseline = INT32_MIN;
    for (const PlacedText& piece : page.pieces) {
        if (piece.baseline != baseline) lines.emplace_back();
        baseline = piece.baseline;
        lines.back() += piece.text;
    }
    return lines;
}

inline const PlacedText* Piece(const TextPage& page, std::u16string_view text) {
    for (const PlacedText& piece : page.pieces)
        if (piece.text == text) return &piece;
    return nullptr;
}

}  // namespace tessik::testing
