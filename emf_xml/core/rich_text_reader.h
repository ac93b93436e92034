// The rich-text reader: a group stack of character and paragraph formats over
// the control words people's documents use; everything else is passed over.
// Tables, list tables and pictures are gathered beside the text
// (rich_text_parts.h). Its work is spread by concern: the group walk and the
// text (rich_text_reader.cpp), table rows (rich_text_tables.cpp), footnotes
// and endnotes (rich_text_notes.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emf_xml/core/rich_text_formats.h"
#include "emf_xml/core/rich_text_parts.h"
#include "emf_xml/core/text_document.h"

namespace tessik::rich_text {

class RichTextReader {
public:
    RichTextReader(std::string_view bytes, const TextDecoder& decode) : bytes_(bytes), decode_(decode) {}
    TextDocument Read();

private:
    GroupState& state() { return stack_.back(); }

    // The group walk (rich_text_reader.cpp).
    void EndGroup();
    void ControlSequence();
    void ControlSymbol(char c);
    void ControlWord(std::string_view word, bool has_number, std::int32_t n, bool at_group_start);
    bool DocumentWord(std::string_view word, bool has_number, std::int32_t n);
    void TextByte(char c);
    bool IsPageField() const;
    std::uint32_t CodePage();
    void FlushBytes();
    void AppendChar(char16_t c);
    std::vector<TextParagraph>& Target();
    void Add(std::u16string_view text, std::size_t picture);
    void AddPicture();
    void CloseParagraph(std::vector<TextParagraph>& paragraphs);
    void Paragraph();

    // Table rows (rich_text_tables.cpp).
    bool TableWord(std::string_view word, bool has_number, std::int32_t n);
    void EndRow();

    // Footnotes and endnotes (rich_text_notes.cpp).
    bool NoteWord(std::string_view word, bool has_number, std::int32_t n, bool at_group_start);
    void BeginFootnote(GroupState& s);
    void BecomeEndnote();
    void EndFootnote();
    void FootnoteMark();
    std::u16string NoteNumber(std::size_t number, bool endnote) const;
    // The endnotes after the body's paragraphs, parted from them by a separator.
    void AppendEndnotes();

    std::string_view bytes_;
    const TextDecoder& decode_;
    std::size_t at_ = 0;
    std::vector<GroupState> stack_;
    TextDocument document_;
    std::string pending_bytes_;
    std::int32_t pending_skip_ = 0;
    bool group_start_ = false;
    std::uint32_t code_page_ = 0;  // the document's; 0 the system's
    FontTable fonts_;
    ColorTable colors_;
    RowDefinition rows_;
    ListTables lists_;
    PictureBuilder picture_;
    std::size_t picture_bytes_ = 0;  // picture bytes kept so far
    bool list_text_seen_ = false;
    bool ignorable_ = false;  // a \* was just read
    bool title_page_ = false;  // page 1 has a header and footer of its own
    bool first_section_ended_ = false;  // the columns of later sections are not page 1's
    std::string field_instruction_;  // of the field being read
    std::vector<TextParagraph> parts_[kPageParts];
    std::vector<TableCell> cells_;
    std::vector<TextParagraph> cell_paragraphs_;

    // Footnotes and endnotes are numbered apart, each in its own format
    // (a list number format: 0 decimal, 2 lower-case roman...).
    struct NoteNumbering {
        std::size_t numbered = 0;  // notes given a number so far
        std::int32_t start = 1;
        std::int32_t format = 0;
    };
    NoteNumbering footnote_numbering_{0, 1, 0}, endnote_numbering_{0, 1, 2};
    bool all_notes_at_end_ = false;  // every footnote is shown at the document's end
    bool all_endnotes_ = false;      // every note is an endnote
    std::size_t note_number_ = 0;    // of the note being read; 0: it has its own mark
    bool endnote_ = false;           // the note being read is an endnote
    bool note_in_cell_ = false;      // its reference stands in a table cell
    // A \chftn of the text that awaits its note: where its digits stand, so
    // that an endnote can write its own number there.
    struct PendingMark {
        bool pending = false;
        std::vector<TextParagraph>* paragraphs = nullptr;
        std::size_t paragraph = 0, run = 0, offset = 0;
        std::u16string text;
    };
    PendingMark mark_;
    std::vector<TextFootnote> endnotes_;
};

}  // namespace tessik::rich_text
