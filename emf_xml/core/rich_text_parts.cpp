/*
 * Builds the side tables of rich text as the reader passes them control words and text bytes:
 * fonts, colours, the row definition of the current table, list tables and picture data. Each
 * builder keeps partial state between calls. The font and colour tables gather an entry until its
 * ";" ends it. RowDefinition gathers cell definitions until Build merges them with the cells that
 * were read. ListTables records the group depth at which a list, level or override began, so that
 * EndGroup with the same depth can close it. PictureBuilder pairs hex digits into bytes until
 * Finish sizes the picture. Numbers are clamped as they come in, so later sums stay in range.
 */
#include "emf_xml/core/rich_text_parts.h"

#include <algorithm>

namespace tessik::rich_text {
namespace {

// One picture keeps at most this many bytes, and a document all its pictures
// together at most kLargestPictureBytes: a 32-bit process holds them beside
// the text.
constexpr std::size_t kLargestPicture = std::size_t{32} << 20;
// Finish tests each picture against this bound minus the running total. The total only grows by
// amounts that fit under the bound, so that subtraction cannot wrap.
constexpr std::size_t kLargestPictureBytes = std::size_t{96} << 20;

// Converts UTF-16 units to UTF-8 bytes. For example, the pair D83D DE00 combines to 0x1F600, which
// is written as the four bytes F0 9F 98 80.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate joins with the next unit only when that unit is a low surrogate. The
        // ++i consumes the low half so that it is not encoded a second time.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Negative results become 0 and large ones become kLongestLength, so the narrowing cast to 32 bits
// cannot overflow.
std::int32_t Clamp(std::int64_t value) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kLongestLength)); }

}  // namespace

const FontEntry* FontTable::Find(std::int32_t number) const {
    // -1 is the "no font" value of GroupState and of default_font, so it returns null without a
    // lookup.
    if (number < 0) return nullptr;
    const auto found = fonts_.find(number);
    return found == fonts_.end() ? nullptr : &found->second;
}

void FontTable::Word(std::string_view word, bool has_number, std::int32_t n, const TextDecoder& decode) {
    // \f starts a new entry, so the previous entry is filed first with the name it gathered. The
    // charset goes back to 1, the "none named" value, so an entry without \fcharset falls back to
    // the document's code page.
    if (word == "f" && has_number) {
        EndEntry(decode);
        number_ = n;
        charset_ = 1;
    } else if (word == "fcharset" && has_number) {
        charset_ = n;
    }
}

void FontTable::Text(char c) {
    // The ";" is stored even after the 128-character cap, so EndEntry can still see that the entry
    // was completed.
    if (c == ';') {
        // The entry is complete; a decoder is not needed to end it again.
        name_ += c;
    } else if (name_.size() < 128) {
        name_ += c;
    }
}

void FontTable::EndEntry(const TextDecoder& decode) {
    // Only the text before the first ";" is the name. Spaces on both sides are trimmed, so "{\f0
    // Arial ;}" gives "Arial".
    std::string name = name_;
    name_.clear();
    const std::size_t end = name.find(';');
    if (end != std::string::npos) name.resize(end);
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Text gathered before any \f number has no entry to go to and is dropped.
    if (number_ < 0) return;
    // Once the table is full, new numbers are dropped, but entries that already exist can still be
    // updated.
    if (fonts_.size() >= kLargestTable && !fonts_.count(number_)) return;
    FontEntry& entry = fonts_[number_];
    entry.charset = charset_;
    if (!name.empty()) {
        const std::uint32_t code_page = CodePageOfCharset(charset_);
        // The caller's decoder handles every code page other than 1252. Code page 1252, or a
        // missing decoder, uses the built-in 1252 table.
        entry.face = Utf8(decode && code_page != 1252 ? decode(name, code_page) : DecodeCodePage1252(name));
    }
    // The number is released only when the entry ended with ";" or carried a name. An EndEntry
    // with nothing gathered, such as one at the end of a nested group, leaves later text filed
    // under the same font number.
    if (end != std::string::npos || !name.empty()) number_ = -1;
}

void ColorTable::Word(std::string_view word, std::int32_t n) {
    // Components are clamped to 0-255. Any of the three words marks the entry as given.
    const std::uint32_t value = static_cast<std::uint32_t>(std::clamp(n, 0, 255));
    if (word == "red") pending_[0] = value, given_ = true;
    else if (word == "green") pending_[1] = value, given_ = true;
    else if (word == "blue") pending_[2] = value, given_ = true;
}

