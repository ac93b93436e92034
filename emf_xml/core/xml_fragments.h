// Text fragments that many record blocks share: points, rectangles, point lists, colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tessik {

// "\t<point x=\"%d\" y=\"%d\" />\n"
void AppendPoint(std::string& out, std::int32_t x, std::int32_t y);
// "\t<point x=\"%f\" y=\"%f\" />\n"
void AppendFloatPoint(std::string& out, float x, float y);
// "\t<rect left=\"%d\" right=\"%d\" top=\"%d\" bottom=\"%d\" />\n"
void AppendRect(std::string& out, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
// Point fragments of packed little-endian points: 32-bit (8 bytes each) or
// 16-bit (4 bytes each, sign-extended).
void AppendPoints32(std::string& out, std::span<const std::uint8_t> points);
void AppendPoints16(std::string& out, std::span<const std::uint8_t> points);
// "<pline>\n", the points, "</pline>\n".
void AppendPline32(std::string& out, std::span<const std::uint8_t> points);
void AppendPline16(std::string& out, std::span<const std::uint8_t> points);

struct Color {
    std::int32_t red, green, blue;
};
// A COLORREF: red in bits 0-7, green in 8-15, blue in 16-23.
inline Color ColorOf(std::uint32_t colorref) {
    return {static_cast<std::int32_t>(colorref & 0xFF), static_cast<std::int32_t>((colorref >> 8) & 0xFF),
            static_cast<std::int32_t>((colorref >> 16) & 0xFF)};
}
// " red=\"%d\" green=\"%d\" blue=\"%d\""
void AppendColorAttributes(std::string& out, Color color);

}  // namespace tessik
