/*
 * Converts between UTF-16 and 8-bit text, either in the ANSI code page or in UTF-8, by calling the
 * Win32 conversion twice: once to measure the output and once to fill a string of exactly that
 * size. Empty input, input longer than INT_MAX and any failed conversion all give an empty result.
 */
#include "support/win/text_encoding.h"

#include <windows.h>

#include <climits>

namespace support {
namespace {

std::wstring to_wide(UINT code_page, std::string_view text) {
    // The API takes an int length, so a longer view is refused rather than cut short.
    if (text.empty() || text.size() > INT_MAX) return {};
    int length = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

std::string to_narrow(UINT code_page, DWORD flags, std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    // CP_UTF8 needs a null default character, and the API fails if one is passed.
    const char* default_char = code_page == CP_UTF8 ? nullptr : "?";
    int length = WideCharToMultiByte(code_page, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     default_char, nullptr);
    if (length <= 0) return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(code_page, flags, text.data(), static_cast<int>(text.size()), out.data(), length,
                        default_char, nullptr);
    return out;
}

}  // namespace

std::wstring ansi_to_wide(std::string_view text) { return to_wide(CP_ACP, text); }
std::string wide_to_ansi(std::wstring_view text) { return to_narrow(CP_ACP, WC_NO_BEST_FIT_CHARS, text); }
std::wstring utf8_to_wide(std::string_view text) { return to_wide(CP_UTF8, text); }
std::string wide_to_utf8(std::wstring_view text) { return to_narrow(CP_UTF8, 0, text); }

}  // namespace support
