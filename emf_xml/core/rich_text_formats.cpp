/*
 * Applies RTF control words to the formatting state of the current group: character style,
 * paragraph layout with its borders, tabs and list settings, and section columns. Each word
 * function returns true when it consumed the word and false otherwise, so the caller can offer the
 * word elsewhere. Numeric arguments are clamped to fixed ranges before they are stored. Border
 * words depend on state kept between calls: a side word sets border_side, and the following br
 * words apply to that side until pard or a cell or row border word clears it.
 */
#include "emf_xml/core/rich_text_formats.h"

#include <algorithm>

namespace tessik::rich_text {
namespace {

// Any length is clamped to within ±kLongestLength.
std::int32_t Length(std::int32_t twips) { return std::clamp(twips, -kLongestLength, kLongestLength); }

// Superscripts and subscripts are drawn at two thirds of the size, a third
// of it above or below the baseline.
void SizeScript(GroupState& s) {
    // A script shrinks the size to two thirds: a 24 half-point font gives 16. The result never
    // drops below 1, so a size of 1 stays 1.
    s.style.half_points = s.script != 0 ? std::max(1, s.font_half_points * 2 / 3) : s.font_half_points;
    // Superscript raises by a third (24 gives 8) and subscript lowers by a fifth (24 gives -4).
    // The up or dn offset is then added.
    s.style.raise = s.script > 0 ? s.font_half_points / 3 : s.script < 0 ? -s.font_half_points / 5 : 0;
    s.style.raise += s.up;
}

}  // namespace

void ApplyFont(GroupState& s, const FontTable& fonts, std::int32_t number) {
    const rich_text::FontEntry* font = fonts.Find(number);
    // A font number missing from the table leaves the state unchanged.
    if (!font) return;
    s.font = number;
    // An empty face keeps the previous face. The charset is cut to its low 8 bits.
    if (!font->face.empty()) s.style.face = font->face;
    s.style.charset = static_cast<std::uint8_t>(font->charset);
}

bool CharacterWord(GroupState& s, std::string_view word, bool has_number, std::int32_t n, const FontTable& fonts,
                   const ColorTable& colors) {
    // A bare word or a nonzero number turns a toggle on, so \b0 turns bold off.
    const bool on = !has_number || n != 0;
    if (word == "b") s.style.bold = on;
    else if (word == "i") s.style.italic = on;
    else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
             word == "ulth" || word == "ulwave" || word == "uldashd" || word == "uldashdd")
        s.style.underline = on;
    else if (word == "ulnone") s.style.underline = false;
    else if (word == "strike" || word == "striked") s.style.strike = on;
    else if (word == "v") s.hidden = on;
    else if (word == "fs" && has_number && n > 0 && n <= 3276) {
        // Only sizes from 1 to 3276 get here. Other fs words match no branch and return false.
        s.font_half_points = n;
        // The script size and raise are recomputed from the new base size.
        SizeScript(s);
    }
    else if (word == "super") { s.script = 1; SizeScript(s); }
    else if (word == "sub") { s.script = -1; SizeScript(s); }
    else if (word == "nosupersub") { s.script = 0; SizeScript(s); }
    else if (word == "up") { s.up = has_number ? std::clamp(n, 0, 3276) : 6; SizeScript(s); }
    else if (word == "dn") { s.up = -(has_number ? std::clamp(n, 0, 3276) : 6); SizeScript(s); }
    else if (word == "f" && has_number) ApplyFont(s, fonts, n);
    else if (word == "cf" && has_number) s.style.color = colors.Color(n, 0);
    else if ((word == "highlight" || word == "chcbpat" || word == "cb") && has_number)
        s.style.highlight = n > 0 ? colors.Color(n, kNoColor) : kNoColor;
    else if (word == "rtlch") s.style.right_to_left = true;
    else if (word == "ltrch") s.style.right_to_left = false;
    else if (word == "plain") {
        // font is set to -1 first, so it stays -1 if the default font is not in the table.
        s.style = TextStyle{};
        s.font_half_points = 24;
        s.script = s.up = 0;
        s.hidden = false;
        s.font = -1;
        SizeScript(s);
        ApplyFont(s, fonts, fonts.default_font);
    }
    else return false;
    return true;
}

namespace {

// The paragraph border words: the side they apply to, its line style,
// thickness, colour and distance from the text.
bool BorderWord(GroupState& s, std::string_view word, bool has_number, std::int32_t n, const ColorTable& colors) {
    // The index gives top, left, bottom and right in that order, with 4 for box.
    static constexpr std::string_view kSides[] = {"brdrt", "brdrl", "brdrb", "brdrr", "box"};
    for (std::int8_t side = 0; side < 5; ++side)
        if (word == kSides[side]) return s.border_side = side, true;
    // Side 5 makes the br words that follow count as consumed without changing any side.
    if (word == "brdrbtw" || word == "brdrbar") return s.border_side = 5, true;
    // The borders of cells and rows take the words that follow them.
    if (word.substr(0, 6) == "clbrdr" || word.substr(0, 6) == "trbrdr" || word == "trowd" || word == "cellx") {
        // These words reset the side and return false, so the word is left for the caller.
        s.border_side = -1;
        return false;
    }
    // Without a current side, or for words not starting with "br", nothing is consumed.
    if (s.border_side < 0 || word.substr(0, 2) != "br") return false;
    ParagraphBorders& borders = s.paragraph.borders;
    ParagraphBorder* sides[] = {&borders.top, &borders.left, &borders.bottom, &borders.right};
    const std::size_t first = s.border_side == 4 ? 0 : static_cast<std::size_t>(s.border_side);
    // box covers sides 0 to 3. Side 5 gives first 5 and end 0, an empty range. Any other side
    // covers only itself.
    const std::size_t end = s.border_side == 4 ? 4 : s.border_side == 5 ? 0 : first + 1;
    const auto apply = [&](auto change) {
        for (std::size_t side = first; side < end; ++side) change(*sides[side]);
    };
    // Width is clamped to 1–255 and space to 0–1440 before being applied to each side in range.
    if (word == "brdrw" && has_number) apply([&](ParagraphBorder& b) { b.width = std::clamp(n, 1, 255); });
    else if (word == "brdrcf" && has_number) apply([&](ParagraphBorder& b) { b.color = colors.Color(n, 0); });
    else if (word == "brsp" && has_number) apply([&](ParagraphBorder& b) { b.space = std::clamp(n, 0, 1440); });
    else if (word == "brdrnone" || word == "brdrnil" || word == "brdrtbl") apply([](ParagraphBorder& b) { b.drawn = false; });
    // A line style (single, thick, double, dotted...): drawn as a single line.
    else if (word.size() > 4 && word.substr(0, 4) == "brdr") apply([](ParagraphBorder& b) { b.drawn = true; });
    else return false;
    return true;
}

}  // namespace

