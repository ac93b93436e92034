#include "emf_xml/win/ansi_text_encoder.h"

#include <string_view>

#include "support/win/text_encoding.h"

namespace tessik {

void EncodeAnsiCodePage(std::span<const std::uint8_t> utf16le, std::string& out) {
    const std::size_t units = utf16le.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const wchar_t unit = static_cast<wchar_t>(utf16le[2 * i] | (utf16le[2 * i + 1] << 8));
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        // Unit by unit, so that a surrogate half becomes "?" on its own.
        const std::string converted = support::wide_to_ansi(std::wstring_view(&unit, 1));
        out += converted.empty() ? std::string("?") : converted;
    }
}

}  // namespace tessik
