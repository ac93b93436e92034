// Right-to-left text in the order it is seen. A line is laid out in the order
// of its characters; before it is aligned, a line of a right-to-left
// paragraph, or one holding Hebrew or Arabic letters, is put into display
// order with a small form of the bidirectional algorithm: every character
// gets an embedding level (the paragraph's 0 or 1; right-to-left letters odd;
// Latin letters and numbers even, so that they keep reading left to right
// inside right-to-left text), neutral characters take the direction of the
// letters around them (or, between different ones, their run's: \rtlch, else
// the paragraph's), and the runs of each level are reversed from the highest
// level down. Letters are not shaped: Arabic shows its isolated forms.
#include <algorithm>

#include "emf_xml/core/text_layout.h"

namespace tessik {
namespace {

constexpr std::size_t kNoPicture = static_cast<std::size_t>(-1);

enum class Direction : std::uint8_t { kLeft, kRight, kNumber, kNeutral };

bool IsRightToLeftLetter(char16_t c) {
    if (c >= 0x0660 && c <= 0x0669) return false;  // Arabic-Indic digits
    if (c >= 0x06F0 && c <= 0x06F9) return false;
    // Hebrew, Arabic, Syriac, Thaana, N'Ko and their presentation forms.
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

Direction DirectionOf(char16_t c) {
    if ((c >= u'0' && c <= u'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9))
        return Direction::kNumber;
    if (IsRightToLeftLetter(c)) return Direction::kRight;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return Direction::kLeft;
    // Letters of other scripts read left to right; punctuation, symbols and spaces are neutral.
    const bool punctuation = c < 0x00C0 || c == 0x00D7 || c == 0x00F7 || (c >= 0x2000 && c <= 0x2BFF) ||
                             (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE4F) ||
                             (c >= 0xFF00 && c <= 0xFF0F) || c == kPictureMark;
    return punctuation ? Direction::kNeutral : Direction::kLeft;
}

char16_t Mirrored(char16_t c) {
    switch (c) {
        case u'(': return u')';
        case u')': return u'(';
        case u'[': return u']';
        case u']': return u'[';
        case u'{': return u'}';
        case u'}': return u'{';
        case u'<': return u'>';
        case u'>': return u'<';
        case 0x00AB: return 0x00BB;
        case 0x00BB: return 0x00AB;
        default: return c;
    }
}

// One character of the line, a picture, or the gap a tab left.
struct Unit {
    char16_t c = 0;
    std::size_t piece = 0;
    std::int32_t gap = 0;  // the width of a tab's gap (then c is 0)
    Direction direction = Direction::kNeutral;
    std::uint8_t level = 0;
};

}  // namespace

bool HasRightToLeftLetters(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), IsRightToLeftLetter);
}

void LineBreaker::ReorderForDisplay(bool right_to_left, LaidLine& line, std::int32_t& content_end) {
    bool needed = right_to_left;
    for (const LaidLine::Piece& piece : line.pieces)
        for (char16_t c : piece.text) needed = needed || IsRightToLeftLetter(c);
    if (!needed || line.pieces.empty()) return;

    std::vector<Unit> units;
    std::int32_t end = 0;
    for (std::size_t i = 0; i < line.pieces.size(); ++i) {
        const LaidLine::Piece& piece = line.pieces[i];
        if (piece.x > end) units.push_back({0, i, piece.x - end});
        end = piece.end;
        if (piece.picture != kNoPicture) {
            units.push_back({kPictureMark, i});
            continue;
        }
        for (char16_t c : piece.text) units.push_back({c, i, 0, DirectionOf(c)});
    }
    // Spaces at the line's end hang past it and are not drawn.
    while (!units.empty() && (units.back().c == u' ' || units.back().c == 0)) units.pop_back();
    if (units.empty()) return;

    const Direction paragraph = right_to_left ? Direction::kRight : Direction::kLeft;
    const std::uint8_t base = right_to_left ? 1 : 0;
    // Numbers after right-to-left letters (or at the start of a right-to-left
    // paragraph) count as right-to-left for the neutrals around them.
    Direction previous = paragraph;
    std::vector<Direction> strong(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Direction d = units[i].direction;
        if (d == Direction::kLeft || d == Direction::kRight) previous = d;
        strong[i] = d == Direction::kNumber ? (previous == Direction::kLeft ? Direction::kLeft : Direction::kRight) : d;
    }
    std::size_t i = 0;
    while (i < units.size()) {
        if (strong[i] != Direction::kNeutral) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < units.size() && strong[j] == Direction::kNeutral) ++j;
        const Direction before = i > 0 ? strong[i - 1] : paragraph;
        const Direction after = j < units.size() ? strong[j] : paragraph;
        for (std::size_t k = i; k < j; ++k) {
            const Direction own = Style(line.pieces[units[k].piece].style).right_to_left ? Direction::kRight : paragraph;
            strong[k] = before == after ? before : own;
        }
        i = j;
    }
    std::uint8_t highest = 0;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const bool number = units[k].direction == Direction::kNumber;
        const Direction d = strong[k];
        if (d == Direction::kRight && !number) units[k].level = 1;
        else if (number && (base == 1 || d == Direction::kRight)) units[k].level = 2;
        else units[k].level = base == 1 ? 2 : 0;
        highest = std::max(highest, units[k].level);
    }
    for (std::uint8_t level = highest; level >= 1; --level) {
        for (std::size_t k = 0; k < units.size();) {
            if (units[k].level < level) {
                ++k;
                continue;
            }
            std::size_t stop = k;
            while (stop < units.size() && units[stop].level >= level) ++stop;
            std::reverse(units.begin() + static_cast<std::ptrdiff_t>(k), units.begin() + static_cast<std::ptrdiff_t>(stop));
            k = stop;
        }
    }

    // The pieces again, left to right: characters of one piece that stay
    // together make one piece, measured anew.
    std::vector<LaidLine::Piece> pieces;
    std::int32_t x = 0;
    for (std::size_t k = 0; k < units.size();) {
        const Unit& unit = units[k];
        const LaidLine::Piece& from = line.pieces[unit.piece];
        if (unit.c == 0) {
            x += unit.gap;
            ++k;
            continue;
        }
        if (from.picture != kNoPicture) {
            LaidLine::Piece picture = from;
            const std::int32_t width = from.end - from.x;
            picture.x = x;
            picture.end = x + width;
            pieces.push_back(std::move(picture));
            x += width;
            ++k;
            continue;
        }
        std::u16string text;
        std::size_t stop = k;
        while (stop < units.size() && units[stop].piece == unit.piece && units[stop].c != 0) {
            text += units[stop].level % 2 ? Mirrored(units[stop].c) : units[stop].c;
            ++stop;
        }
        const std::int32_t width = measurer_.Width(Style(from.style), text);
        pieces.push_back({x, x + width, from.style, std::move(text)});
        x += width;
        k = stop;
    }
    line.pieces = std::move(pieces);
    content_end = x;
}

}  // namespace tessik
