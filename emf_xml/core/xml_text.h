// Pieces of XML text: numbers formatted by our own code (the same bytes from
// every C runtime), escaping of values taken from a metafile, and the
// conversion of the metafile's 16-bit text to 8-bit characters.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessik {

// "%d" into `at` (room for 11 characters); returns the end.
inline char* WriteInt(char* at, std::int32_t value) { return std::to_chars(at, at + 11, value).ptr; }
// "%d".
void AppendInt(std::string& out, std::int32_t value);
// "%0<width>d": zero padding after the sign, the sign counted in the width.
void AppendPaddedInt(std::string& out, std::int32_t value, int width);
// "%f": the correctly rounded value with six decimals; "nan"/"-nan", "inf"/"-inf".
void AppendFixed6(std::string& out, double value);

// Escapes 8-bit text for an attribute value or element text: & < > " and
// tab, line feed, carriage return as character references; any other byte
// below 0x20 becomes "?".
void AppendEscaped(std::string& out, std::string_view text);

// Converts 16-bit text units to 8-bit text in the ANSI code page, one unit at a
// time; a unit the code page cannot represent becomes "?". Appends to `out`.
using WideTextEncoder = void (*)(std::span<const std::uint8_t> utf16le, std::string& out);

// The ANSI code page 1252 exactly as Windows defines it (its five undefined
// bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D map to the units of the same value), no
// best-fit substitutes.
void EncodeCodePage1252(std::span<const std::uint8_t> utf16le, std::string& out);
char CodePage1252Byte(std::uint16_t unit);

}  // namespace tessik
