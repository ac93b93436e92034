// The group walk of the rich-text reader: groups, control words and symbols,
// destinations, and the text with its formats.
#include "emf_xml/core/rich_text_reader.h"

#include <algorithm>
#include <iterator>

#include "emf_xml/core/text_layout.h"

namespace tessik {
namespace rich_text {
namespace {

// Groups nested deeper than this are skipped: no real document comes close,
// and the stack stays bounded.
constexpr std::size_t kDeepestGroup = 256;

// Control-word names are ASCII letters only; a digit or "-" after them starts the number.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::int32_t Length(std::int32_t twips) { return std::clamp(twips, -kLongestLength, kLongestLength); }

// Destinations whose text is not shown.
bool IsSkippedDestination(std::string_view word) {
    // These names are tested only when the word opens its group. Their whole group then goes to
    // kSkip.
    static constexpr std::string_view kSkipped[] = {
        "author", "buptim", "comment", "creatim", "doccomm", "footerl", "headerl", "info", "keywords", "operator",
        "printim", "private", "revtim", "rxe", "stylesheet", "subject", "tc", "title", "txe", "xe",
        "object", "revtbl", "rsidtbl", "generator", "themedata", "colorschememapping",
        "latentstyles", "datastore", "filetbl", "nonshppict", "pgdsctbl", "xmlnstbl", "pntxta", "pntxtb",
        "bkmkstart", "bkmkend", "pn", "falt", "panose", "fname", "listpicture", "shpinst", "annotation",
        "atnid", "atnauthor", "protusertbl", "mmathPr", "docvar", "template",
    };
    for (std::string_view skipped : kSkipped)
        if (word == skipped) return true;
    return false;
}

}  // namespace

TextDocument RichTextReader::Read() {
    GroupState root;
    // The root state copies this size into every group, because each "{" copies the state of the
    // group around it.
    root.style.half_points = 24;  // 12 points when a document names no size
    stack_.push_back(root);
    while (at_ < bytes_.size()) {
        const char c = bytes_[at_];
        if (c == '{') {
            ++at_;
            // Bytes are flushed before the push, so text that came before the brace is decoded
            // with the outer group's font.
            FlushBytes();
            GroupState inner = stack_.back();
            if (stack_.size() >= kDeepestGroup || inner.destination == Destination::kUpr)
                inner.destination = Destination::kSkip;  // an \upr's 8-bit alternative
            stack_.push_back(inner);
            // Tells the next control word that it opens its group, which destinations, notes and
            // headers need.
            group_start_ = true;
            continue;
        }
        if (c == '}') {
            ++at_;
            EndGroup();
            // What follows the document's own group is not part of it.
            if (stack_.size() == 1) break;
            continue;
        }
        if (c == '\\') {
            ControlSequence();
            continue;
        }
        ++at_;
        // Raw line breaks are not text. Paragraphs come from \par or from a backslash followed by
        // a line break.
        if (c == '\r' || c == '\n') continue;
        TextByte(c);
        group_start_ = false;
    }
    while (stack_.size() > 1) EndGroup();
    FlushBytes();
    if (!cell_paragraphs_.empty() || !cells_.empty()) EndRow();
    // Gives the last paragraph its format and, if needed, its list number.
    if (!document_.paragraphs.empty()) CloseParagraph(document_.paragraphs);
    // A final paragraph mark starts no further paragraph.
    if (document_.paragraphs.size() > 1 && document_.paragraphs.back().runs.empty() &&
        !document_.paragraphs.back().IsRow() && document_.paragraphs.back().footnotes.empty())
        document_.paragraphs.pop_back();
    // Endnotes follow the body, after its trailing empty paragraph has been dropped.
    AppendEndnotes();
    // \titlepg means page 1 shows the first-page header and footer instead of the odd-page ones.
    document_.header = std::move(parts_[title_page_ ? kFirstHeader : kHeader]);
    document_.footer = std::move(parts_[title_page_ ? kFirstFooter : kFooter]);
    for (std::vector<TextParagraph>* part : {&document_.header, &document_.footer}) {
        while (!part->empty() && part->back().runs.empty()) part->pop_back();
        if (part->size() > 64) part->resize(64);  // page 1 shows no more
    }
    return std::move(document_);
}

void RichTextReader::EndGroup() {
    // Each step below runs while the ending group is still on top, so state() is that group.
    FlushBytes();
    const Destination ending = state().destination;
    if (stack_.size() > 1) {
        const Destination outer = stack_[stack_.size() - 2].destination;
        // Only the outermost font-table group runs the default-font step. A nested entry group
        // ends only its entry.
        if (ending == Destination::kFontTable) {
            fonts_.EndEntry(decode_);
            if (outer != Destination::kFontTable) {
                // The default font applies to every group that names none.
                for (GroupState& group : stack_)
                    if (group.font < 0) ApplyFont(group, fonts_, fonts_.default_font);
            }
        }
        // The picture is added once, when its outermost \pict group closes.
        if (ending == Destination::kPicture && outer != Destination::kPicture) AddPicture();
        // A \listtext group that was read tells CloseParagraph not to add a generated number as
        // well.
        if (ending == Destination::kListText && outer != Destination::kListText) list_text_seen_ = true;
        // Leaving a header, footer or note gives that part's last paragraph its format.
        if (state().part != stack_[stack_.size() - 2].part && !parts_[state().part].empty())
            CloseParagraph(parts_[state().part]);
        if (state().part == kFootnote && stack_[stack_.size() - 2].part != kFootnote) EndFootnote();
        // Passes the depth before the pop, the same stack size that ListTables recorded when the
        // group opened.
        lists_.EndGroup(stack_.size());
        stack_.pop_back();
    }
    group_start_ = false;
    // A \* that was not followed by a word does not carry past the group's end.
    ignorable_ = false;
}

void RichTextReader::ControlSequence() {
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
        // Only the first 10 digits count, so the value fits in 64 bits before the clamp. For
        // example, 99999999999 is read as 9999999999, which becomes INT32_MAX.
        if (digits++ < 10) number = number * 10 + (bytes_[at_] - '0');
        has_number = true;
        ++at_;
    }
    if (negative) number = -number;
    number = std::clamp<std::int64_t>(number, INT32_MIN, INT32_MAX);
    // A single space ends a word and is not text.
    if (at_ < bytes_.size() && bytes_[at_] == ' ') ++at_;  // the delimiter belongs to the word
    // The flag is cleared before dispatch, so only the first word of a group sees it set.
    const bool was_group_start = group_start_;
    group_start_ = false;
    ControlWord(word, has_number, static_cast<std::int32_t>(number), was_group_start);
}

void RichTextReader::ControlSymbol(char c) {
    switch (c) {
        // Escaped braces and backslashes are text bytes, decoded with the text around them.
        case '\\': case '{': case '}': TextByte(c); break;
        case '~': AppendChar(0x00A0); break;
        case '_': AppendChar(0x2011); break;
        case '\'': {
            int value = 0;
            int count = 0;
            // Up to two hex digits are read; a non-hex character ends the value early.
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
            } else if (state().destination == Destination::kLevelText) {
                lists_.LevelTextUnit(static_cast<char16_t>(value));
            } else {
                TextByte(static_cast<char>(value));
            }
            break;
        }
        case '*':
            // An ignorable destination: the next word says whether we know it.
            ignorable_ = true;
            break;
        // A backslash followed by a line break ends a paragraph, the same as \par.
        case '\r': case '\n': Paragraph(); break;
        default: break;  // \- optional hyphen, \: index entries, \| formulas
    }
}

