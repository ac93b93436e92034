// Records that create, select and delete drawing objects.
#include "emf_xml/core/emf_format.h"
#include "emf_xml/core/emf_xml_writer.h"
#include "emf_xml/core/stock_objects.h"
#include "emf_xml/core/xml_fragments.h"

namespace tessik {
namespace {

using support::ByteReader;

// Only the low four bits pick the name, so any higher flag bits are dropped: a style of 0x10001
// names PS_DASH.
std::string_view PenStyleName(std::uint32_t style) {
    static constexpr std::string_view kNames[16] = {
        "PS_SOLID", "PS_DASH", "PS_DOT", "PS_DASHDOT", "PS_DASHDOTDOT", "PS_NULL", "PS_INSIDEFRAME",
        "PS_USERSTYLE", "PS_ALTERNATE"};
    return kNames[style & 0xF];
}

std::string_view BrushStyleName(std::uint32_t style) {
    static constexpr std::string_view kNames[] = {
        "BS_SOLID", "BS_NULL", "BS_HATCHED", "BS_PATTERN", "BS_INDEXED", "BS_DIBPATTERN", "BS_DIBPATTERNPT",
        "BS_PATTERN8X8", "BS_DIBPATTERN8X8", "BS_MONOPATTERN"};
    return style < std::size(kNames) ? kNames[style] : "BS_??";
}

// The attributes a createfont and a selectfont element share, from " face" on.
struct FontAttributes {
    // These are written as given, and weight also decides the derived bold flag.
    std::int32_t height, width, weight;
    // Each byte is written as its number. The exception is italic, underline and strike_out, which
    // are reduced to 0 or 1.
    std::uint8_t italic, underline, strike_out, charset, out_precision, pitch_and_family;
};

// The face must already be escaped for use in an attribute. The caller has opened the element and
// closed any earlier attribute's quote, and this writes the remaining attributes in a fixed order
// and closes the element. Bold is derived from weight: 700 or more writes 1, so a weight of 400
// writes 0.
void AppendFontAttributes(std::string& out, std::string_view escaped_face, const FontAttributes& font) {
    const struct {
        const char* name;
        std::int32_t value;
    } values[] = {
        {"\" bold=\"", font.weight >= 700 ? 1 : 0}, {"\" italic=\"", font.italic ? 1 : 0},
        {"\" underlined=\"", font.underline ? 1 : 0}, {"\" strikeout=\"", font.strike_out ? 1 : 0},
        {"\" charset=\"", font.charset}, {"\" family=\"", font.pitch_and_family},
        {"\" precision=\"", font.out_precision}, {"\" weight=\"", font.weight},
        {"\" height=\"", font.height}, {"\" width=\"", font.width},
    };
    out += " face=\"";
    out += escaped_face;
    // Each name starts by closing the previous attribute's quote. That is why only the face opens
    // without one and the final quote is added after the loop.
    for (const auto& value : values) {
        out += value.name;
        AppendInt(out, value.value);
    }
    out += "\" />\n";
}

// UTF-16 units up to the first NUL (or all of them).
std::span<const std::uint8_t> UntilNul(std::span<const std::uint8_t> utf16le) {
    // Only even offsets are tested, so a zero byte pair that straddles two units does not end the
    // text. For bytes 41 00 00 00 42 00 the result is the first two bytes.
    for (std::size_t i = 0; i + 1 < utf16le.size(); i += 2)
        if (utf16le[i] == 0 && utf16le[i + 1] == 0) return utf16le.first(i);
    // If there is no NUL, the whole span is returned, including an odd trailing byte.
    return utf16le;
}

void AppendStockObject(std::string& out, std::int32_t handle) {
    // The top bit that marks a stock handle is masked off before the lookup. The original signed
    // handle is kept for the fallback output.
    const StockObject stock = FindStockObject(static_cast<std::uint32_t>(handle) & 0x7FFFFFFF);
    switch (stock.kind) {
        case StockObjectKind::kPen:
            out += "<selectpen style=\"";
            out += PenStyleName(stock.style);
            // Stock pens are written with width 0 and the colour from their table entry.
            out += "\" width=\"0\"";
            AppendColorAttributes(out, ColorOf(stock.colorref));
            out += " />\n";
            break;
        case StockObjectKind::kBrush:
            out += "<selectbrush style=\"";
            out += BrushStyleName(stock.style);
            out += "\" />\n";
            break;
        case StockObjectKind::kFont: {
            const StockFont& f = stock.font;
            out += "<selectfont";
            // Stock fonts carry no italic, underline or strike-out, so those three are passed as
            // zero.
            AppendFontAttributes(out, f.face, {f.height, f.width, f.weight, 0, 0, 0, f.charset, f.out_precision,
                                               f.pitch_and_family});
            break;
        }
        // Because no line end is written here, the SELECTOBJECT comment that the caller appends
        // lands on the same line.
        case StockObjectKind::kPalette:
            out += "OBJ_PAL";  // a bare object-type name, without a line end
            break;
        case StockObjectKind::kNone:
            // A handle not found in the table prints the signed value, so 0x80000005 appears as
            // -2147483643.
            out += "<selectobj index=\"";
            AppendInt(out, handle);
            out += "\" />\n";
            break;
    }
}

}  // namespace

std::int32_t EmfXmlWriter::OnSelectObject() {
    ByteReader reader = RecordReader();
    reader.seek(emf::kFirstField);
    const std::int32_t handle = reader.i32();
    // The block is cleared first because AppendStockObject appends rather than assigns.
    block_.clear();
    // Non-negative handles are written by index as plain selectobj elements.
    if (handle >= 0) {
        block_ += "<selectobj index=\"";
        AppendInt(block_, handle);
        block_ += "\" />\n";
    } else {
        AppendStockObject(block_, handle);  // the top bit marks a stock object
    }
    block_ += "<!-- SELECTOBJECT -->\n";
    // The element is built even when the handle read failed. reader.ok() tells EmitOrLog whether
    // every read stayed inside the record.
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnCreatePen() {
    ByteReader reader = RecordReader();
    // Index, style and width are read back to back. The colour is reached by a separate seek.
    reader.seek(emf::create_pen::kIndex);
    const std::int32_t index = reader.i32();
    const std::uint32_t style = reader.u32();
    const std::int32_t width = reader.i32();
    reader.seek(emf::create_pen::kColor);
    const Color color = ColorOf(reader.u32());
    block_.assign("<createpen index=\"");
    AppendInt(block_, index);
    block_ += "\" style=\"";
    block_ += PenStyleName(style);
    block_ += "\" width=\"";
    AppendInt(block_, width);
    block_ += '"';
    AppendColorAttributes(block_, color);
    block_ += " />\n<!-- CREATEPEN -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnExtCreatePen() {
    ByteReader reader = RecordReader();
    reader.seek(emf::ext_create_pen::kIndex);
    const std::int32_t index = reader.i32();
    reader.seek(emf::ext_create_pen::kStyle);
    const std::uint32_t style = reader.u32();
    const std::int32_t width = reader.i32();
    reader.seek(emf::ext_create_pen::kColor);
    const Color color = ColorOf(reader.u32());
    block_.assign("<createpenex index=\"");
    AppendInt(block_, index);
    block_ += "\" style=\"";
    block_ += PenStyleName(style);
    block_ += "\" width=\"";
    // Width is kept only for geometric pens. With the kGeometric bit clear, a width of 5 is
    // written as 0.
    AppendInt(block_, (style & emf::ext_create_pen::kGeometric) ? width : 0);
    block_ += '"';
    AppendColorAttributes(block_, color);
    block_ += " />\n<!-- EXTCREATEPEN -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnCreateBrush() {
    ByteReader reader = RecordReader();
    reader.seek(emf::kFirstField);
    const std::int32_t index = reader.i32();
    // Only the index is written; the brush's style and colour are not read.
    block_.assign("<createbrush index=\"");
    AppendInt(block_, index);
    block_ += "\" />\n<!-- CREATEBRUSHINDIRECT -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnDeleteObject() {
    ByteReader reader = RecordReader();
    reader.seek(emf::kFirstField);
    const std::int32_t index = reader.i32();
    block_.assign("<deleteobj index=\"");
    AppendInt(block_, index);
    block_ += "\" />\n<!-- DELETEOBJECT -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnCreateFont() {
    ByteReader reader = RecordReader();
    reader.seek(emf::font::kIndex);
    const std::int32_t index = reader.i32();
    FontAttributes font{};
    font.height = reader.i32();
    font.width = reader.i32();
    reader.seek(emf::font::kWeight);
    font.weight = reader.i32();
    font.italic = reader.u8();
    font.underline = reader.u8();
    font.strike_out = reader.u8();
    font.charset = reader.u8();
    font.out_precision = reader.u8();
    reader.seek(emf::font::kPitchAndFamily);
    font.pitch_and_family = reader.u8();
    // The face is a fixed count of two-byte units, read in full even when a NUL ends the name
    // earlier.
    auto face = reader.array(emf::font::kFaceNameUnits, 2);
    // Any failed read ends the handler here, before the block is built.
    if (!reader.ok()) return EmitOrLog(false);
    // A record that carries only the logical font has no full name.
    std::span<const std::uint8_t> full_name;
    // Checking the remaining bytes first means a short record gives an empty name rather than a
    // failed read.
    if (reader.remaining() >= emf::font::kFullNameUnits * 2) full_name = reader.array(emf::font::kFullNameUnits, 2);

    std::string text;
    block_.assign("<createfont index=\"");
    AppendInt(block_, index);
    block_ += "\" name=\"";
    // An empty full name is written as name="".
    AppendWideText(UntilNul(full_name), text);
    AppendEscaped(block_, text);
    block_ += '"';
    // The face conversion appends to the same buffer, so it is emptied first.
    text.clear();
    AppendWideText(UntilNul(face), text);
    std::string escaped_face;
    // The face is escaped into its own string because AppendFontAttributes expects it already
    // escaped.
    AppendEscaped(escaped_face, text);
    AppendFontAttributes(block_, escaped_face, font);
    block_ += "<!-- EXTCREATEFONTINDIRECTW -->\n";
    // Passing true is correct here because every read that could fail was checked above.
    return EmitOrLog(true);
}

}  // namespace tessik
