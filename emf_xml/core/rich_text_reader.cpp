// The rich-text reader: a group stack of character formats over the control
// words people's documents use; everything else is passed over.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "emf_xml/core/text_document.h"

namespace tessik {
namespace {

// Where the text of a group goes.
enum class Destination { kText, kSkip, kFontTable, kColorTable };

struct GroupState {
    Destination destination = Destination::kText;
    TextStyle style;
    std::int32_t font = -1;
    std::int32_t unicode_skip = 1;  // bytes standing for each \u character
};

// Groups nested deeper than this are skipped: no real document comes close,
// and the stack stays bounded.
constexpr std::size_t kDeepestGroup = 256;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Destinations whose text is not document text.
bool IsSkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "author", "buptim", "comment", "creatim", "doccomm", "footer", "footerf", "footerl", "footerr",
        "footnote", "header", "headerf", "headerl", "headerr", "info", "keywords", "operator", "pict",
        "printim", "private", "revtim", "rxe", "stylesheet", "subject", "tc", "title", "txe", "xe",
        "object", "fldinst", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator",
        "themedata", "colorschememapping", "latentstyles", "datastore", "filetbl", "nonshppict",
        "pgdsctbl", "xmlnstbl", "listtext", "pntext", "pntxta", "pntxtb", "bkmkstart", "bkmkend",
    };
    for (std::string_view skipped : kSkipped)
        if (word == skipped) return true;
    return false;
}

class RichTextReader {
public:
    RichTextReader(std::string_view bytes, const TextDecoder& decode) : bytes_(bytes), decode_(decode) {}

    TextDocument Read() {
        GroupState root;
        root.style.half_points = 24;  // 12 points when a document names no size
        stack_.push_back(root);
        while (at_ < bytes_.size()) {
            const char c = bytes_[at_];
            if (c == '{') {
                ++at_;
                FlushBytes();
                GroupState inner = stack_.back();
                if (stack_.size() >= kDeepestGroup) inner.destination = Destination::kSkip;
                stack_.push_back(inner);
                group_start_ = true;
                continue;
            }
            if (c == '}') {
                ++at_;
                FlushBytes();
                if (stack_.back().destination == Destination::kFontTable) EndFontEntry();
                if (stack_.size() > 1) stack_.pop_back();
                group_start_ = false;
                continue;
            }
            if (c == '\\') {
                ControlSequence();
                continue;
            }
            ++at_;
            if (c == '\r' || c == '\n') continue;
            TextByte(c);
            group_start_ = false;
        }
        FlushBytes();
        // A final paragraph mark starts no further paragraph.
        if (document_.paragraphs.size() > 1 && document_.paragraphs.back().runs.empty())
            document_.paragraphs.pop_back();
        return std::move(document_);
    }

private:
    GroupState& state() { return stack_.back(); }

