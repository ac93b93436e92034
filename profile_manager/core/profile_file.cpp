#include "profile_manager/core/profile_file.h"

#include "profile_manager/core/profile_file_syntax.h"

#include <memory>

namespace ostavel {
namespace {

// UTF-16 lines: every unit is a character of its own.
const LeadBytes kNoLeadBytes;

template <typename Char>
bool IsControl(Char c) {
    return (c >= 0 && c < 0x20) || c == 0x7F;
}

// The registry editor writes an empty text as `=""`; some writers put a
// control character between the quotes, which the import would keep.
template <typename Char>
void DropControlInEmptyValue(std::basic_string<Char>& line) {
    const Char marker[] = {Char('='), Char('"')};
    std::size_t at = line.find(marker, 0, 2);
    if (at == std::basic_string<Char>::npos || at + 3 >= line.size()) return;
    if (line[at + 3] == Char('"') && IsControl(line[at + 2])) line.erase(at + 2, 1);
}

// The old and new key paths as they stand in key lines, and as the registry
// editor writes them inside a quoted value (a stored path), backslashes doubled.
template <typename Char>
struct KeyPathForms {
    KeyPathForms(std::basic_string<Char> old_path, std::basic_string<Char> new_path, const LeadBytes& lead)
        : old_plain(std::move(old_path)),
          new_plain(std::move(new_path)),
          old_escaped(DoubleBackslashes<Char>(old_plain, lead)),
          new_escaped(DoubleBackslashes<Char>(new_plain, lead)) {}
    std::basic_string<Char> old_plain, new_plain, old_escaped, new_escaped;
};

// Replaces the first occurrence of the old path, in either form, by the new
// path in the same form. An occurrence begins a character: in a two-byte
// code page the path's bytes may also stand across two characters.
template <typename Char>
bool ReplaceKeyPath(std::basic_string<Char>& line, const KeyPathForms<Char>& paths, const LeadBytes& lead) {
    constexpr std::size_t npos = std::basic_string_view<Char>::npos;
    if (paths.old_plain.empty()) return false;
    std::basic_string_view<Char> view(line);
    std::size_t plain = FindWhole<Char>(view, paths.old_plain, lead);
    std::size_t escaped = paths.old_escaped != paths.old_plain ? FindWhole<Char>(view, paths.old_escaped, lead) : npos;
    if (plain == npos && escaped == npos) return false;
    if (plain <= escaped)
        line.replace(plain, paths.old_plain.size(), paths.new_plain);
    else
        line.replace(escaped, paths.old_escaped.size(), paths.new_escaped);
    return true;
}

void WriteUtf16(ByteSink& sink, std::u16string_view text, std::string& scratch) {
    scratch.clear();
    for (char16_t unit : text) {
        scratch.push_back(static_cast<char>(unit & 0xFF));
        scratch.push_back(static_cast<char>(unit >> 8));
    }
    sink.Write(scratch);
}

template <typename Char>
std::basic_string<Char> Widen(std::string_view ascii) {
    return std::basic_string<Char>(ascii.begin(), ascii.end());
}

// Keeps only the keys of one profile: the lines before the first key line,
// and each key line (with its values) that names the profile's key or a key
// below it under HKEY_CURRENT_USER. Everything else an imported file may
// hold (other profiles, other hives, "[-...]" deletions) is left out.
template <typename Char>
class SubtreeFilter {
public:
    SubtreeFilter(bool active, std::basic_string_view<Char> key_path, const LeadBytes& lead)
        : active_(active), key_path_(key_path), text_(lead) {}

    bool Keeps(const std::basic_string<Char>& line) {
        if (!active_) return true;
        bool key_line = text_.open() ? ReadsAsKeyLine(line) : !line.empty() && line[0] == Char('[');
        if (!key_line) {
            text_.Take(line);
            return keeping_;
        }
        text_.Close();
        std::size_t at = HiveLength(line);
        keeping_ = at != 0 && !key_path_.empty() &&
                   line.compare(at, key_path_.size(), key_path_.data(), key_path_.size()) == 0 &&
                   line.size() > at + key_path_.size() &&
                   (line[at + key_path_.size()] == Char(']') || line[at + key_path_.size()] == Char('\\'));
        return keeping_;
    }

private:
    bool active_;
    std::basic_string_view<Char> key_path_;
    QuotedTextTracker<Char> text_;
    bool keeping_ = true;
};

// The header stages: looking for the key, then for its default value, then
// collecting the value's further lines.
template <typename Char>
class HeaderScanner {
public:
    HeaderScanner(std::basic_string_view<Char> root, const LeadBytes& lead) : root_(root), lead_(lead), text_(lead) {}