void ColorTable::Text(char c) {
    if (c != ';') return;
    if (colors_.size() < kLargestTable)
        colors_.push_back(given_ ? pending_[0] | pending_[1] << 8 | pending_[2] << 16 : kNoColor);
    // The pending components are reset after every ";", even when a full table drops the entry.
    Begin();
}

std::uint32_t ColorTable::Color(std::int32_t index, std::uint32_t fallback) const {
    // Both a missing index and an "auto" entry give the caller's fallback, so each caller chooses
    // its own default.
    if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return fallback;
    const std::uint32_t color = colors_[static_cast<std::size_t>(index)];
    return color == kNoColor ? fallback : color;
}

RowDefinition::Border* RowDefinition::Target() {
    // Targets 0-3 are the sides of the next cell. Targets 4-9 index the row's six borders; for
    // example, \trbrdrv sets 9, which maps to row_borders_[5].
    if (target_ >= 0 && target_ < 4) return &next_.borders[static_cast<std::size_t>(target_)];
    if (target_ >= 4 && target_ < 10) return &row_borders_[static_cast<std::size_t>(target_ - 4)];
    return nullptr;
}

bool RowDefinition::Word(std::string_view word, bool has_number, std::int32_t n, const ColorTable& colors) {
    static constexpr std::string_view kCellSides[] = {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"};
    static constexpr std::string_view kRowSides[] = {"trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv"};
    // The side words only choose a target. The \brdr words that follow write to it.
    for (std::int32_t i = 0; i < 4; ++i)
        if (word == kCellSides[i]) return target_ = i, true;
    for (std::int32_t i = 0; i < 6; ++i)
        if (word == kRowSides[i]) return target_ = 4 + i, true;
    if (word == "trowd") {
        *this = RowDefinition{};
    } else if (word == "trgaph" && has_number) {
        gap_ = std::clamp(n, 0, kLongestLength);
    } else if (word == "trleft" && has_number) {
        left_ = std::clamp(n, -kLongestLength, kLongestLength);
    } else if (word == "trrh" && has_number) {
        height_ = std::clamp(n, -kLongestLength, kLongestLength);
    } else if (word == "cellx" && has_number) {
        // \cellx closes the cell being defined. Its edge is stored with everything gathered since
        // the last \cellx, and a fresh definition begins. The target is cleared, so \brdr words
        // that come before the next side word change nothing.
        next_.right = std::clamp(n, -kLongestLength, kLongestLength);
        // Cells after the first 1024 are not stored.
        if (cells_.size() < 1024) cells_.push_back(next_);
        next_ = CellDefinition{};
        shading_percent_ = 0;
        target_ = -1;
    } else if (word == "clcbpat" && has_number) {
        next_.shading = colors.Color(n, kNoColor);
    } else if (word == "clshdng" && has_number) {
        shading_percent_ = std::clamp(n, 0, 10000);
        // A percentage shades the cell grey only when no \clcbpat colour came first. For example,
        // 2500 (25%) gives 255 - 63 = 192, which is 0xC0C0C0.
        if (next_.shading == kNoColor && shading_percent_ > 0) {
            const std::uint32_t grey = static_cast<std::uint32_t>(255 - 255 * shading_percent_ / 10000);
            next_.shading = grey | grey << 8 | grey << 16;
        }
    } else if (word == "clvertalt" || word == "clvertalc" || word == "clvertalb") {
        next_.vertical = word == "clvertalc" ? VerticalAlignment::kCenter
                         : word == "clvertalb" ? VerticalAlignment::kBottom : VerticalAlignment::kTop;
    } else if (word == "clshdrawnil") {
        next_.shading = kNoColor;
    } else if (word == "brdrw" && has_number) {
        // Widths are clamped to 1-255, and the side is marked given, so Build takes it over the
        // row's border.
        if (Border* border = Target()) border->border.width = std::clamp(n, 1, 255), border->given = true;
    } else if (word == "brdrcf" && has_number) {
        // An "auto" or missing colour index gives 0 here.
        if (Border* border = Target()) border->border.color = colors.Color(n, 0);
    } else if (word == "brdrnone" || word == "brdrnil" || word == "brdrtbl") {
        // These words mark the side as given with width 0. This hides a row border that would
        // otherwise apply to the side.
        if (Border* border = Target()) border->border.width = 0, border->given = true;
    } else if (word.size() > 4 && word.substr(0, 4) == "brdr") {
        // A line style (single, thick, double, dotted...): drawn as a single line.
        if (Border* border = Target()) {
            // A style word sets width 10 only when no width is set yet; a \brdrw that comes after
            // it replaces the 10.
            if (border->border.width == 0) border->border.width = 10;
            border->given = true;
        }
    } else {
        return false;
    }
    return true;
}

TableRow RowDefinition::Build(std::vector<TableCell> cells) const {
    // Merges the cells that were read with the cell definitions, making as many cells as the
    // longer of the two.
    TableRow row;
    row.left = left_;
    row.gap = gap_;
    row.height = height_;
    const std::size_t count = std::max(cells.size(), cells_.size());
    cells.resize(count);
    std::int32_t previous = left_;
    for (std::size_t i = 0; i < count; ++i) {
        TableCell& cell = cells[i];
        const bool defined = i < cells_.size();
        // Cells beyond the definition take the width of the one before.
        const std::int32_t width = i > 0 ? std::max<std::int32_t>(cells[i - 1].right - (i > 1 ? cells[i - 2].right : left_), 720) : 1440;
        // A defined edge is not allowed to the left of the edge before it, so widths do not go
        // negative.
        cell.right = defined ? std::max(cells_[i].right, previous) : std::min(previous + width, kLongestLength);
        previous = cell.right;
        const bool first = i == 0, last = i + 1 == count;
        const Border none;
        const std::array<Border, 4>& own = defined ? cells_[i].borders : std::array<Border, 4>{none, none, none, none};
        // When a cell does not give a side, the side falls back to the row's border. Top and
        // bottom take the row's top and bottom borders. Left takes the row's left border only in
        // the first cell; right takes the row's right border only in the last cell; other cells
        // take the inner vertical border.
        const Border* fallback[4] = {&row_borders_[0], first ? &row_borders_[1] : &row_borders_[5], &row_borders_[2],
                                     last ? &row_borders_[3] : &row_borders_[5]};
        CellBorder* sides[4] = {&cell.top, &cell.left, &cell.bottom, &cell.right_border};
        for (std::size_t side = 0; side < 4; ++side)
            *sides[side] = own[side].given ? own[side].border : fallback[side]->given ? fallback[side]->border : CellBorder{};
        cell.shading = defined ? cells_[i].shading : kNoColor;
        cell.vertical = defined ? cells_[i].vertical : VerticalAlignment::kTop;
    }
    row.cells = std::move(cells);
    return row;
}

bool ListTables::Word(Destination destination, std::string_view word, bool has_number, std::int32_t n,
                      bool at_group_start, std::size_t depth) {
    // Words inside a level's text are consumed and have no effect.
    if (destination == Destination::kLevelText) return true;
    if (destination == Destination::kListOverrideTable) {
        // An override is recorded only when \listoverride opens its group, so its depth is that of
        // the group EndGroup will close.
        if (word == "listoverride" && at_group_start) {
            override_depth_ = depth;
            override_list_ = override_index_ = 0;
        } else if (word == "listid" && has_number) {
            override_list_ = n;
        } else if (word == "ls" && has_number) {
            override_index_ = n;
        }
        return true;
    }
    if (word == "list" && at_group_start) {
        list_ = ListDefinition{};
        list_depth_ = depth;
    } else if (word == "listlevel" && at_group_start && list_depth_ != 0) {
        level_ = ListLevel{};
        level_depth_ = depth;
    } else if (word == "leveltext") {
        // A new \leveltext replaces any text of the level gathered so far.
        if (level_depth_ != 0) level_.text.clear();
        return false;
    } else if ((word == "levelnfc" || word == "levelnfcn") && has_number) {
        level_.number_format = n;
    } else if (word == "levelstartat" && has_number) {
        level_.start = std::clamp(n, 0, 1 << 20);
    } else if (word == "levelfollow" && has_number) {
        level_.follow = n;
    } else if (word == "f" && has_number && level_depth_ != 0) {
        level_.font = n;
    } else if (word == "listid" && has_number && list_depth_ != 0) {
        list_.id = n;
    }
    return true;
}

void ListTables::LevelTextUnit(char16_t unit) {
    // Level text is capped at 64 units, and units outside a level are dropped.
    if (level_depth_ != 0 && level_.text.size() < 64) level_.text += unit;
}

void ListTables::EndGroup(std::size_t depth) {
    // 0 means "none open". The reader's stack always holds its root, so a real group depth is
    // never 0. The level is checked before the list because the level is nested inside it.
    if (depth == level_depth_ && level_depth_ != 0) {
        // At most 9 levels are kept per list.
        if (list_.levels.size() < 9) list_.levels.push_back(level_);
        level_depth_ = 0;
    } else if (depth == list_depth_ && list_depth_ != 0) {
        numbering.AddList(std::move(list_));
        list_ = ListDefinition{};
        list_depth_ = 0;
    } else if (depth == override_depth_ && override_depth_ != 0) {
        // When the override group ends, its \ls number is mapped to its \listid.
        numbering.AddOverride(override_index_, override_list_);
        override_depth_ = 0;
    }
}

void PictureBuilder::Word(std::string_view word, bool has_number, std::int32_t n) {
    if (word == "pngblip") format_ = PictureFormat::kPng;
    else if (word == "jpegblip") format_ = PictureFormat::kJpeg;
    else if (word == "emfblip") format_ = PictureFormat::kEnhancedMetafile;
    else if (word == "wmetafile") format_ = PictureFormat::kWindowsMetafile, mapping_mode_ = has_number ? n : 1;
    else if (word == "dibitmap") format_ = PictureFormat::kDib;
    else if (word == "wbitmap") format_ = PictureFormat::kDdb;
    else if (word == "picw" && has_number) width_ = std::max(0, n);
    else if (word == "pich" && has_number) height_ = std::max(0, n);
    else if (word == "picwgoal" && has_number) goal_width_ = std::max(0, n);
    else if (word == "pichgoal" && has_number) goal_height_ = std::max(0, n);
    else if (word == "picscalex" && has_number) scale_x_ = std::clamp(n, 1, 10000);
    else if (word == "picscaley" && has_number) scale_y_ = std::clamp(n, 1, 10000);
    else if (word == "wbmbitspixel" && has_number) bits_per_pixel_ = n;
    else if (word == "wbmwidthbytes" && has_number) bytes_per_line_ = n;
}

void PictureBuilder::Text(char c) {
    // Only hex digits count, so the spaces and line breaks in the picture data are skipped.
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return;
    // The first digit of a pair is the high nibble; for example, "8" then "9" stores 0x89. A final
    // unpaired digit stays in nibble_ and is not stored.
    if (nibble_ < 0) {
        nibble_ = digit;
        return;
    }
    if (bytes_.size() < kLargestPicture) bytes_.push_back(static_cast<std::uint8_t>(nibble_ << 4 | digit));
    else too_large_ = true;
    nibble_ = -1;
}

void PictureBuilder::AddBinary(std::string_view bytes) {
    // The whole \bin block is refused if it would pass the limit. The min keeps the subtraction
    // from wrapping.
    if (bytes.size() > kLargestPicture - std::min(bytes_.size(), kLargestPicture)) {
        too_large_ = true;
        return;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

bool PictureBuilder::Finish(TextPicture& picture, std::size_t& document_bytes) {
    // \picw and \pich are pixels for bitmaps, hundredths of a millimetre for metafiles.
    const bool metafile = format_ == PictureFormat::kEnhancedMetafile || format_ == PictureFormat::kWindowsMetafile;
    // Metafile sizes are hundredths of a millimetre: 2540 becomes 1440 twips, one inch. Bitmap
    // sizes are pixels at 15 twips each.
    const auto ToTwips = [metafile](std::int64_t size) { return metafile ? size * 1440 / 2540 : size * 15; };
    // A goal size is already in twips and is preferred over the converted source size.
    const std::int64_t width = goal_width_ > 0 ? goal_width_ : ToTwips(width_);
    const std::int64_t height = goal_height_ > 0 ? goal_height_ : ToTwips(height_);
    // For example, a goal width of 1440 at \picscalex50 gives 720.
    picture.width = Clamp(width * scale_x_ / 100);
    picture.height = Clamp(height * scale_y_ / 100);
    // A picture with no width or height is not added.
    if (picture.width <= 0 || picture.height <= 0) return false;
    picture.source_width = width_;
    picture.source_height = height_;
    picture.bits_per_pixel = bits_per_pixel_;
    picture.bytes_per_line = bytes_per_line_;
    picture.mapping_mode = mapping_mode_;
    // If a picture is over its own limit, has no known format, or would pass the document's total,
    // its bytes and format are not kept, but its box is.
    if (!too_large_ && format_ != PictureFormat::kNone && bytes_.size() <= kLargestPictureBytes - document_bytes) {
        document_bytes += bytes_.size();
        picture.format = format_;
        picture.bytes = std::move(bytes_);
    }
    // The bytes are cleared whether or not they were kept.
    bytes_.clear();
    return true;
}

}  // namespace tessik::rich_text