    void ControlSequence() {
        ++at_;  // the backslash
        if (at_ >= bytes_.size()) return;
        const char c = bytes_[at_];
        // Text so far takes the format it was written in; \'hh bytes are
        // gathered so that a double-byte character stays whole.
        if (c != '\'') FlushBytes();
        if (!IsLetter(c)) {
            ++at_;
            ControlSymbol(c);
            group_start_ = false;
            return;
        }
        const std::size_t word_start = at_;
        while (at_ < bytes_.size() && IsLetter(bytes_[at_]) && at_ - word_start < 32) ++at_;
        const std::string_view word = bytes_.substr(word_start, at_ - word_start);
        bool has_number = false;
        bool negative = false;
        std::int64_t number = 0;
        if (at_ < bytes_.size() && bytes_[at_] == '-') {
            negative = true;
            ++at_;
        }
        std::size_t digits = 0;
        while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
            if (digits++ < 10) number = number * 10 + (bytes_[at_] - '0');
            has_number = true;
            ++at_;
        }
        if (negative) number = -number;
        if (at_ < bytes_.size() && bytes_[at_] == ' ') ++at_;  // the delimiter belongs to the word
        const bool was_group_start = group_start_;
        group_start_ = false;
        ControlWord(word, has_number, static_cast<std::int32_t>(number), was_group_start);
    }

    void ControlSymbol(char c) {
        switch (c) {
            case '\\': case '{': case '}': TextByte(c); break;
            case '~': AppendChar(0x00A0); break;
            case '_': AppendChar(u'-'); break;
            case '\'': {
                int value = 0;
                int count = 0;
                while (count < 2 && at_ < bytes_.size()) {
                    const char h = bytes_[at_];
                    const int digit = h >= '0' && h <= '9' ? h - '0'
                                      : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                      : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
                    if (digit < 0) break;
                    value = value * 16 + digit;
                    ++count;
                    ++at_;
                }
                if (pending_skip_ > 0) {
                    --pending_skip_;
                } else {
                    TextByte(static_cast<char>(value));
                }
                break;
            }
            case '*':
                // An ignorable destination we do not know: the whole group goes.
                state().destination = Destination::kSkip;
                break;
            case '\r': case '\n': Paragraph(); break;
            default: break;  // \- optional hyphen, \: index entries, \| formulas
        }
    }

    void ControlWord(std::string_view word, bool has_number, std::int32_t n, bool at_group_start) {
        GroupState& s = state();
        const bool on = !has_number || n != 0;
        if (word == "bin") {
            // Binary data of n bytes follows, not text.
            FlushBytes();
            const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
            at_ += std::min(length, bytes_.size() - at_);
            return;
        }
        if (word == "u") {
            AppendChar(static_cast<char16_t>(static_cast<std::uint16_t>(n)));
            pending_skip_ = s.unicode_skip;
            return;
        }
        if (pending_skip_ > 0) {
            // A control word stands for one of the skipped fallback characters.
            --pending_skip_;
            return;
        }
        if (word == "fonttbl") { s.destination = Destination::kFontTable; return; }
        if (word == "colortbl") {
            s.destination = Destination::kColorTable;
            color_pending_ = {0, 0, 0};
            return;
        }
        if (at_group_start && IsSkippedDestination(word)) { s.destination = Destination::kSkip; return; }
        if (s.destination == Destination::kColorTable) {
            if (word == "red") color_pending_[0] = n & 0xFF;
            else if (word == "green") color_pending_[1] = n & 0xFF;
            else if (word == "blue") color_pending_[2] = n & 0xFF;
            return;
        }
        if (s.destination == Destination::kFontTable) {
            if (word == "f") {
                EndFontEntry();
                s.font = n;
            }
            return;
        }
        if (s.destination == Destination::kSkip) return;
        if (word == "par") Paragraph();
        else if (word == "line") AppendChar(u'\v');
        else if (word == "page") AppendChar(u'\f');
        else if (word == "tab") AppendChar(u'\t');
        else if (word == "b") s.style.bold = on;
        else if (word == "i") s.style.italic = on;
        else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" || word == "ulth")
            s.style.underline = on;
        else if (word == "ulnone") s.style.underline = false;
        else if (word == "fs" && has_number && n > 0 && n <= 3276) s.style.half_points = n;
        else if (word == "f" && has_number) ApplyFont(s, n);
        else if (word == "cf" && has_number) s.style.color = n > 0 && static_cast<std::size_t>(n) < colors_.size() ? colors_[n] : 0;
        else if (word == "plain") {
            const std::int32_t font = default_font_;
            s.style = TextStyle{};
            s.style.half_points = 24;
            if (font >= 0) ApplyFont(s, font);
        }
        else if (word == "deff" && has_number) default_font_ = n;
        else if (word == "uc" && has_number && n >= 0 && n <= 16) s.unicode_skip = n;
        else if (word == "lquote") AppendChar(0x2018);
        else if (word == "rquote") AppendChar(0x2019);
        else if (word == "ldblquote") AppendChar(0x201C);
        else if (word == "rdblquote") AppendChar(0x201D);
        else if (word == "emdash") AppendChar(0x2014);
        else if (word == "endash") AppendChar(0x2013);
        else if (word == "bullet") AppendChar(0x2022);
        else if (word == "emspace" || word == "enspace") AppendChar(u' ');
    }

    void ApplyFont(GroupState& s, std::int32_t number) {
        s.font = number;
        const auto found = fonts_.find(number);
        if (found != fonts_.end() && !found->second.empty()) s.style.face = found->second;
    }

    void TextByte(char c) {
        const Destination destination = state().destination;
        if (destination == Destination::kSkip) return;
        if (pending_skip_ > 0) {
            --pending_skip_;
            return;
        }
        if (destination == Destination::kColorTable) {
            if (c == ';') {
                colors_.push_back(static_cast<std::uint32_t>(color_pending_[0]) |
                                  static_cast<std::uint32_t>(color_pending_[1]) << 8 |
                                  static_cast<std::uint32_t>(color_pending_[2]) << 16);
                color_pending_ = {0, 0, 0};
            }
            return;
        }
        if (destination == Destination::kFontTable) {
            if (c == ';') {
                EndFontEntry();
            } else if (font_name_.size() < 64) {
                font_name_ += c;
            }
            return;
        }
        pending_bytes_ += c;
    }

    void EndFontEntry() {
        GroupState& s = state();
        if (s.font >= 0 && !font_name_.empty() && fonts_.size() < 4096) {
            std::string name = font_name_;
            while (!name.empty() && name.front() == ' ') name.erase(name.begin());
            while (!name.empty() && name.back() == ' ') name.pop_back();
            if (!name.empty()) fonts_.emplace(s.font, name);
        }
        font_name_.clear();
        if (s.font >= 0 && s.font == default_font_) {
            // The document's default face applies to every group that names no font.
            const auto found = fonts_.find(default_font_);
            if (found != fonts_.end())
                for (GroupState& group : stack_)
                    if (group.font < 0) group.style.face = found->second;
        }
    }

    // Text bytes are decoded together, so that a double-byte character in
    // \'hh escapes stays whole.
    void FlushBytes() {
        if (pending_bytes_.empty()) return;
        const std::u16string text = decode_ ? decode_(pending_bytes_) : DecodeCodePage1252(pending_bytes_);
        pending_bytes_.clear();
        document_.Append(document_.StyleIndex(state().style), text);
    }

    void AppendChar(char16_t c) {
        if (state().destination != Destination::kText) return;
        FlushBytes();
        const char16_t text[1] = {c};
        document_.Append(document_.StyleIndex(state().style), std::u16string_view(text, 1));
    }

    void Paragraph() {
        if (state().destination != Destination::kText) return;
        FlushBytes();
        if (document_.paragraphs.empty()) document_.paragraphs.emplace_back();
        document_.EndParagraph();
    }

    std::string_view bytes_;
    const TextDecoder& decode_;
    std::size_t at_ = 0;
    std::vector<GroupState> stack_;
    TextDocument document_;
    std::string pending_bytes_;
    std::int32_t pending_skip_ = 0;
    bool group_start_ = false;
    std::map<std::int32_t, std::string> fonts_;
    std::string font_name_;
    std::int32_t default_font_ = -1;
    std::vector<std::uint32_t> colors_;
    std::array<std::uint32_t, 3> color_pending_{};
};

}  // namespace

TextDocument ReadRichText(std::string_view bytes, const TextDecoder& decode) {
    return RichTextReader(bytes, decode).Read();
}

}  // namespace tessik
