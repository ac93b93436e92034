// Records that draw text or set how it is drawn.
#include "emf_xml/core/emf_format.h"
#include "emf_xml/core/emf_xml_writer.h"
#include "emf_xml/core/xml_fragments.h"

namespace tessik {
namespace {

using support::ByteReader;

// The subtraction is done in unsigned arithmetic so that overflow wraps instead of being
// undefined. For example, INT32_MAX minus -1 gives INT32_MIN.
std::int32_t WrappingSubtract(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Set flags are named in the table's order and joined by '|', and bits not in the table are
// ignored. For example, 0x0006 gives ETO_OPAQUE|ETO_CLIPPED, and 0 gives an empty attribute.
void AppendTextOptions(std::string& out, std::uint32_t options) {
    static constexpr struct {
        std::uint32_t flag;
        std::string_view name;
    } kFlags[] = {{0x0002, "ETO_OPAQUE"},        {0x0004, "ETO_CLIPPED"}, {0x0010, "ETO_GLYPH_INDEX"},
                  {0x0800, "ETO_NUMERICSLATIN"}, {0x0400, "ETO_NUMERICSLOCAL"}, {0x2000, "ETO_PDY"},
                  {0x0080, "ETO_RTLREADING"}};
    bool first = true;
    for (const auto& flag : kFlags) {
        if (!(options & flag.flag)) continue;
        if (!first) out += '|';
        out += flag.name;
        first = false;
    }
}

struct TextOpening {
    std::string_view value;
    const std::string_view* value2;  // absent for small text
    float x_scale, y_scale;
    std::uint32_t options;
    std::int32_t width, height;
};

// The text element is left open; callers add the reference point and the rectangle, then close it.
void AppendTextOpening(std::string& out, const TextOpening& text) {
    out += "<text value=\"";
    AppendEscaped(out, text.value);
    // value2 is written whenever the pointer is non-null, even if it views an empty string.
    if (text.value2) {
        out += "\" value2=\"";
        AppendEscaped(out, *text.value2);
    }
    out += "\" xscale=\"";
    AppendFixed6(out, text.x_scale);
    out += "\" yscale=\"";
    AppendFixed6(out, text.y_scale);
    out += "\" option=\"";
    AppendTextOptions(out, text.options);
    out += "\" width=\"";
    AppendInt(out, text.width);
    out += "\" height=\"";
    AppendInt(out, text.height);
    out += "\" >\n";
}

}  // namespace

std::int32_t EmfXmlWriter::OnSetTextAlign() {
    static constexpr std::string_view kHorizontal[4] = {"LEFT", "RIGHT", "", "CENTER"};
    static constexpr std::string_view kVertical[4] = {"TOP", "BOTTOM", "", "BASELINE"};
    ByteReader reader = RecordReader();
    reader.seek(emf::kFirstField);
    const std::uint32_t mode = reader.u32();
    block_.assign("<textalign hori=\"");
    // Bits 1–2 select the horizontal name and bits 3–4 the vertical one. Mode 6 gives CENTER and
    // TOP; mode 24 gives LEFT and BASELINE.
    block_ += kHorizontal[(mode >> 1) & 3];
    block_ += "\" vert=\"";
    block_ += kVertical[(mode >> 3) & 3];
    block_ += "\" />\n<!-- SETTEXTALIGN -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnSetTextColor() {
    ByteReader reader = RecordReader();
    reader.seek(emf::kFirstField);
    const Color color = ColorOf(reader.u32());
    // Only the red, green and blue parts of the colour are written.
    block_.assign("<textcolor>\n\t<red>");
    AppendInt(block_, color.red);
    block_ += "</red>\n\t<green>";
    AppendInt(block_, color.green);
    block_ += "</green>\n\t<blue>";
    AppendInt(block_, color.blue);
    block_ += "</blue>\n</textcolor>\n<!-- SETTEXTCOLOR -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnExtTextOut() {
    // ExtTextOutW records use two-byte units; every other type uses one byte per character.
    const bool wide = current_type() == emf::kExtTextOutW;
    ByteReader reader = RecordReader();
    reader.seek(emf::ext_text::kBounds);
    const std::int32_t left = reader.i32(), top = reader.i32(), right = reader.i32(), bottom = reader.i32();
    reader.seek(emf::ext_text::kXScale);
    const float x_scale = reader.f32(), y_scale = reader.f32();
    const std::int32_t reference_x = reader.i32(), reference_y = reader.i32();
    const std::uint32_t char_count = reader.u32();
    const std::uint32_t string_offset = reader.u32();
    const std::uint32_t options = reader.u32();
    reader.seek(emf::ext_text::kSpacingOffset);
    const std::uint32_t spacing_offset = reader.u32();
    // The fixed fields are checked before either offset is used.
    if (!reader.ok()) return EmitOrLog(false);

    // The characters and the spacing values must lie inside the record.
    std::span<const std::uint8_t> characters;
    if (char_count > 0) {
        // A fresh reader is used so that string_offset counts from the start of the record.
        ByteReader at_string = RecordReader();
        at_string.seek(string_offset);
        characters = at_string.array(char_count, wide ? 2 : 1);
        if (!at_string.ok()) return EmitOrLog(false);
    }
    std::uint32_t spacing_total = 0;
    // An offset of 0 means there is no spacing array. Otherwise char_count 32-bit values must fit
    // inside the record.
    if (spacing_offset != 0) {
        ByteReader at_spacing = RecordReader();
        at_spacing.seek(spacing_offset);
        auto spacing = at_spacing.array(char_count, 4);
        if (!at_spacing.ok()) return EmitOrLog(false);
        // The sum is unsigned, so it wraps on overflow.
        for (std::size_t i = 0; i < char_count; ++i) spacing_total += ByteReader::load_le<std::uint32_t>(spacing.data() + 4 * i);
    }

    std::string value, all_but_last;
    const std::size_t unit = wide ? 2 : 1;
    // The last code unit (one byte, or one UTF-16 unit) is dropped. Empty text gives an empty
    // span.
    const auto leading = characters.first(characters.empty() ? 0 : characters.size() - unit);
    if (wide) {
        AppendWideText(characters, value);
        // Converted on its own: in a multi-byte code page it need not be a prefix of value.
        AppendWideText(leading, all_but_last);
    } else {
        value.assign(reinterpret_cast<const char*>(characters.data()), characters.size());
        all_but_last.assign(reinterpret_cast<const char*>(leading.data()), leading.size());
    }
    std::string_view value2 = all_but_last;
    std::int32_t width = WrappingSubtract(right, left);
    // With spacing values, their sum replaces the bounds width, and value2 keeps the text minus
    // its last character. For example, advances of 10, 12 and 9 give a width of 31. Without them,
    // width is right minus left and value2 is emptied, but it is still written as value2=""
    // because its pointer is non-null.
    if (spacing_total != 0)
        width = static_cast<std::int32_t>(spacing_total);
    else
        value2 = {};
    block_.clear();
    AppendTextOpening(block_, {value, &value2, x_scale, y_scale, options, width, WrappingSubtract(bottom, top)});
    AppendPoint(block_, reference_x, reference_y);
    AppendRect(block_, left, top, right, bottom);
    block_ += "</text>\n";
    block_ += wide ? "<!-- TextOutW -->\n" : "<!-- TextOutA -->\n";
    // Passing true is correct here because every read that depends on the record's size was
    // checked.
    return EmitOrLog(true);
}

std::int32_t EmfXmlWriter::OnSmallTextOut() {
    ByteReader reader = RecordReader();
    reader.seek(emf::small_text::kX);
    const std::int32_t x = reader.i32(), y = reader.i32();
    const std::uint32_t char_count = reader.u32();
    const std::uint32_t options = reader.u32();
    reader.seek(emf::small_text::kXScale);
    const float x_scale = reader.f32(), y_scale = reader.f32();
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    // With kNoRect set, no rectangle is read and the characters follow the scales directly. The
    // width, height and rectangle then all come out as zero.
    if (!(options & emf::small_text::kNoRect)) {
        left = reader.i32();
        top = reader.i32();
        right = reader.i32();
        bottom = reader.i32();
    }
    // With kSmallChars set, each character is one byte copied as is; otherwise two-byte units are
    // converted.
    const bool narrow = options & emf::small_text::kSmallChars;
    auto characters = reader.array(char_count, narrow ? 1 : 2);
    if (!reader.ok()) return EmitOrLog(false);

    std::string value;
    if (narrow)
        value.assign(reinterpret_cast<const char*>(characters.data()), characters.size());
    else
        AppendWideText(characters, value);
    block_.clear();
    // The null value2 leaves the value2 attribute out.
    AppendTextOpening(block_, {value, nullptr, x_scale, y_scale, options, WrappingSubtract(right, left),
                               WrappingSubtract(bottom, top)});
    AppendPoint(block_, x, y);
    AppendRect(block_, left, top, right, bottom);
    block_ += "</text>\n<!-- SMALLTEXTOUT -->\n";
    return EmitOrLog(true);
}

}  // namespace tessik