void RichTextReader::ControlWord(std::string_view word, bool has_number, std::int32_t n, bool at_group_start) {
    GroupState& s = state();
    if (word == "bin") {
        // Binary data of n bytes follows, not text (but a picture's bytes).
        FlushBytes();
        // The length is capped by the bytes left. The block is stepped over even in skipped
        // groups, so its bytes are never read as text.
        const std::size_t length = std::min(n > 0 ? static_cast<std::size_t>(n) : 0, bytes_.size() - at_);
        if (s.destination == Destination::kPicture) picture_.AddBinary(bytes_.substr(at_, length));
        at_ += length;
        return;
    }
    if (word == "u") {
        const char16_t unit = static_cast<char16_t>(static_cast<std::uint16_t>(n));
        if (s.destination == Destination::kLevelText) lists_.LevelTextUnit(unit);
        else AppendChar(unit);
        pending_skip_ = s.unicode_skip;
        return;
    }
    if (pending_skip_ > 0) {
        // A control word stands for one of the skipped fallback characters.
        --pending_skip_;
        return;
    }
    if (ignorable_) {
        ignorable_ = false;
        // Ignorable destinations we know; the groups of all others go.
        static constexpr std::string_view kKnown[] = {"listtable", "listoverridetable", "shppict", "ud", "fldinst"};
        if (std::find(std::begin(kKnown), std::end(kKnown), word) == std::end(kKnown)) {
            if (s.destination != Destination::kUpr) s.destination = Destination::kSkip;
            return;
        }
    }
    if (word == "ud" && stack_.size() > 1 && stack_[stack_.size() - 2].destination == Destination::kUpr) {
        // The Unicode alternative of an \upr group is the one shown.
        s.destination = stack_[stack_.size() - 2].before_upr;
        return;
    }
    if (s.destination == Destination::kSkip || s.destination == Destination::kUpr) return;
    if (word == "upr") {
        s.before_upr = s.destination;
        s.destination = Destination::kUpr;
        return;
    }
    if (word == "fonttbl") { s.destination = Destination::kFontTable; return; }
    if (word == "colortbl") {
        s.destination = Destination::kColorTable;
        colors_.Begin();
        return;
    }
    if (word == "pict") {
        s.destination = Destination::kPicture;
        picture_ = PictureBuilder{};
        return;
    }
    if (word == "listtable" || word == "listoverridetable") {
        s.destination = word == "listtable" ? Destination::kListTable : Destination::kListOverrideTable;
        return;
    }
    if (word == "fldinst") {
        // Kept to see whether the field is the page number, which a word processor shows afresh.
        s.destination = Destination::kFieldInstruction;
        field_instruction_.clear();
        return;
    }
    // The result of a PAGE field is shown as "1", and the rest of the result is skipped.
    if (word == "fldrslt" && IsPageField()) {
        AppendChar(u'1');  // only page 1 is converted
        s.destination = Destination::kSkip;
        return;
    }
    if (word == "listtext" || word == "pntext") {
        // The number a word processor wrote out: shown as text.
        s.destination = Destination::kListText;
        return;
    }
    // NoteWord comes after this check, so notes inside skipped groups are never begun.
    if (at_group_start && IsSkippedDestination(word)) { s.destination = Destination::kSkip; return; }
    if (NoteWord(word, has_number, n, at_group_start)) return;
    // Headers and footers are only taken from body text, not from inside notes or other parts.
    if (at_group_start && s.destination == Destination::kText && s.part == kBody) {
        // Page 1 is an odd page: its header is \header or \headerr, or \headerf with \titlepg.
        const PagePart part = word == "header" || word == "headerr" ? kHeader
                              : word == "headerf"                   ? kFirstHeader
                              : word == "footer" || word == "footerr" ? kFooter
                              : word == "footerf"                   ? kFirstFooter
                                                                    : kBody;
        if (part != kBody) {
            FlushBytes();
            s.part = part;
            s.in_table = false;
            // A later header of the same kind replaces the text of an earlier one.
            parts_[part].clear();
            return;
        }
    }
    switch (s.destination) {
        case Destination::kColorTable: colors_.Word(word, n); return;
        case Destination::kFontTable: fonts_.Word(word, has_number, n, decode_); return;
        case Destination::kPicture: picture_.Word(word, has_number, n); return;
        case Destination::kListTable: case Destination::kListOverrideTable: case Destination::kLevelText:
            if (lists_.Word(s.destination, word, has_number, n, at_group_start, stack_.size())) return;
            // \leveltext, which lists_ does not take, opens a level-text group.
            if (word == "leveltext" && at_group_start) s.destination = Destination::kLevelText;
            return;
        default: break;
    }
    if (CharacterWord(s, word, has_number, n, fonts_, colors_)) return;
    if (ParagraphWord(s, word, has_number, n, colors_)) return;
    if (TableWord(word, has_number, n)) return;
    // Only the first section's columns are kept, since those are the ones page 1 shows.
    if (!first_section_ended_ && SectionWord(document_.columns, word, has_number, n)) return;
    if (DocumentWord(word, has_number, n)) return;
    if (word == "par") Paragraph();
    else if (word == "sect") {
        Paragraph();
        // \sect ends the paragraph, and later section words are ignored.
        first_section_ended_ = true;
    }
    else if (word == "line") AppendChar(u'\v');
    else if (word == "page") AppendChar(u'\f');
    else if (word == "column") AppendChar(kColumnBreak);
    else if (word == "tab") AppendChar(u'\t');
    else if (word == "lquote") AppendChar(0x2018);
    else if (word == "rquote") AppendChar(0x2019);
    else if (word == "ldblquote") AppendChar(0x201C);
    else if (word == "rdblquote") AppendChar(0x201D);
    else if (word == "emdash") AppendChar(0x2014);
    else if (word == "endash") AppendChar(0x2013);
    else if (word == "bullet") AppendChar(0x2022);
    else if (word == "emspace" || word == "enspace" || word == "qmspace") AppendChar(u' ');
}

