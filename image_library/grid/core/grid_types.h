// Plain value types shared by the grid's portable core and its window: cell
// coordinates and ranges, rectangles, colours, cell state flags, text-drawing
// format flags and the 60-byte logical-font record.
//
// The numeric values of the flags and of the format bits are the platform's own
// (cell states travel in notification records, formats go straight to the
// platform's text drawing), so they are spelled out here for the core, which
// never sees the platform headers.
#pragma once

#include <cstdint>
#include <cstring>

namespace zandor::grid {

// 0x00BBGGRR, as the platform stores colours.
using Colour = std::uint32_t;
// "Use the default cell's colour."
inline constexpr Colour kDefaultColour = 0xFF000000u;
constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) { return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16); }

// Cell state flags (only the low byte is used).
enum CellState : std::uint32_t {
    kStateFocused = 0x01,
    kStateSelected = 0x02,
    kStateDropHighlighted = 0x04,
    kStateReadOnly = 0x08,
    kStateFixed = 0x10,
    kStateFixedRow = 0x20,
    kStateFixedColumn = 0x40,
    kStateModified = 0x80,
};
// The bits a cell gets in a fixed row, and in a fixed column.
inline constexpr std::uint32_t kFixedRowBits = kStateFixed | kStateFixedRow;
inline constexpr std::uint32_t kFixedColumnBits = kStateFixed | kStateFixedColumn;

// Text-drawing format flags, the platform's values.
namespace format {
inline constexpr std::uint32_t kLeft = 0x0000;
inline constexpr std::uint32_t kCentre = 0x0001;
inline constexpr std::uint32_t kRight = 0x0002;
inline constexpr std::uint32_t kVerticalCentre = 0x0004;
inline constexpr std::uint32_t kBottom = 0x0008;
inline constexpr std::uint32_t kWordBreak = 0x0010;
inline constexpr std::uint32_t kSingleLine = 0x0020;
inline constexpr std::uint32_t kExpandTabs = 0x0040;
inline constexpr std::uint32_t kNoClip = 0x0100;
inline constexpr std::uint32_t kCalculateRect = 0x0400;
inline constexpr std::uint32_t kNoPrefix = 0x0800;
inline constexpr std::uint32_t kEndEllipsis = 0x8000;
// A default cell's format: end ellipsis, no prefix processing, single line, vertically centred.
inline constexpr std::uint32_t kDefaultCellFormat = kEndEllipsis | kNoPrefix | kSingleLine | kVerticalCentre;
// "Use the default cell's format" in a cell's own format field.
inline constexpr std::uint32_t kUseDefault = 0xFFFFFFFFu;
}  // namespace format

// Which in-place editor a cell opens.
enum class EditKind : std::int32_t { kText = 0, kDecimal = 1, kInteger = 2, kDropDownList = 3, kNone = 4 };

struct CellId {
    std::int32_t row = -1;
    std::int32_t column = -1;
    bool IsValid() const { return row >= 0 && column >= 0; }
    friend bool operator==(const CellId&, const CellId&) = default;
};

// First row, first column, last row, last column (inclusive).
struct CellRange {
    std::int32_t min_row = -1;
    std::int32_t min_column = -1;
    std::int32_t max_row = -1;
    std::int32_t max_column = -1;
    bool IsValid() const {
        return min_row >= 0 && min_column >= 0 && max_row >= 0 && max_column >= 0 && min_row <= max_row &&
               min_column <= max_column;
    }
    bool Contains(CellId cell) const {
        return cell.row >= min_row && cell.row <= max_row && cell.column >= min_column && cell.column <= max_column;
    }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Left and top inside, right and bottom outside, as the platform's rectangles.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // One pixel more to the right and bottom: cell fills cover the grid line beside them.
    Rect Extended() const { return {left, top, right + 1, bottom + 1}; }
    Rect Deflated(std::int32_t by) const { return {left + by, top + by, right - by, bottom - by}; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool Intersects(const Rect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The platform's logical-font record, byte for byte (60 bytes): height, width,
// escapement and orientation in tenths of a degree, weight, then eight byte
// fields and a 32-byte face name.
struct LogicalFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strike_out = 0;
    std::uint8_t char_set = 0;
    std::uint8_t out_precision = 0;
    std::uint8_t clip_precision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitch_and_family = 0;
    char face_name[32] = {};

    void SetFaceName(const char* name) {
        std::memset(face_name, 0, sizeof face_name);
        std::strncpy(face_name, name, sizeof face_name - 1);
    }
    friend bool operator==(const LogicalFont& a, const LogicalFont& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};
static_assert(sizeof(LogicalFont) == 60, "the logical-font record is 60 bytes");

// The system colours the grid uses, by the platform's colour indices.
enum class SystemColour : int {
    kButtonFace = 15,
    kButtonShadow = 16,
    kButtonHighlight = 20,
    kDarkShadow = 21,
    kHighlight = 13,
    kHighlightText = 14,
    kWindow = 5,
    kWindowText = 8,
    kInfoBackground = 24,
};

}  // namespace zandor::grid
