/*
 * Gives each stock object number a fixed brush, pen, font or palette description. The three
 * helpers fill only the fields their kind uses and leave the others zero, so a caller reads
 * `style`, `colorref` or `font` according to `kind`.
 */
#include "emf_xml/core/stock_objects.h"

namespace tessik {
namespace {

constexpr std::uint32_t kSolid = 0, kNullBrush = 1, kNullPen = 5;

StockObject Brush(std::uint32_t style) { return {StockObjectKind::kBrush, style, 0, {}}; }
StockObject Pen(std::uint32_t style, std::uint32_t colorref) { return {StockObjectKind::kPen, style, colorref, {}}; }
StockObject Font(StockFont font) { return {StockObjectKind::kFont, 0, 0, font}; }

}  // namespace

StockObject FindStockObject(std::uint32_t number) {
    switch (number) {
        case 0: case 1: case 2: case 3: case 4: case 18: return Brush(kSolid);  // white to black, DC brush
        case 5: return Brush(kNullBrush);
        case 6: return Pen(kSolid, 0xFFFFFF);
        case 7: case 19: return Pen(kSolid, 0x000000);  // black pen, DC pen
        case 8: return Pen(kNullPen, 0x000000);
        // The font fields run in this order: face, height, width, weight, charset, output
        // precision, pitch and family. The negative height of number 17 is kept as given.
        case 10: return Font({"Terminal", 12, 8, 400, 255, 1, 49});
        case 11: return Font({"Courier", 12, 9, 400, 0, 1, 49});
        case 12: return Font({"MS Sans Serif", 13, 5, 400, 0, 1, 34});
        case 13: case 14: return Font({"System", 16, 7, 700, 0, 1, 34});
        case 15: return {StockObjectKind::kPalette, 0, 0, {}};
        case 16: return Font({"Fixedsys", 15, 8, 400, 0, 1, 49});
        case 17: return Font({"MS Shell Dlg", -11, 0, 400, 0, 0, 0});
        // Any number not listed, such as 9 or 20 and above, gets a default StockObject, whose kind
        // is kNone.
        default: return {};
    }
}

}  // namespace tessik