bool ParagraphWord(GroupState& s, std::string_view word, bool has_number, std::int32_t n, const ColorTable& colors) {
    ParagraphFormat& p = s.paragraph;
    // Border words are tried first, so they never reach the paragraph words below.
    if (BorderWord(s, word, has_number, n, colors)) return true;
    if (word == "pard") {
        // pard also clears the list, the pending tab kind and the border side.
        p = ParagraphFormat{};
        // A list number's own group stays in the cell it numbers.
        if (s.destination != Destination::kListText) s.in_table = false;
        s.list = s.list_level = 0;
        s.next_tab = TabKind::kLeft;
        s.border_side = -1;
    }
    else if (word == "rtlpar") p.right_to_left = true;
    else if (word == "ltrpar") p.right_to_left = false;
    else if (word == "ql") p.alignment = Alignment::kLeft;
    else if (word == "qc") p.alignment = Alignment::kCenter;
    else if (word == "qr") p.alignment = Alignment::kRight;
    else if (word == "qj" || word == "qd") p.alignment = Alignment::kJustify;
    else if ((word == "li" || word == "lin") && has_number) p.left_indent = Length(n);
    else if ((word == "ri" || word == "rin") && has_number) p.right_indent = Length(n);
    else if (word == "fi" && has_number) p.first_indent = Length(n);
    else if (word == "sb" && has_number) p.space_before = std::max(0, Length(n));
    else if (word == "sa" && has_number) p.space_after = std::max(0, Length(n));
    else if (word == "sl" && has_number) p.line_spacing = Length(n);
    else if (word == "slmult") p.line_multiple = !has_number || n != 0;
    else if (word == "tqr") s.next_tab = TabKind::kRight;
    else if (word == "tqc") s.next_tab = TabKind::kCenter;
    else if (word == "tqdec") s.next_tab = TabKind::kDecimal;
    else if ((word == "tx" || word == "tb") && has_number) {
        // Past 64 stops, the word is still consumed but the stop is dropped.
        if (p.tabs.size() < 64) {
            const TabStop stop{Length(n), word == "tb" ? TabKind::kLeft : s.next_tab};
            // upper_bound keeps the stops sorted by position, and a stop at an existing position
            // goes after it.
            p.tabs.insert(std::upper_bound(p.tabs.begin(), p.tabs.end(), stop,
                                           [](const TabStop& a, const TabStop& b) { return a.position < b.position; }),
                          stop);
        }
        // A tab kind word applies only to the next tx, while tb always makes a left stop.
        s.next_tab = TabKind::kLeft;
    }
    else if (word == "intbl") s.in_table = true;
    else if (word == "itap" && has_number) s.in_table = n > 0;
    else if (word == "ls" && has_number) s.list = n;
    else if (word == "ilvl" && has_number) s.list_level = std::clamp(n, 0, 8);
    else return false;
    return true;
}

bool SectionWord(ColumnFormat& columns, std::string_view word, bool has_number, std::int32_t n) {
    // Word processors offer at most a few dozen columns; more are not kept.
    constexpr std::int32_t kMostColumns = 64;
    if (word == "sectd") {
        columns = ColumnFormat{};
    } else if (word == "cols" && has_number) {
        columns.count = std::clamp(n, 1, kMostColumns);
    } else if (word == "colsx" && has_number) {
        columns.space = std::clamp(n, 0, kLongestLength);
    } else if (word == "colno" && has_number) {
        // given grows to hold column n: colno 3 on an empty list gives three entries and current
        // 2. colno 100 leaves given alone and sets current to 63.
        if (n >= 1 && n <= kMostColumns && columns.given.size() < static_cast<std::size_t>(n)) columns.given.resize(n);
        columns.current = std::clamp(n, 1, kMostColumns) - 1;
    } else if (word == "colw" && has_number) {
        // colw and colsr are ignored when current names a column that given does not hold.
        if (columns.current < static_cast<std::int32_t>(columns.given.size()))
            columns.given[columns.current].width = std::clamp(n, 0, kLongestLength);
    } else if (word == "colsr" && has_number) {
        if (columns.current < static_cast<std::int32_t>(columns.given.size()))
            columns.given[columns.current].space_after = std::clamp(n, 0, kLongestLength);
    } else if (word == "linebetcol") {
        columns.line_between = !has_number || n != 0;
    } else {
        return false;
    }
    return true;
}

}  // namespace tessik::rich_text
