/*
 * Works out the number or bullet text that each list paragraph shows. AddList and AddOverride fill
 * two tables: lists keyed by id, and overrides mapping an override index to a list id. NextNumber
 * goes from the override to its list and moves that override's counter for the level forward. It
 * resets the deeper levels, then expands the level text, putting formatted counter values where
 * the placeholders are. FormatListNumber renders one value in the level's number format. Counters
 * are kept per override index, so two overrides naming the same list count separately.
 */
#include "emf_xml/core/list_numbering.h"

#include <algorithm>

#include "emf_xml/core/text_document.h"

namespace tessik {
namespace {

// Greedy subtraction from the largest digit down. For example, 1994 takes m, then cm, xc and iv,
// giving "mcmxciv"; `upper` shifts each ASCII letter to its capital.
std::u16string Roman(std::int32_t value, bool upper) {
    static const struct {
        std::int32_t value;
        const char* digits;
    } kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                   {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::u16string text;
    // Zero and negative values give "i", and anything above 3999 gives "mmmcmxcix".
    value = std::clamp(value, 1, 3999);
    for (const auto& digit : kDigits) {
        while (value >= digit.value) {
            for (const char* c = digit.digits; *c; ++c) text += static_cast<char16_t>(upper ? *c - 'a' + 'A' : *c);
            value -= digit.value;
        }
    }
    return text;
}

std::u16string Letters(std::int32_t value, bool upper) {
    // a..z, then aa..zz, as word processors count on.
    if (value < 1) value = 1;
    // The count of repeats is how many times the alphabet has wrapped, capped at 64. For example,
    // 27 gives repeat 2 and letter index 0, so "aa"; 52 gives "zz"; 53 gives "aaa".
    const std::int32_t repeat = std::min((value - 1) / 26 + 1, 64);
    return std::u16string(static_cast<std::size_t>(repeat), static_cast<char16_t>((upper ? u'A' : u'a') + (value - 1) % 26));
}

}  // namespace

std::u16string FormatListNumber(std::int32_t value, std::int32_t number_format) {
    switch (number_format) {
        case 1: return Roman(value, true);
        case 2: return Roman(value, false);
        case 3: return Letters(value, true);
        case 4: return Letters(value, false);
        // Bullet and no-number levels format to nothing, so a bullet glyph can only come from the
        // literal units of the level text.
        case 23: case 255: return {};
        default: {
            // Every other format, including 0, is decimal. Format 22 pads 0 to 9 to two digits, so
            // 7 gives "07"; a negative value keeps its minus sign and is not padded.
            std::string digits = std::to_string(value);
            if (number_format == 22 && value >= 0 && value < 10) digits.insert(digits.begin(), '0');
            return std::u16string(digits.begin(), digits.end());
        }
    }
}

void ListNumbering::AddList(ListDefinition list) {
    // Lists with no levels are dropped, since NextNumber indexes levels. A repeated id replaces
    // the earlier definition. A full table ignores every further call, replacements included.
    if (lists_.size() >= kLargestTable || list.levels.empty()) return;
    const std::int32_t id = list.id;
    lists_[id] = std::move(list);
}

void ListNumbering::AddOverride(std::int32_t override_index, std::int32_t list_id) {
    // A repeated override index points at the later list id, unless the table is already full.
    if (overrides_.size() >= kLargestTable) return;
    overrides_[override_index] = list_id;
}

std::u16string ListNumbering::NextNumber(std::int32_t override_index, std::int32_t level, std::int32_t& font) {
    font = -1;
    const auto override_found = overrides_.find(override_index);
    if (override_found == overrides_.end()) return {};
    const auto list_found = lists_.find(override_found->second);
    if (list_found == lists_.end()) return {};
    const std::vector<ListLevel>& levels = list_found->second.levels;
    // Clamps the level to the levels the list has, and at most nine to match the Counters arrays.
    // In a three-level list, level 12 counts as level 2 and a negative level counts as level 0.
    level = std::clamp(level, 0, static_cast<std::int32_t>(std::min<std::size_t>(levels.size(), 9)) - 1);
    Counters& counters = counters_[override_index];
    const std::size_t at = static_cast<std::size_t>(level);
    // The first paragraph at a level shows the level's start; each later one adds one, so start 5
    // gives 5, 6, 7.
    counters.values[at] = counters.started[at] ? counters.values[at] + 1 : levels[at].start;
    counters.started[at] = true;
    // A deeper level starts again under each new number of this one.
    for (std::size_t deeper = at + 1; deeper < counters.started.size(); ++deeper) counters.started[deeper] = false;

    const ListLevel& shown = levels[at];
    font = shown.font;
    std::u16string text;
    // The length is the first unit, capped by the units that really follow. For example, text {2,
    // 0, '.'} at level 0 with counter 3 yields "3.".
    const std::size_t length = shown.text.empty() ? 0 : std::min<std::size_t>(shown.text[0], shown.text.size() - 1);
    for (std::size_t i = 1; i <= length; ++i) {
        const char16_t unit = shown.text[i];
        // Units 0 to 8 are placeholders. Only this level and shallower ones are shown; a
        // placeholder naming a deeper level adds nothing. A shallower level not started yet shows
        // its start value.
        if (unit < 9) {
            const std::size_t named = unit;
            if (named <= at && named < levels.size())
                text += FormatListNumber(counters.started[named] ? counters.values[named] : levels[named].start,
                                         levels[named].number_format);
        } else {
            text += unit;
        }
    }
    // Follow values other than 0 and 1 add nothing after the number.
    if (shown.follow == 0) text += u'\t';
    else if (shown.follow == 1) text += u' ';
    return text;
}

}  // namespace tessik
