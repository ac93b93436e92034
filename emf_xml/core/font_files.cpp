#include "emf_xml/core/font_files.h"

#include <cctype>

#include "emf_xml/core/bundle_file.h"

namespace tessik {
namespace {

bool HasExtension(std::string_view path, std::string_view extension) {
    const std::size_t dot = ExtensionStart(path);
    if (dot == std::string_view::npos || path.size() - dot != extension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[dot + i])) != extension[i]) return false;
    return true;
}

}  // namespace

bool IsFontFileHeader(std::span<const std::uint8_t> head) {
    if (head.size() < kFontProbeSize) return false;
    const unsigned tables = static_cast<unsigned>(head[4]) << 8 | head[5];
    return head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0 && tables > 9;
}

std::string FontResourcePath(std::string_view font_path) { return ReplaceExtension(font_path, ".efr"); }

std::string FontCopyName(std::string_view font_file_name) { return ReplaceExtension(FileNameOf(font_file_name), ".eft"); }

bool IsOwnFontFile(std::string_view path) { return HasExtension(path, ".efr") || HasExtension(path, ".eft"); }

}  // namespace tessik
