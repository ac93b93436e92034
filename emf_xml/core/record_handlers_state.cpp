// Records of drawing state: transforms, the end of file, escapes, and the many
// records that are named by a comment only.
#include "emf_xml/core/comment_records.h"
#include "emf_xml/core/emf_format.h"
#include "emf_xml/core/emf_xml_writer.h"

namespace tessik {
namespace {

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
    // The reader is taken by value, so seeking here leaves the caller's reader where it was.
    reader.seek(emf::xform::kM11);
    const float m11 = reader.f32(), m12 = reader.f32(), m21 = reader.f32(), m22 = reader.f32();
    const float dx = reader.f32(), dy = reader.f32();
    // The members are read in XFORM order but written with eDx and eDy first.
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
    // Returns true only if all six floats lay inside the record.
    return reader.ok();
}

}  // namespace

std::int32_t EmfXmlWriter::OnCommentOnly() {
    // Nothing is read from the record; the block is just the comment for the record type.
    block_.assign(CommentOfRecord(current_type()));
    return EmitOrLog(true);
}

std::int32_t EmfXmlWriter::OnEscape() {
    // Escapes bypass block_ and go straight to LogRecord. Only kNamedEscape is told apart; every
    // other type is logged as DRAWESCAPE.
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
    // AppendTransform gets a fresh reader and seeks on its own, so the mode read and the matrix
    // read must both stay in bounds.
    const bool complete = AppendTransform(block_, RecordReader()) && reader.ok();
    block_ += "<!-- MODIFYWORLDTRANSFORM -->\n";
    return EmitOrLog(complete);
}

}  // namespace tessik