bool RichTextReader::DocumentWord(std::string_view word, bool has_number, std::int32_t n) {
    GroupState& s = state();
    // \deff takes effect when the font table's group closes, as EndGroup applies it there.
    if (word == "deff" && has_number) fonts_.default_font = n;
    else if (word == "deftab" && has_number && n > 0) document_.default_tab = Length(n);
    else if (word == "titlepg") title_page_ = true;
    else if (word == "headery" && has_number) document_.header_distance = std::clamp(Length(n), 0, kLongestLength);
    else if (word == "footery" && has_number) document_.footer_distance = std::clamp(Length(n), 0, kLongestLength);
    else if (word == "ansicpg" && has_number && n > 0) code_page_ = static_cast<std::uint32_t>(n);
    else if (word == "uc" && has_number && n >= 0 && n <= 16) s.unicode_skip = n;
    else return false;
    return true;
}

void RichTextReader::TextByte(char c) {
    GroupState& s = state();
    if (pending_skip_ > 0) {
        --pending_skip_;
        return;
    }
    switch (s.destination) {
        case Destination::kText: case Destination::kListText:
            // Hidden text is dropped here, before decoding.
            if (!s.hidden) pending_bytes_ += c;
            return;
        case Destination::kColorTable: colors_.Text(c); return;
        case Destination::kFontTable: fonts_.Text(c); return;
        case Destination::kPicture: picture_.Text(c); return;
        case Destination::kLevelText: lists_.LevelTextUnit(static_cast<unsigned char>(c)); return;
        case Destination::kFieldInstruction:
            // 32 characters are enough for IsPageField to find a leading PAGE.
            if (field_instruction_.size() < 32) field_instruction_ += c;
            return;
        default: return;
    }
}

