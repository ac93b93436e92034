// Records of drawing state: transforms, the end of file, escapes, and the many
// records that are named by a comment only.
#include "emf_xml/core/emf_format.h"
#include "emf_xml/core/emf_xml_writer.h"

namespace tessik {
namespace {

// Comment lines of the records that write nothing else. Several records share
// a comment, and a few comments are spelled as callers have always matched them.
std::string_view CommentOnlyText(std::int32_t type) {
    switch (type) {
        case 9: return "<!-- SETWINDOWEXTEX -->\n";
        case 10: return "<!-- SETWINDOWORGEX -->\n";
        case 11: return "<!-- SETVIEWPORTEXTEX -->\n";
        case 12: return "<!-- SETVIEWPORTORGEX -->\n";
        case 13: return "<!-- SETBRUSHORGEX -->\n";
        case 15: return "<!-- SETPIXELV -->\n";
        case 16: return "<!-- SETMAPPERFLAGS -->\n";
        case 17: return "<!-- SETMAPMODE -->\n";
        case 18: return "<!-- SETBKMODE -->\n";
        case 19: return "<!-- SETPOLYFILLMODE -->\n";
        case 20: return "<!-- SETROP2 -->\n";
        case 21: return "<!-- SETSTRETCHBLTMODE -->\n";
        case 25: return "<!-- SETBKCOLOR -->\n";
        case 26: return "<!-- OFFSETCLIPRGN -->\n";
        case 29: return "<!-- EXCLUDECLIPRECT -->\n";
        case 30: return "<!-- NTERSECTCLIPRECT -->\n";
        case 31: return "<!-- SCALEVIEWPORTEXTEX -->\n";
        case 32: return "<!-- SCALEWINDOWEXTEX -->\n";
        case 34: return "<!-- RESTOREDC -->\n";
        case 42: return "<!-- ELLIPSE -->\n";
        case 43: return "<!-- RECTANGLE -->\n";
        case 44: return "<!-- ROUNDRECT -->\n";
        case 48: return "<!-- SELECTPALETTE -->\n";
        case 49: return "<!-- CREATEPALETTE -->\n";
        case 50: return "<!-- SETPALETTEENTRIES -->\n";
        case 51: return "<!-- RESIZEPALETTE -->\n";
        case 53: return "<!-- EXTFLOODFILL -->\n";
        case 57: return "<!-- SETARCDIRECTION -->\n";
        case 58: return "<!-- SETMITERLIMIT -->\n";
        case 62: case 63: case 64: return "<!-- FILLPATH -->\n";
        case 67: return "<!-- SELECTCLIPPATH -->\n";
        case 70: return "<!-- GDICOMMENT -->\n";
        case 71: return "<!-- FILLRGN -->\n";
        case 72: return "<!-- FRAMERGN -->\n";
        case 73: case 74: return "<!-- PAINTRGN -->\n";
        case 75: return "<!-- EXTSELECTCLIPRGN -->\n";
        case 77: return "<!-- STRETCHBLT -->\n";
        case 78: return "<!-- MASKBLT -->\n";
        case 79: return "<!-- PLGBLT -->\n";
        case 80: return "<!-- SETDIBITSTODEVICE -->\n";
        case 81: return "<!-- STRETCHDIBITS -->\n";
        case 93: return "<!-- CREATEMONOBRUSH -->\n";
        case 94: return "<!-- CREATEDIBPATTERNBRUSHP -->\n";
        case 96: case 97: return "<!-- POLYTEXTOUTA -->\n";
        case 98: return "<!-- SETICMMODE -->\n";
        case 99: return "<!-- CREATECOLORSPACE -->\n";
        case 100: case 101: return "<!-- SETCOLORSPACE -->\n";
        case 102: return "<!-- GLSRECORD -->\n";
        case 103: return "<!-- GLSBOUNDEDRECORD -->\n";
        case 104: return "<!-- PIXELFORMAT -->\n";
        case 111: return "<!-- COLORCORRECTPALETTE -->\n";
        case 112: case 113: return "<!-- SETICMPROFILEA -->\n";
        case 114: return "<!-- ALPHABLEND -->\n";
        case 115: return "<!-- ALPHADIBBLEND -->\n";
        case 116: return "<!-- TRANSPARENTBLT -->\n";
        case 118: return "<!-- GRADIENTFILL -->\n";
        case 122: return "<!-- CREATECOLORSPACEW -->\n";
        default: return {};
    }
}

std::string_view WorldTransformModeName(std::int32_t mode) {
    switch (mode) {
        case 1: return "MWT_IDENTITY";
        case 2: return "MWT_LEFTMULTIPLY";
        case 3: return "MWT_RIGHTMULTIPLY";
        default: return "MWT_??";
    }
}

// The six members of an XFORM as attributes, in the order the element lists them.
bool AppendTransform(std::string& out, support::ByteReader reader) {
    reader.seek(emf::xform::kM11);
    const float m11 = reader.f32(), m12 = reader.f32(), m21 = reader.f32(), m22 = reader.f32();
    const float dx = reader.f32(), dy = reader.f32();
    const struct {
        const char* name;
        float value;
    } members[] = {{" eDx=\"", dx}, {"\" eDy=\"", dy}, {"\" eM11=\"", m11},
                   {"\" eM12=\"", m12}, {"\" eM21=\"", m21}, {"\" eM22=\"", m22}};
    for (const auto& member : members) {
        out += member.name;
        AppendFixed6(out, member.value);
    }
    out += "\" />\n";
    return reader.ok();
}

}  // namespace

std::int32_t EmfXmlWriter::OnCommentOnly() {
    block_.assign(CommentOnlyText(current_type()));
    return EmitOrLog(true);
}

std::int32_t EmfXmlWriter::OnEscape() {
    return LogRecord(current_type() == emf::kNamedEscape ? "<!-- NAMEDESCAPE -->\n" : "<!-- DRAWESCAPE -->\n");
}

std::int32_t EmfXmlWriter::OnSetWorldTransform() {
    block_.assign("<xform");
    const bool complete = AppendTransform(block_, RecordReader());
    block_ += "<!-- SETWORLDTRANSFORM -->\n";
    return EmitOrLog(complete);
}

std::int32_t EmfXmlWriter::OnModifyWorldTransform() {
    support::ByteReader reader = RecordReader();
    reader.seek(emf::xform::kModifyMode);
    const std::int32_t mode = reader.i32();
    block_.assign("<xform mode=\"");
    block_ += WorldTransformModeName(mode);
    block_ += '"';
    const bool complete = AppendTransform(block_, RecordReader()) && reader.ok();
    block_ += "<!-- MODIFYWORLDTRANSFORM -->\n";
    return EmitOrLog(complete);
}

}  // namespace tessik
