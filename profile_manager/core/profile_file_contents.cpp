/*
 * Lists the keys of a profile file and the names of each key's values, reading every line as
 * UTF-16. ContentsScanner takes the lines in order, and Finish is called once at the end to move
 * the result out. Its QuotedTextTracker remembers whether a quoted value is still open across
 * lines. Lines inside a value of many lines are therefore read neither as keys nor as value names.
 */
#include "profile_manager/core/profile_file_contents.h"

#include "profile_manager/core/profile_file_syntax.h"

namespace ostavel {
namespace {

// UTF-16 lines: every unit is a character of its own.
const LeadBytes kNoLeadBytes;

std::u16string TrimLineEnd(const std::u16string& line) {
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == u'\r' || line[end - 1] == u'\n')) --end;
    return line.substr(0, end);
}

class ContentsScanner {
public:
    void Take(const std::u16string& line) {
        // Inside an open value a leading '[' is not enough: only a line that ReadsAsKeyLine
        // accepts ends the value as a key.
        bool key_line = text_.open() ? ReadsAsKeyLine(line) : !line.empty() && line[0] == u'[';
        if (key_line) {
            text_.Close();
            TakeKeyLine(line);
            return;
        }
        if (!text_.open()) TakeValueName(line);
        text_.Take(line);
    }
    ProfileFileContents Finish() {
        contents_.ends_inside_text = text_.open();
        return std::move(contents_);
    }

private:
    void TakeKeyLine(const std::u16string& line) {
        std::u16string path = TrimLineEnd(line);
        // "[-...]" removes a key on import; no backup of ours holds one.
        if (path.size() < 2 || path[1] == u'-' || path.back() != u']') {
            in_key_ = false;
            return;
        }
        contents_.keys.push_back(ProfileFileKey{path.substr(1, path.size() - 2), {}});
        in_key_ = true;
    }

    void TakeValueName(const std::u16string& line) {
        if (!in_key_) return;
        if (StartsWith(line, "@=")) {
            contents_.keys.back().value_names.emplace_back();
            return;
        }
        if (!StartsWith(line, "\"")) return;
        bool escaped = false;
        // The search starts at index 1, after the opening quote, so `"a\"b"=1` yields name_end 5;
        // a name not followed by '=' is ignored.
        std::size_t name_end = text_.ClosingQuote(line, 1, escaped);
        if (name_end == std::u16string::npos || name_end + 1 >= line.size() || line[name_end + 1] != u'=') return;
        contents_.keys.back().value_names.push_back(
            UnescapeValueName(std::u16string_view(line).substr(1, name_end - 1)));
    }

    QuotedTextTracker<char16_t> text_{kNoLeadBytes};
    ProfileFileContents contents_;
    bool in_key_ = false;
};

}  // namespace

std::u16string UnescapeValueName(std::u16string_view quoted) {
    std::u16string name;
    name.reserve(quoted.size());
    for (std::size_t at = 0; at < quoted.size(); ++at) {
        if (quoted[at] == u'\\' && at + 1 < quoted.size() && (quoted[at + 1] == u'\\' || quoted[at + 1] == u'"'))
            ++at;
        name.push_back(quoted[at]);
    }
    return name;
}

ProfileFileContents ReadProfileFileContents(ByteSource& source, const TextCodec& codec) {
    ProfileLineReader reader(source);
    ContentsScanner scanner;
    if (reader.encoding() == ProfileFileEncoding::Utf16) {
        std::u16string line;
        while (reader.NextUtf16Line(line)) scanner.Take(line);
    } else {
        // Converted whole, so that the code page's two-byte characters never
        // pass for quotes or backslashes.
        std::string line;
        while (reader.NextAnsiLine(line)) scanner.Take(codec.to_utf16(line));
    }
    return scanner.Finish();
}

}  // namespace ostavel