bool RichTextReader::IsPageField() const {
    std::size_t start = field_instruction_.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    const std::string_view instruction = std::string_view(field_instruction_).substr(start);
    // For example, " PAGE \* MERGEFORMAT" and "PAGE" match, while "PAGEREF x" does not.
    return instruction.substr(0, 4) == "PAGE" && (instruction.size() == 4 || instruction[4] == ' ' || instruction[4] == '\\');
}

std::uint32_t RichTextReader::CodePage() {
    const FontEntry* font = fonts_.Find(state().font);
    const std::uint32_t by_font = font ? CodePageOfCharset(font->charset) : 0;
    // The font's charset decides the code page when it maps to one; otherwise \ansicpg decides.
    return by_font ? by_font : code_page_;
}

// Text bytes are decoded together, so that a double-byte character in
// \'hh escapes stays whole.
void RichTextReader::FlushBytes() {
    // The current group's font decodes the bytes. Callers flush before changing group state, so
    // text keeps the font it was written in.
    if (pending_bytes_.empty()) return;
    std::u16string text;
    const FontEntry* font = fonts_.Find(state().font);
    if (font && font->charset == 2) {
        // Symbol fonts: each byte is the glyph of that code in the font's private
        // range, but for the bullet that lists take from the Symbol font.
        const bool symbol = font->face == "Symbol";
        for (char c : pending_bytes_) {
            const auto byte = static_cast<unsigned char>(c);
            // For example, byte 0x41 becomes U+F041, and 0xB7 in a font named Symbol becomes
            // U+2022.
            text += symbol && byte == 0xB7 ? char16_t{0x2022} : static_cast<char16_t>(0xF000 | byte);
        }
    } else {
        text = decode_ ? decode_(pending_bytes_, CodePage()) : DecodeCodePage1252(pending_bytes_);
    }
    pending_bytes_.clear();
    // -1 marks a run with no picture.
    Add(text, static_cast<std::size_t>(-1));
}

void RichTextReader::AppendChar(char16_t c) {
    const Destination destination = state().destination;
    // Characters outside shown text, or in hidden text, are dropped.
    if ((destination != Destination::kText && destination != Destination::kListText) || state().hidden) return;
    FlushBytes();
    Add(std::u16string(1, c), static_cast<std::size_t>(-1));
}

std::vector<TextParagraph>& RichTextReader::Target() {
    // Header, footer and note text goes to its part. Body text goes to the open cell when in a
    // table, and otherwise to the document.
    if (state().part != kBody) return parts_[state().part];
    return state().in_table ? cell_paragraphs_ : document_.paragraphs;
}