    // False when reading should stop.
    bool Take(const std::basic_string<Char>& line) {
        switch (stage_) {
        case Stage::LookingForKey: return TakeKeyLine(line);
        case Stage::LookingForDescription: return TakeDescriptionStart(line);
        case Stage::CollectingDescription:
            // A line of the text may begin with "[": only a key line ends it early.
            if (ReadsAsKeyLine(line)) return false;
            description_ += line;
            return !CloseDescription();
        case Stage::Done: return false;
        }
        return false;
    }

    bool found() const { return stage_ != Stage::LookingForKey; }
    bool has_description() const { return has_description_; }
    const std::basic_string<Char>& name() const { return name_; }
    std::basic_string<Char> description() const {
        std::size_t quote = description_.rfind(Char('"'));
        return quote == std::basic_string<Char>::npos ? description_ : description_.substr(0, quote);
    }

private:
    enum class Stage { LookingForKey, LookingForDescription, CollectingDescription, Done };

    // The value ends at its first unescaped quote; the value lines after it
    // are not part of the description. Each call goes on where the last one
    // stopped, so that a value of many lines is scanned once, not once per line.
    bool CloseDescription() {
        std::size_t quote = text_.ClosingQuote(description_, scanned_, escaped_);
        if (quote == std::basic_string<Char>::npos) {
            // A backslash at the very end escapes the next line's first character.
            scanned_ = description_.size();
            return false;
        }
        description_.resize(quote + 1);
        stage_ = Stage::Done;
        return true;
    }

    bool TakeKeyLine(const std::basic_string<Char>& line) {
        if (!StartsWith(line, "[") || root_.empty()) return true;
        // The root lies under HKEY_CURRENT_USER: the same path in another
        // hive is no profile of this root, and importing it would write there.
        std::size_t at = HiveLength(line);
        if (at == 0 || line.compare(at, root_.size(), root_.data(), root_.size()) != 0) return true;
        std::basic_string<Char> rest = line.substr(at + root_.size());
        // Only a key below the root names a profile: "...\Profiles\Name]", not "...\ProfilesOld]".
        if (rest.size() <= 2 || rest[0] != Char('\\')) return true;
        rest.erase(0, 1);
        const Char stops[] = {Char('\\'), Char(']')};
        std::size_t end = FindCharacterOf<Char>(rest, std::basic_string_view<Char>(stops, 2), lead_);
        if (end != std::basic_string<Char>::npos) rest.resize(end);
        if (rest.empty()) return true;
        name_ = rest;
        stage_ = Stage::LookingForDescription;
        return true;
    }

    bool TakeDescriptionStart(const std::basic_string<Char>& line) {
        std::size_t quote = line.find(Char('"'));
        if (!StartsWith(line, "@=") || quote == std::basic_string<Char>::npos) return false;
        description_ = line.substr(quote + 1);
        scanned_ = 0;
        escaped_ = false;
        stage_ = Stage::CollectingDescription;
        has_description_ = true;
        return !CloseDescription();
    }

