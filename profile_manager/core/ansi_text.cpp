/*
 * Walks multibyte ANSI text one character at a time: CharacterLength and a lead-byte table give
 * each character's length. Because of this, a trail byte that equals a backslash, a slash or a
 * trimmed character is never taken for that character. Each helper starts from offset 0, since a
 * character boundary cannot be found by looking backward.
 */
#include "profile_manager/core/ansi_text.h"

namespace ostavel {

// If a multibyte character straddles `at`, boundary steps past it and the answer is false. The
// cost grows with `at`.
bool IsCharacterStart(std::string_view text, std::size_t at, const LeadBytes& lead) {
    std::size_t boundary = 0;
    while (boundary < at) boundary += CharacterLength(text, boundary, lead);
    return boundary == at;
}

std::string SlashesToBackslashes(std::string_view text, const LeadBytes& lead) {
    std::string out(text);
    for (std::size_t at = 0; at < out.size(); at += CharacterLength(std::string_view(out), at, lead))
        if (out[at] == '/') out[at] = '\\';
    return out;
}

std::string TrimRight(std::string_view text, const std::function<bool(char)>& drop, const LeadBytes& lead) {
    // The end of the kept text: just after the last character `drop` refuses.
    std::size_t keep = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = CharacterLength(text, at, lead);
        // Multibyte characters are always kept. For example, "ab  " with spaces dropped keeps 2
        // bytes, giving "ab".
        if (length != 1 || !drop(text[at])) keep = at + length;
        at += length;
    }
    return std::string(text.substr(0, keep));
}

std::string TrimLeft(std::string_view text, const std::function<bool(char)>& drop, const LeadBytes& lead) {
    std::size_t at = 0;
    while (at < text.size() && CharacterLength(text, at, lead) == 1 && drop(text[at])) ++at;
    return std::string(text.substr(at));
}

std::vector<std::string> SplitKeyPath(std::string_view path, const LeadBytes& lead) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        // An empty path yields one empty part. "a\\\\b" gives "a", "" and "b", and a trailing
        // backslash adds an empty last part.
        std::size_t end = FindCharacterOf(path, std::string_view("\\"), lead, start);
        if (end == std::string_view::npos) end = path.size();
        parts.emplace_back(path.substr(start, end - start));
        if (end == path.size()) return parts;
        start = end + 1;
    }
}

}  // namespace ostavel
