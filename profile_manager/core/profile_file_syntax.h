// The syntax of registry-editor text that more than one reader needs: key
// lines, value lines and quoted texts that run over several lines. Lines are
// 8-bit (ANSI, with the code page's two-byte characters) or UTF-16.
#pragma once

#include "profile_manager/core/ansi_text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ostavel {

template <typename Char>
bool StartsWith(const std::basic_string<Char>& line, std::string_view ascii) {
    if (line.size() < ascii.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i)
        if (line[i] != Char(static_cast<unsigned char>(ascii[i]))) return false;
    return true;
}

// The length of "[HKEY_CURRENT_USER\\" (or its short form "[HKCU\\") at the
// start of a key line, in any letter case; 0 for another hive.
template <typename Char>
std::size_t HiveLength(const std::basic_string<Char>& line) {
    for (std::string_view hive : {std::string_view("[HKEY_CURRENT_USER\\"), std::string_view("[HKCU\\")}) {
        if (line.size() < hive.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < hive.size(); ++i) {
            Char c = line[i];
            if (c >= Char('a') && c <= Char('z')) c = Char(c - Char('a') + Char('A'));
            same = c == Char(static_cast<unsigned char>(hive[i]));
        }
        if (same) return hive.size();
    }
    return 0;
}

// Whether a line that begins with "[" while a quoted text is open still
// reads as a key line: a hive name after the bracket (or after "[-"), and a
// closing bracket at the end. Anything else is a further line of the text.
template <typename Char>
bool ReadsAsKeyLine(const std::basic_string<Char>& line) {
    if (line.empty() || line[0] != Char('[')) return false;
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == Char('\r') || line[end - 1] == Char('\n') || line[end - 1] == Char(' ') ||
                       line[end - 1] == Char('\t')))
        --end;
    if (end < 2 || line[end - 1] != Char(']')) return false;
    std::size_t start = line.size() > 1 && line[1] == Char('-') ? 2 : 1;
    std::string hive;
    for (std::size_t i = start; i < end - 1 && line[i] != Char('\\') && line[i] != Char(']'); ++i) {
        Char c = line[i];
        if (c >= Char('a') && c <= Char('z')) c = Char(c - Char('a') + Char('A'));
        if (c > Char(0x7E)) return false;
        hive.push_back(static_cast<char>(c));
    }
    return hive.rfind("HKEY_", 0) == 0 || hive == "HKCU" || hive == "HKLM" || hive == "HKCR" || hive == "HKU" ||
           hive == "HKCC";
}

// Follows the quoted text of a value across lines. The registry editor writes
// a text holding line breaks over several lines, and such a line may begin
// with "[" without being a key line.
template <typename Char>
class QuotedTextTracker {
public:
    explicit QuotedTextTracker(const LeadBytes& lead) : lead_(lead) {}

    bool open() const { return open_; }
    void Close() {
        open_ = false;
        escaped_ = false;
    }
    // A value line may open a text; a line of an open text may close it.
    void Take(const std::basic_string<Char>& line) {
        std::size_t at = 0;
        if (!open_) {
            at = TextStart(line);
            if (at == npos) return;
            open_ = true;
            escaped_ = false;
        }
        at = ClosingQuote(line, at, escaped_);
        if (at != npos) Close();
    }

    // Where the closing quote of a text lies in `line` from `at` on; npos
    // when it goes on. A backslash escapes the next character, also across
    // the line end.
    std::size_t ClosingQuote(std::basic_string_view<Char> line, std::size_t at, bool& escaped) const {
        for (; at < line.size(); at += CharacterLength(line, at, lead_)) {
            if (escaped) {
                escaped = false;
            } else if (line[at] == Char('\\')) {
                escaped = true;
            } else if (line[at] == Char('"')) {
                return at;
            }
        }
        return npos;
    }

private:
    static constexpr std::size_t npos = std::basic_string_view<Char>::npos;

    // Just after the quote that opens a value's text ("@=\"" or "\"name\"=\""); npos otherwise.
    std::size_t TextStart(const std::basic_string<Char>& line) const {
        std::size_t at;
        if (StartsWith(line, "@=")) {
            at = 2;
        } else if (StartsWith(line, "\"")) {
            bool escaped = false;
            std::size_t name_end = ClosingQuote(line, 1, escaped);
            if (name_end == npos || name_end + 1 >= line.size() || line[name_end + 1] != Char('=')) return npos;
            at = name_end + 2;
        } else {
            return npos;
        }
        return at < line.size() && line[at] == Char('"') ? at + 1 : npos;
    }

    LeadBytes lead_;
    bool open_ = false;
    bool escaped_ = false;
};

}  // namespace ostavel
