// Fonts that travel with a source in a "Fonts" folder beside it: which files
// are fonts, and the names of their resource files and temporary copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessik {

// Bytes read from a candidate to tell whether it is a font.
inline constexpr std::size_t kFontProbeSize = 172;

// A TrueType file: 172 bytes could be read, it opens with version 1.0
// (00 01 00 00) and has more than 9 tables.
bool IsFontFileHeader(std::span<const std::uint8_t> head);

// The font's path with its extension replaced by ".efr" (appended when the name
// has no dot after its first character).
std::string FontResourcePath(std::string_view font_path);
// A temporary copy's file name: the font's file name with the extension ".eft".
std::string FontCopyName(std::string_view font_file_name);
// True for the extensions our own resources and copies carry (".efr", ".eft"):
// such files are never installed, since removing their "old resource" would
// delete the font itself.
bool IsOwnFontFile(std::string_view path);

}  // namespace tessik
