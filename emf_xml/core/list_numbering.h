// List numbers of rich text: the levels of the list table, the overrides that
// paragraphs name (`\ls`), and the number or bullet text each list paragraph
// shows when the document does not write it out itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessik {

struct ListLevel {
    std::int32_t number_format = 0;  // 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower letter, 23 bullet, 255 none
    std::int32_t start = 1;
    std::int32_t follow = 0;  // 0 a tab, 1 a space, 2 nothing
    std::int32_t font = -1;   // the font of the number text, when the level names one
    // The level text: its first unit is its length, units 0 to 8 stand for
    // the number of that level.
    std::u16string text;
};

struct ListDefinition {
    std::int32_t id = 0;
    std::vector<ListLevel> levels;
};

class ListNumbering {
public:
    // Definitions and overrides as the tables give them; each table keeps at
    // most kLargestTable entries.
    void AddList(ListDefinition list);
    void AddOverride(std::int32_t override_index, std::int32_t list_id);
    // The text of the next paragraph of list override `override_index` at
    // `level` ("3.\t", "\u2022\t"), counting it; empty when the list is unknown.
    // `font` receives the level's font (or -1).
    std::u16string NextNumber(std::int32_t override_index, std::int32_t level, std::int32_t& font);

private:
    struct Counters {
        std::array<std::int32_t, 9> values{};
        std::array<bool, 9> started{};
    };
    std::unordered_map<std::int32_t, ListDefinition> lists_;
    std::unordered_map<std::int32_t, std::int32_t> overrides_;
    std::unordered_map<std::int32_t, Counters> counters_;
};

// A number in a list format (decimal, roman, letters).
std::u16string FormatListNumber(std::int32_t value, std::int32_t number_format);

}  // namespace tessik