void RichTextReader::Add(std::u16string_view text, std::size_t picture) {
    if (text.empty()) return;
    // Body text outside a table closes a row that was left open.
    if (!state().in_table && state().part == kBody && (!cells_.empty() || !cell_paragraphs_.empty()))
        EndRow();  // a row left open
    std::vector<TextParagraph>& paragraphs = Target();
    // A row cannot take runs, so text after a row starts a new paragraph.
    if (paragraphs.empty() || paragraphs.back().IsRow()) paragraphs.emplace_back();
    std::vector<TextRun>& runs = paragraphs.back().runs;
    std::size_t style = document_.StyleIndex(state().style);
    // Pictures keep their style; only text is checked for Hebrew or Arabic letters.
    if (picture == static_cast<std::size_t>(-1) && HasRightToLeftLetters(text)) {
        // Hebrew or Arabic in a font of another script: a word processor
        // draws it with a font that has its letters, as the script's character set asks for.
        TextStyle scripted = state().style;
        const bool arabic = std::any_of(text.begin(), text.end(), [](char16_t c) {
            return (c >= 0x0600 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFEFE);
        });
        const std::uint8_t charset = arabic ? 178 : 177;
        // A style whose charset is already one of the two right-to-left charsets keeps it.
        if (scripted.charset != 177 && scripted.charset != 178) scripted.charset = charset;
        style = document_.StyleIndex(scripted);
    }
    // Text joins the last run when it has the same style and the last run is not a picture. A
    // picture always gets a run of its own.
    if (picture != static_cast<std::size_t>(-1) || runs.empty() || runs.back().style != style ||
        runs.back().picture != static_cast<std::size_t>(-1))
        runs.push_back({style, {}, picture});
    runs.back().text.append(text);
}

void RichTextReader::AddPicture() {
    // The group that holds \pict decides whether the picture is shown. A hidden or non-text group
    // drops it before Finish, so its bytes are not counted.
    const GroupState& outer = stack_[stack_.size() - 2];
    if ((outer.destination != Destination::kText && outer.destination != Destination::kListText) || outer.hidden) return;
    TextPicture picture;
    if (!picture_.Finish(picture, picture_bytes_)) return;
    // Past kLargestTable pictures, the picture's bytes have already been counted by Finish but it
    // is not stored.
    if (document_.pictures.size() >= kLargestTable) return;
    document_.pictures.push_back(std::move(picture));
    // The picture's group took the format of the text around it.
    Add(std::u16string(1, kPictureMark), document_.pictures.size() - 1);
}

// Ends the open paragraph of a list with the paragraph's format, giving
// list paragraphs their number when the document wrote none.
void RichTextReader::CloseParagraph(std::vector<TextParagraph>& paragraphs) {
    GroupState& s = state();
    if (paragraphs.empty() || paragraphs.back().IsRow()) paragraphs.emplace_back();
    TextParagraph& paragraph = paragraphs.back();
    paragraph.format = s.paragraph;
    // A number is generated only when the paragraph did not write its own \listtext.
    if (s.list > 0 && !list_text_seen_) {
        std::int32_t font = -1;
        const std::u16string number = lists_.numbering.NextNumber(s.list, s.list_level, font);
        if (!number.empty()) {
            // The number takes the style of the paragraph's first run, or the group's style if the
            // paragraph has no runs. Its font is the list level's font when the table has it, and
            // it is never underlined or struck through.
            TextStyle style = paragraph.runs.empty() ? s.style : document_.styles[paragraph.runs.front().style];
            const FontEntry* entry = fonts_.Find(font);
            if (entry) {
                style.face = entry->face;
                style.charset = static_cast<std::uint8_t>(entry->charset);
            }
            style.underline = style.strike = false;
            paragraph.runs.insert(paragraph.runs.begin(), TextRun{document_.StyleIndex(style), number});
            // The number stands before the references of the paragraph's notes.
            for (FootnoteReference& reference : paragraph.footnotes) ++reference.run;
        }
    }
    // Reset for each paragraph, so a written number counts only for the paragraph it belongs to.
    list_text_seen_ = false;
}

void RichTextReader::Paragraph() {
    const Destination destination = state().destination;
    // A paragraph mark in a skipped or table destination is ignored.
    if (destination != Destination::kText && destination != Destination::kListText) return;
    FlushBytes();
    std::vector<TextParagraph>& paragraphs = Target();
    // A paragraph mark in the body after a row ends the row first, so the row comes before the
    // paragraph.
    if (&paragraphs == &document_.paragraphs && (!cells_.empty() || !cell_paragraphs_.empty())) EndRow();
    CloseParagraph(paragraphs);
    // The empty paragraph takes the next text. Read drops it if the document ends right after the
    // mark.
    paragraphs.emplace_back();
}

}  // namespace rich_text

TextDocument ReadRichText(std::string_view bytes, const TextDecoder& decode) {
    // The reader is used for one pass; Read moves its document out.
    return rich_text::RichTextReader(bytes, decode).Read();
}

}  // namespace tessik
