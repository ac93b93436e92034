/*
 * Formats values as text for the XML output: integers, zero-padded integers, fixed six-decimal
 * floats, escaped text, and UTF-16LE strings narrowed to Windows code page 1252 bytes. Each
 * function appends to a caller's string and reports no failure; a character that cannot be
 * represented becomes "?".
 */
#include "emf_xml/core/xml_text.h"

#include <charconv>
#include <cmath>

namespace tessik {

void AppendInt(std::string& out, std::int32_t value) {
    // 16 bytes hold the longest value, -2147483648, which is 11 characters.
    char digits[16];
    out.append(digits, WriteInt(digits, value));
}

void AppendPaddedInt(std::string& out, std::int32_t value, int width) {
    char digits[16];
    // The magnitude of INT32_MIN does not fit an int32, so it is formed in 64 bits.
    std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    // The width counts the sign, and the zeros go between the sign and the digits: -42 with width
    // 5 gives length 3 and two zeros, "-0042". A width no larger than the length adds no zeros.
    int length = static_cast<int>(end - digits) + (value < 0 ? 1 : 0);
    if (value < 0) out.push_back('-');
    for (int i = length; i < width; ++i) out.push_back('0');
    out.append(digits, end);
}

void AppendFixed6(std::string& out, double value) {
    // NaN and the infinities are spelled out here, with their sign, before to_chars sees them.
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // A single-precision value widened to double has at most 39 integer digits;
    // doubles reach 309, plus sign, point and six decimals.
    char digits[330];
    // Fixed format with six decimals: 1.5 gives "1.500000".
    auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
    out.append(digits, end);
}

void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t plain_start = 0;
    // Unchanged runs are copied in one append each, up to the next character that needs a
    // replacement: "a<b" gives "a" and "&lt;" in the loop, then "b" after it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char* replacement;
        switch (c) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '"': replacement = "&quot;"; break;
            case '\t': replacement = "&#9;"; break;
            case '\n': replacement = "&#10;"; break;
            case '\r': replacement = "&#13;"; break;
            default:
                // Bytes 0x20 and above, including the bytes of multibyte UTF-8, pass through
                // unchanged.
                if (c >= 0x20) continue;
                replacement = "?";  // no other control character is allowed in XML 1.0
                break;
        }
        out.append(text.data() + plain_start, i - plain_start);
        out += replacement;
        plain_start = i + 1;
    }
    out.append(text.data() + plain_start, text.size() - plain_start);
}

char CodePage1252Byte(std::uint16_t unit) {
    // Units below 0x80 and those from 0xA0 to 0xFF are the same byte in this code page.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    switch (unit) {
        // The bytes 0x80 to 0x9F that carry characters.
        case 0x20AC: return '\x80';
        case 0x201A: return '\x82';
        case 0x0192: return '\x83';
        case 0x201E: return '\x84';
        case 0x2026: return '\x85';
        case 0x2020: return '\x86';
        case 0x2021: return '\x87';
        case 0x02C6: return '\x88';
        case 0x2030: return '\x89';
        case 0x0160: return '\x8A';
        case 0x2039: return '\x8B';
        case 0x0152: return '\x8C';
        case 0x017D: return '\x8E';
        case 0x2018: return '\x91';
        case 0x2019: return '\x92';
        case 0x201C: return '\x93';
        case 0x201D: return '\x94';
        case 0x2022: return '\x95';
        case 0x2013: return '\x96';
        case 0x2014: return '\x97';
        case 0x02DC: return '\x98';
        case 0x2122: return '\x99';
        case 0x0161: return '\x9A';
        case 0x203A: return '\x9B';
        case 0x0153: return '\x9C';
        case 0x017E: return '\x9E';
        case 0x0178: return '\x9F';
        // Windows maps its five undefined bytes to the control units of the same value.
        case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D: return static_cast<char>(unit);
        // Any other unit, including a lone surrogate half and 0x80 itself, becomes "?".
        default: return '?';
    }
}

void EncodeCodePage1252(std::span<const std::uint8_t> utf16le, std::string& out) {
    const std::size_t units = utf16le.size() / 2;
    out.reserve(out.size() + units);
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t unit = static_cast<std::uint16_t>(utf16le[2 * i] | (utf16le[2 * i + 1] << 8));
        out.push_back(CodePage1252Byte(unit));
    }
}

}  // namespace tessik
