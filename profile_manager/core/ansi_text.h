// Characters of 8-bit text in the ANSI code page.
//
// In the East Asian code pages a lead byte and the byte after it form one
// character, and that trail byte may be 0x5C, the code of a backslash (or any
// other ASCII letter). Key paths are therefore split, trimmed and searched a
// character at a time, never a byte at a time. UTF-16 text has no such pairs
// that matter here: every unit is taken as a character of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostavel {

// Whether a byte begins a two-byte character; empty for single-byte code pages.
using LeadBytes = std::function<bool(unsigned char)>;

namespace detail {
template <typename Char>
bool Leads(Char c, const LeadBytes& lead) {
    if constexpr (sizeof(Char) == 1)
        return lead && lead(static_cast<unsigned char>(c));
    else
        return false;
}
}  // namespace detail

// The length of the character at `at` (1, or 2 for a lead byte with its trail).
template <typename Char>
std::size_t CharacterLength(std::basic_string_view<Char> text, std::size_t at, const LeadBytes& lead) {
    return detail::Leads(text[at], lead) && at + 1 < text.size() ? 2 : 1;
}

// The first occurrence of `part` that begins a character, at or after the
// character start `from`; npos when there is none.
template <typename Char>
std::size_t FindWhole(std::basic_string_view<Char> text, std::basic_string_view<Char> part, const LeadBytes& lead,
                      std::size_t from = 0) {
    if (part.empty()) return from <= text.size() ? from : std::basic_string_view<Char>::npos;
    std::size_t boundary = from;  // walks forward over whole characters
    for (std::size_t at = text.find(part, from); at != std::basic_string_view<Char>::npos; at = text.find(part, at + 1)) {
        while (boundary < at) boundary += CharacterLength(text, boundary, lead);
        if (boundary == at) return at;
    }
    return std::basic_string_view<Char>::npos;
}

// The first character among `characters` (single-byte ones) at or after the
// character start `from`.
template <typename Char>
std::size_t FindCharacterOf(std::basic_string_view<Char> text, std::basic_string_view<Char> characters,
                            const LeadBytes& lead, std::size_t from = 0) {
    for (std::size_t at = from; at < text.size(); at += CharacterLength(text, at, lead))
        if (characters.find(text[at]) != std::basic_string_view<Char>::npos) return at;
    return std::basic_string_view<Char>::npos;
}

// Whether `at` begins a character (or is the end of the text).
bool IsCharacterStart(std::string_view text, std::size_t at, const LeadBytes& lead);

// Each "/" becomes "\".
std::string SlashesToBackslashes(std::string_view text, const LeadBytes& lead);

// Removes characters from the right while `drop` holds for them; a trail
// byte is never taken for a character of its own.
std::string TrimRight(std::string_view text, const std::function<bool(char)>& drop, const LeadBytes& lead);
std::string TrimLeft(std::string_view text, const std::function<bool(char)>& drop, const LeadBytes& lead);

// The parts of a key path between its backslashes.
std::vector<std::string> SplitKeyPath(std::string_view path, const LeadBytes& lead);

// A key path as the registry editor writes it inside a quoted value: each
// backslash doubled.
template <typename Char>
std::basic_string<Char> DoubleBackslashes(std::basic_string_view<Char> text, const LeadBytes& lead) {
    std::basic_string<Char> out;
    out.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = CharacterLength(text, at, lead);
        if (length == 1 && text[at] == Char('\\')) out.push_back(Char('\\'));
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace ostavel
