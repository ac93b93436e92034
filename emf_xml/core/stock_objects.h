// The standard stock objects 0 to 19 as the platform defines them, fixed here so
// that a description never depends on the machine's display settings.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessik {

enum class StockObjectKind { kNone, kPen, kBrush, kFont, kPalette };

struct StockFont {
    std::string_view face;
    std::int32_t height, width, weight;
    std::uint8_t charset, out_precision, pitch_and_family;
};

struct StockObject {
    StockObjectKind kind = StockObjectKind::kNone;
    std::uint32_t style = 0;     // pen or brush style
    std::uint32_t colorref = 0;  // pen colour
    StockFont font{};
};

// The stock object of that number, or kind kNone when there is none (9, and 20 and above).
StockObject FindStockObject(std::uint32_t number);

}  // namespace tessik
