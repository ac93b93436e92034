// The state of a rich-text group: where its text goes, its character and
// paragraph formats; and the control words that change them.
#pragma once

#include <cstdint>
#include <string_view>

#include "emf_xml/core/rich_text_parts.h"
#include "emf_xml/core/text_document.h"

namespace tessik::rich_text {

// The parts of a page beside its body that page 1 shows.
enum PagePart : std::uint8_t { kBody, kHeader, kFirstHeader, kFooter, kFirstFooter, kFootnote, kPageParts };

struct GroupState {
    Destination destination = Destination::kText;
    Destination before_upr = Destination::kText;  // where an \ud alternative's text goes
    TextStyle style;
    std::int32_t font = -1;
    std::int32_t font_half_points = 24;  // the size before superscript and subscript
    std::int32_t script = 0;             // 1 superscript, -1 subscript
    std::int32_t up = 0;                 // \up and \dn, half-points
    bool hidden = false;
    std::int32_t unicode_skip = 1;  // bytes standing for each \u character
    ParagraphFormat paragraph;
    TabKind next_tab = TabKind::kLeft;
    bool in_table = false;
    std::int32_t list = 0, list_level = 0;
    std::uint8_t part = 0;  // where text goes: a PagePart
    // The paragraph border the \brdr words apply to: 0-3 top, left, bottom,
    // right, 4 all four (\box), 5 one that is not drawn; -1 none (the words
    // then belong to a table's borders).
    std::int8_t border_side = -1;
};

// The font of a font-table entry, when the table has it.
void ApplyFont(GroupState& s, const FontTable& fonts, std::int32_t number);
// Character formats (\b, \fs, \super, \cf, \plain...); false for other words.
bool CharacterWord(GroupState& s, std::string_view word, bool has_number, std::int32_t n, const FontTable& fonts,
                   const ColorTable& colors);
// Paragraph formats (\pard, \qc, \li, \sb, \sl, \tx, \intbl, \ls, \rtlpar, borders...); false for other words.
bool ParagraphWord(GroupState& s, std::string_view word, bool has_number, std::int32_t n, const ColorTable& colors);
// Section formats that page 1 shows: its columns (\cols, \colsx, \colno, \colw, \colsr, \linebetcol).
bool SectionWord(ColumnFormat& columns, std::string_view word, bool has_number, std::int32_t n);

}  // namespace tessik::rich_text
