// Footnotes and endnotes of rich text. A footnote's text goes apart and its
// reference stands where its group is, in the text or in a table cell; an
// endnote (\ftnalt, or every note of a document that puts its notes at its
// end) follows the document's text. Footnotes and endnotes are numbered
// apart, each in its own format.
#include <algorithm>

#include "emf_xml/core/rich_text_reader.h"

namespace tessik::rich_text {
namespace {

// Notes kept, and paragraphs kept of each: more than page 1 can show.
constexpr std::size_t kMostNotes = 1024;
constexpr std::size_t kMostNoteParagraphs = 64;

// The list number format of a note numbering word's ending.
std::int32_t NumberFormat(std::string_view ending) {
    if (ending == "ar") return 0;
    if (ending == "ruc") return 1;
    if (ending == "rlc") return 2;
    if (ending == "auc") return 3;
    if (ending == "alc") return 4;
    return -1;
}

}  // namespace

bool RichTextReader::NoteWord(std::string_view word, bool has_number, std::int32_t n, bool at_group_start) {
    GroupState& s = state();
    if (word == "footnote" && at_group_start) {
        // Notes of headers, footers and other notes are not shown.
        if (s.destination == Destination::kText && s.part == kBody) BeginFootnote(s);
        else s.destination = Destination::kSkip;
        return true;
    }
    if (word == "chftn") {
        FootnoteMark();
        return true;
    }
    if (word == "ftnalt") {
        if (s.part == kFootnote) BecomeEndnote();
        return true;
    }
    if (word == "enddoc" || word == "endnotes") {
        all_notes_at_end_ = true;
        return true;
    }
    if (word == "ftnbj" || word == "ftntj") {
        all_notes_at_end_ = false;
        return true;
    }
    if (word == "fet" && has_number) {
        all_endnotes_ = n == 1;
        return true;
    }
    for (const bool endnote : {false, true}) {
        const std::string_view prefix = endnote ? "aftn" : "ftn";
        if (word.substr(0, prefix.size()) != prefix) continue;
        NoteNumbering& numbering = endnote ? endnote_numbering_ : footnote_numbering_;
        const std::string_view rest = word.substr(prefix.size());
        if (rest == "start" && has_number) {
            numbering.start = std::clamp(n, 1, 1 << 20);
            return true;
        }
        if (rest.substr(0, 1) == "n" && NumberFormat(rest.substr(1)) >= 0) {
            numbering.format = NumberFormat(rest.substr(1));
            return true;
        }
    }
    return false;
}

void RichTextReader::BeginFootnote(GroupState& s) {
    FlushBytes();
    s.part = kFootnote;
    parts_[kFootnote].clear();
    // A note is a text of its own: it does not take the borders, list or
    // indents of the paragraph that refers to it.
    s.paragraph = ParagraphFormat{};
    s.border_side = -1;
    s.list = s.list_level = 0;
    note_in_cell_ = s.in_table;
    endnote_ = false;
    // A note whose reference was \chftn takes the next number; one without
    // it carries the writer's own mark in its text.
    note_number_ = mark_.pending ? ++footnote_numbering_.numbered : 0;
    mark_.pending = false;
    if (all_endnotes_) BecomeEndnote();
}

void RichTextReader::BecomeEndnote() {
    if (endnote_) return;
    endnote_ = true;
    if (note_number_ == 0) return;
    if (note_number_ == footnote_numbering_.numbered) --footnote_numbering_.numbered;
    note_number_ = ++endnote_numbering_.numbered;
    // The reference in the text shows the endnote's number, not the footnote's it was given.
    const std::u16string number = NoteNumber(note_number_, true);
    if (!mark_.paragraphs || mark_.paragraph >= mark_.paragraphs->size()) return;
    std::vector<TextRun>& runs = (*mark_.paragraphs)[mark_.paragraph].runs;
    if (mark_.run >= runs.size()) return;
    std::u16string& text = runs[mark_.run].text;
    if (text.compare(mark_.offset, std::u16string::npos, mark_.text) != 0) return;
    text.replace(mark_.offset, mark_.text.size(), number);
    mark_.text = number;
}

void RichTextReader::EndFootnote() {
    std::vector<TextParagraph>& text = parts_[kFootnote];
    while (!text.empty() && text.back().runs.empty()) text.pop_back();
    if (text.size() > kMostNoteParagraphs) text.resize(kMostNoteParagraphs);
    mark_ = PendingMark{};
    if (text.empty()) return;
    if (endnote_ || all_notes_at_end_) {
        if (endnotes_.size() < kMostNotes) endnotes_.push_back({std::move(text)});
        text.clear();
        return;
    }
    if (document_.footnotes.size() >= kMostNotes) return;
    std::vector<TextParagraph>& host = note_in_cell_ ? cell_paragraphs_ : document_.paragraphs;
    if (host.empty() || host.back().IsRow()) host.emplace_back();
    host.back().footnotes.push_back({host.back().runs.size(), document_.footnotes.size()});
    document_.footnotes.push_back({std::move(text)});
    text.clear();
}

// \chftn: in the text the number the next note takes, in a note its own.
void RichTextReader::FootnoteMark() {
    std::u16string number;
    const bool in_note = state().part == kFootnote;
    if (in_note) {
        NoteNumbering& numbering = endnote_ ? endnote_numbering_ : footnote_numbering_;
        if (note_number_ == 0) note_number_ = ++numbering.numbered;
        number = NoteNumber(note_number_, endnote_);
    } else {
        number = NoteNumber(footnote_numbering_.numbered + 1, false);
    }
    for (char16_t unit : number) AppendChar(unit);
    if (in_note) return;
    mark_ = PendingMark{true};
    // Where the number landed, so that an endnote can renumber it.
    std::vector<TextParagraph>& paragraphs = Target();
    if (paragraphs.empty() || paragraphs.back().runs.empty()) return;
    const std::u16string& run = paragraphs.back().runs.back().text;
    if (run.size() < number.size() || run.compare(run.size() - number.size(), number.size(), number) != 0) return;
    mark_.paragraphs = &paragraphs;
    mark_.paragraph = paragraphs.size() - 1;
    mark_.run = paragraphs.back().runs.size() - 1;
    mark_.offset = run.size() - number.size();
    mark_.text = number;
}

std::u16string RichTextReader::NoteNumber(std::size_t number, bool endnote) const {
    const NoteNumbering& numbering = endnote ? endnote_numbering_ : footnote_numbering_;
    const std::int64_t value = std::min<std::int64_t>(static_cast<std::int64_t>(number) + numbering.start - 1, 1 << 20);
    return FormatListNumber(static_cast<std::int32_t>(value), numbering.format);
}

void RichTextReader::AppendEndnotes() {
    if (endnotes_.empty()) return;
    std::vector<TextParagraph>& paragraphs = document_.paragraphs;
    paragraphs.emplace_back();
    paragraphs.back().note_separator = true;
    for (TextFootnote& note : endnotes_)
        for (TextParagraph& paragraph : note.paragraphs) paragraphs.push_back(std::move(paragraph));
    endnotes_.clear();
}

}  // namespace tessik::rich_text