    std::basic_string_view<Char> root_;
    const LeadBytes& lead_;
    QuotedTextTracker<Char> text_;  // finds the closing quote of the description
    Stage stage_ = Stage::LookingForKey;
    bool has_description_ = false;
    std::basic_string<Char> name_;
    std::basic_string<Char> description_;
    std::size_t scanned_ = 0;  // how far CloseDescription has looked
    bool escaped_ = false;     // the last character looked at was an escaping backslash
};

template <typename Char, typename NextLine>
ProfileFileHeader ScanHeader(NextLine next_line, std::basic_string_view<Char> root, const LeadBytes& lead,
                             const LeadBytes& ansi_lead,
                             const std::function<std::string(std::basic_string_view<Char>)>& to_ansi) {
    HeaderScanner<Char> scanner(root, lead);
    std::basic_string<Char> line;
    while (next_line(line) && scanner.Take(line)) {
    }
    ProfileFileHeader header;
    header.found = scanner.found();
    if (header.found) header.name = to_ansi(scanner.name());
    // Converted to ANSI first, so the code page's two-byte characters apply.
    if (scanner.has_description()) header.description = UnescapeDescription(to_ansi(scanner.description()), ansi_lead);
    return header;
}

}  // namespace

std::string UnescapeDescription(std::string_view text, const LeadBytes& lead) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (CharacterLength(text, i, lead) == 2) {
            out.append(text.substr(i, 2));
            ++i;
            continue;
        }
        if (c == '\r' && text.substr(i, 3) == "\r\r\n") continue;
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == '"' || next == '\\') {
                out.push_back(next);
                ++i;
                continue;
            }
            if (next == 'n' || next == 'r') {
                out.push_back(next == 'n' ? '\n' : '\r');
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

RewriteOutcome RewriteProfileText(ByteSource& source, ByteSink& sink, std::string_view old_key_path,
                                  std::string_view new_key_path, const TextCodec& codec, KeySelection keys) {
    RewriteOutcome outcome;
    outcome.ok = true;
    ProfileLineReader reader(source);
    if (reader.encoding() == ProfileFileEncoding::Utf16) {
        KeyPathForms<char16_t> paths(codec.to_utf16(old_key_path), codec.to_utf16(new_key_path), kNoLeadBytes);
        sink.Write(std::string_view("\xFF\xFE", 2));
        std::u16string line;
        std::string scratch;
        SubtreeFilter<char16_t> filter(keys == KeySelection::OldKeyOnly, paths.old_plain, kNoLeadBytes);
        while (reader.NextUtf16Line(line)) {
            if (!filter.Keeps(line)) {
                ++outcome.dropped_lines;
                continue;
            }
            DropControlInEmptyValue(line);
            if (ReplaceKeyPath(line, paths, kNoLeadBytes)) ++outcome.replaced_lines;
            WriteUtf16(sink, line, scratch);
            ++outcome.lines;
        }
        if (reader.has_trailing_byte()) {
            char last = static_cast<char>(reader.trailing_byte());
            sink.Write(std::string_view(&last, 1));
        }
        return outcome;
    }
    const LeadBytes& lead = codec.is_lead_byte;
    KeyPathForms<char> paths{std::string(old_key_path), std::string(new_key_path), lead};
    std::string line;
    SubtreeFilter<char> filter(keys == KeySelection::OldKeyOnly, old_key_path, lead);
    while (reader.NextAnsiLine(line)) {
        if (!filter.Keeps(line)) {
            ++outcome.dropped_lines;
            continue;
        }
        DropControlInEmptyValue(line);
        if (ReplaceKeyPath(line, paths, lead)) ++outcome.replaced_lines;
        sink.Write(line);
        ++outcome.lines;
    }
    return outcome;
}

RewriteOutcome RewriteProfileFile(const std::string& input_path, const std::string& output_path,
                                  std::string_view old_key_path, std::string_view new_key_path,
                                  const TextCodec& codec, KeySelection keys) {
    std::unique_ptr<std::FILE, FileCloser> input(std::fopen(input_path.c_str(), "rb"));
    if (!input) return {};
    std::unique_ptr<std::FILE, FileCloser> output(std::fopen(output_path.c_str(), "wb"));
    if (!output) return {};
    // Line by line, so that a large profile never sits in memory whole.
    FileByteSource source(input.get());
    FileByteSink sink(output.get());
    RewriteOutcome outcome = RewriteProfileText(source, sink, old_key_path, new_key_path, codec, keys);
    bool closed = std::fclose(output.release()) == 0;
    outcome.ok = !sink.failed() && closed;
    return outcome;
}

ProfileFileHeader ReadProfileHeaderText(ByteSource& source, std::string_view root_path, const TextCodec& codec) {
    ProfileLineReader reader(source);
    if (reader.encoding() == ProfileFileEncoding::Utf16) {
        std::u16string root = codec.to_utf16(root_path);
        return ScanHeader<char16_t>([&](std::u16string& line) { return reader.NextUtf16Line(line); },
                                    std::u16string_view(root), kNoLeadBytes, codec.is_lead_byte,
                                    [&](std::u16string_view text) { return codec.to_ansi(text); });
    }
    return ScanHeader<char>([&](std::string& line) { return reader.NextAnsiLine(line); }, root_path,
                            codec.is_lead_byte, codec.is_lead_byte, [](std::string_view text) { return std::string(text); });
}

bool ReadProfileFileHeader(const std::string& path, std::string_view root_path, const TextCodec& codec,
                           ProfileFileHeader& header) {
    header = {};
    std::unique_ptr<std::FILE, FileCloser> input(std::fopen(path.c_str(), "rb"));
    if (!input) return false;
    FileByteSource source(input.get());
    header = ReadProfileHeaderText(source, root_path, codec);
    return true;
}

}  // namespace ostavel
