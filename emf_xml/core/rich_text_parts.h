// The tables and objects of rich text that the reader gathers beside the
// text: fonts, colours, the definition of the current table row, list tables
// and pictures. Each table is bounded (kLargestTable entries) and looked up
// by index or hash.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "emf_xml/core/list_numbering.h"
#include "emf_xml/core/text_document.h"

namespace tessik::rich_text {

// Lengths beyond 22 inches are cut to it, so that sums of them stay small.
inline constexpr std::int32_t kLongestLength = 31680;

// Where the text of a group goes.
enum class Destination : std::uint8_t {
    kText, kSkip, kFontTable, kColorTable, kUpr, kPicture, kListTable, kListOverrideTable, kLevelText, kListText,
    kFieldInstruction,
};

struct FontEntry {
    std::string face;          // UTF-8
    std::int32_t charset = 1;  // 1: none named, the document's code page applies
};

class FontTable {
public:
    const FontEntry* Find(std::int32_t number) const;
    void Word(std::string_view word, bool has_number, std::int32_t n, const TextDecoder& decode);
    void Text(char c);
    // Ends the entry being read (at its ";" or at the end of its group).
    void EndEntry(const TextDecoder& decode);
    std::int32_t default_font = -1;

private:
    std::unordered_map<std::int32_t, FontEntry> fonts_;
    std::int32_t number_ = -1;
    std::int32_t charset_ = 1;
    std::string name_;
};

class ColorTable {
public:
    void Begin() { pending_ = {}; given_ = false; }
    void Word(std::string_view word, std::int32_t n);
    void Text(char c);
    // The colour of an index; `fallback` for index 0 when it is "auto", and
    // for indexes the table lacks.
    std::uint32_t Color(std::int32_t index, std::uint32_t fallback) const;

private:
    std::vector<std::uint32_t> colors_;
    std::array<std::uint32_t, 3> pending_{};
    bool given_ = false;
};

// \trowd and what follows it up to the cells: the row's geometry, each
// cell's right edge, borders and shading.
class RowDefinition {
public:
    bool Word(std::string_view word, bool has_number, std::int32_t n, const ColorTable& colors);
    TableRow Build(std::vector<TableCell> cells) const;

private:
    struct Border {
        CellBorder border;
        bool given = false;
    };
    struct CellDefinition {
        std::int32_t right = 0;
        std::array<Border, 4> borders{};  // top, left, bottom, right
        std::uint32_t shading = kNoColor;
        VerticalAlignment vertical = VerticalAlignment::kTop;
    };
    Border* Target();
    std::int32_t left_ = 0, gap_ = 0, height_ = 0;
    std::array<Border, 6> row_borders_{};  // top, left, bottom, right, inner horizontal, inner vertical
    std::vector<CellDefinition> cells_;
    CellDefinition next_;
    std::int32_t shading_percent_ = 0;
    // The border the \brdr words apply to: 0-3 the next cell's, 4-9 the row's, -1 none.
    std::int32_t target_ = -1;
};

class ListTables {
public:
    // Control words inside the list tables; true when taken.
    bool Word(Destination destination, std::string_view word, bool has_number, std::int32_t n, bool at_group_start,
              std::size_t depth);
    void LevelTextUnit(char16_t unit);
    void EndGroup(std::size_t depth);
    ListNumbering numbering;

private:
    ListDefinition list_;
    ListLevel level_;
    std::size_t list_depth_ = 0, level_depth_ = 0, override_depth_ = 0;
    std::int32_t override_list_ = 0, override_index_ = 0;
};

class PictureBuilder {
public:
    void Word(std::string_view word, bool has_number, std::int32_t n);
    void Text(char c);
    void AddBinary(std::string_view bytes);
    // The picture with its drawn size; false when it has no size. Pictures
    // whose bytes would take the document's picture bytes beyond a bound
    // keep their box but no bytes.
    bool Finish(TextPicture& picture, std::size_t& document_bytes);

private:
    PictureFormat format_ = PictureFormat::kNone;
    std::vector<std::uint8_t> bytes_;
    bool too_large_ = false;
    std::int32_t nibble_ = -1;
    std::int32_t width_ = 0, height_ = 0, goal_width_ = 0, goal_height_ = 0;
    std::int32_t scale_x_ = 100, scale_y_ = 100;
    std::int32_t bits_per_pixel_ = 0, bytes_per_line_ = 0, mapping_mode_ = 0;
};

}  // namespace tessik::rich_text
