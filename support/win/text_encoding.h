// The one place where 8-bit ANSI text and UTF-16 meet.
#pragma once

#include <string>
#include <string_view>

namespace support {

// ANSI code page (CP_ACP) to UTF-16.
std::wstring ansi_to_wide(std::string_view text);
// UTF-16 to the ANSI code page; characters the code page lacks become "?"
// (no best-fit substitutes).
std::string wide_to_ansi(std::wstring_view text);
// UTF-8 helpers for tests and tools.
std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);

}  // namespace support
