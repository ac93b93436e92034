// 16-bit metafile text to the system's ANSI code page, one unit at a time, no
// best-fit substitutes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tessik {

void EncodeAnsiCodePage(std::span<const std::uint8_t> utf16le, std::string& out);

}  // namespace tessik
