#include "emf_xml/core/emf_xml_writer.h"

#include <array>

#include "emf_xml/core/comment_records.h"
#include "emf_xml/core/emf_format.h"
#include "emf_xml/core/record_names.h"

namespace tessik {
namespace {

// The records with a translation of their own; the comment-only records are added from their table.
constexpr RecordMapEntry kTranslatedEntries[] = {
    {emf::kPolyBezier, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyline)},
    {emf::kPolygon, static_cast<RecordHandler>(&EmfXmlWriter::OnPolygon)},
    {emf::kPolyline, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyline)},
    {emf::kPolyBezierTo, static_cast<RecordHandler>(&EmfXmlWriter::OnPolylineTo)},
    {emf::kPolylineTo, static_cast<RecordHandler>(&EmfXmlWriter::OnPolylineTo)},
    {emf::kPolyPolyline, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyPolyline)},
    {emf::kPolyPolygon, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyPolyline)},
    {emf::kEof, static_cast<RecordHandler>(&EmfXmlWriter::OnEof)},
    {emf::kSetTextAlign, static_cast<RecordHandler>(&EmfXmlWriter::OnSetTextAlign)},
    {emf::kSetTextColor, static_cast<RecordHandler>(&EmfXmlWriter::OnSetTextColor)},
    {emf::kMoveToEx, static_cast<RecordHandler>(&EmfXmlWriter::OnMoveTo)},
    {emf::kSetWorldTransform, static_cast<RecordHandler>(&EmfXmlWriter::OnSetWorldTransform)},
    {emf::kModifyWorldTransform, static_cast<RecordHandler>(&EmfXmlWriter::OnModifyWorldTransform)},
    {emf::kSelectObject, static_cast<RecordHandler>(&EmfXmlWriter::OnSelectObject)},
    {emf::kCreatePen, static_cast<RecordHandler>(&EmfXmlWriter::OnCreatePen)},
    {emf::kCreateBrushIndirect, static_cast<RecordHandler>(&EmfXmlWriter::OnCreateBrush)},
    {emf::kDeleteObject, static_cast<RecordHandler>(&EmfXmlWriter::OnDeleteObject)},
    {emf::kAngleArc, static_cast<RecordHandler>(&EmfXmlWriter::OnAngleArc)},
    {emf::kArc, static_cast<RecordHandler>(&EmfXmlWriter::OnArc)},
    {emf::kChord, static_cast<RecordHandler>(&EmfXmlWriter::OnArc)},
    {emf::kPie, static_cast<RecordHandler>(&EmfXmlWriter::OnArc)},
    {emf::kLineTo, static_cast<RecordHandler>(&EmfXmlWriter::OnLineTo)},
    {emf::kArcTo, static_cast<RecordHandler>(&EmfXmlWriter::OnArc)},
    {emf::kPolyDraw, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyDraw)},
    {emf::kBitBlt, static_cast<RecordHandler>(&EmfXmlWriter::OnBitBlt)},
    {emf::kExtCreateFontIndirectW, static_cast<RecordHandler>(&EmfXmlWriter::OnCreateFont)},
    {emf::kExtTextOutA, static_cast<RecordHandler>(&EmfXmlWriter::OnExtTextOut)},
    {emf::kExtTextOutW, static_cast<RecordHandler>(&EmfXmlWriter::OnExtTextOut)},
    {emf::kPolyBezier16, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyline16)},
    {emf::kPolygon16, static_cast<RecordHandler>(&EmfXmlWriter::OnPolygon16)},
    {emf::kPolyline16, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyline16)},
    {emf::kPolyBezierTo16, static_cast<RecordHandler>(&EmfXmlWriter::OnPolylineTo16)},
    {emf::kPolylineTo16, static_cast<RecordHandler>(&EmfXmlWriter::OnPolylineTo16)},
    {emf::kPolyPolyline16, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyPolyline16)},
    {emf::kPolyPolygon16, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyPolyline16)},
    {emf::kPolyDraw16, static_cast<RecordHandler>(&EmfXmlWriter::OnPolyDraw16)},
    {emf::kExtCreatePen, static_cast<RecordHandler>(&EmfXmlWriter::OnExtCreatePen)},
    {emf::kDrawEscape, static_cast<RecordHandler>(&EmfXmlWriter::OnEscape)},
    {emf::kExtEscape, static_cast<RecordHandler>(&EmfXmlWriter::OnEscape)},
    {emf::kSmallTextOut, static_cast<RecordHandler>(&EmfXmlWriter::OnSmallTextOut)},
    {emf::kNamedEscape, static_cast<RecordHandler>(&EmfXmlWriter::OnEscape)},
};

constexpr auto kWriterEntries = [] {
    std::array<RecordMapEntry, std::size(kTranslatedEntries) + std::size(kCommentRecords) + 1> entries{};
    std::size_t next = 0;
    for (const RecordMapEntry& entry : kTranslatedEntries) entries[next++] = entry;
    for (const CommentRecord& record : kCommentRecords)
        entries[next++] = {record.type, static_cast<RecordHandler>(&EmfXmlWriter::OnCommentOnly)};
    entries[next] = {-1, nullptr};
    return entries;
}();

}  // namespace

const RecordMap EmfXmlWriter::kRecordMap = {&EmfRecordWalker::kRecordMap, kWriterEntries.data()};

EmfXmlWriter::EmfXmlWriter(std::string source_name)
    : EmfRecordWalker(std::make_unique<ContinuingProgressSink>()), source_name_(std::move(source_name)) {
    block_.reserve(4096);
}

EmfXmlWriter::~EmfXmlWriter() = default;

const RecordMap* EmfXmlWriter::GetRecordMap() const { return &kRecordMap; }

std::int32_t EmfXmlWriter::FlushStep() {
    if (record_counter() % flush_period_ != 0) return 0;
    if (sink() && sink()->OnFlush(record_counter(), record_log_) == 0) return 1;
    record_log_.clear();
    return 0;
}

std::int32_t EmfXmlWriter::EmitXml(std::string_view text) {
    if (FlushStep() != 0) return 1;
    // Text and its empty line go in as one piece; running out of memory stops the walk.
    if (!output_.Append(text, "\n")) {
        out_of_memory_ = true;
        return 1;
    }
    return 0;
}

std::int32_t EmfXmlWriter::EmitOrLog(bool record_complete) {
    if (!xml_enabled_) return 0;
    // A record whose counts or offsets reach outside it gets no XML.
    if (!record_complete) return OnUnhandledRecord(current_type());
    return EmitXml(block_);
}

void EmfXmlWriter::AppendLogLine(std::string_view note) {
    record_log_ += 'R';
    AppendPaddedInt(record_log_, record_counter(), 4);
    record_log_ += ": [";
    AppendPaddedInt(record_log_, current_type(), 3);
    record_log_ += "] ";
    record_log_ += RecordTypeName(current_type());
    record_log_ += "\t(s=";
    AppendInt(record_log_, static_cast<std::int32_t>(CurrentRecordSize()));
    record_log_ += ')';
    if (!note.empty()) {
        record_log_ += "\t{";
        record_log_ += note;
        record_log_ += '}';
    }
    record_log_ += '\n';
}

std::int32_t EmfXmlWriter::OnUnhandledRecord(std::int32_t) {
    if (!xml_enabled_) return 0;
    AppendLogLine({});
    return FlushStep();
}

std::int32_t EmfXmlWriter::LogRecord(std::string_view note) {
    if (!xml_enabled_) return 0;
    AppendLogLine(note);
    return FlushStep();
}

std::int32_t EmfXmlWriter::BeginWalk() {
    out_of_memory_ = false;
    return EmfRecordWalker::BeginWalk();
}

void EmfXmlWriter::EndWalk() {
    if (!xml_enabled_ || record_log_.empty()) return;
    // A log file that cannot be written is passed over.
    if (log_file_) log_file_(record_log_);
    if (sink()) sink()->OnFlush(record_counter(), record_log_);
    record_log_.clear();
}

std::int32_t EmfXmlWriter::OnHeader() {
    // Only the first record starts the document: a second declaration and
    // document element would leave the text unreadable as XML.
    if (record_counter() != 1) return OnUnhandledRecord(current_type());
    if (sink()) {
        support::ByteReader reader = RecordReader();
        reader.seek(emf::header::kRecordCount);
        if (sink()->OnBegin(reader.i32()) == 0) return 1;
    }
    support::ByteReader reader = RecordReader();
    reader.seek(emf::header::kBounds);
    const std::int32_t left = reader.i32(), top = reader.i32(), right = reader.i32(), bottom = reader.i32();
    block_.assign("<?xml version=\"1.0\" standalone=\"yes\" ?>\n<document>\n<bounds left=\"");
    AppendInt(block_, left);
    block_ += "\" top=\"";
    AppendInt(block_, top);
    block_ += "\" right=\"";
    AppendInt(block_, right);
    block_ += "\" bottom=\"";
    AppendInt(block_, bottom);
    block_ += "\" />\n<!-- HEADER -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnEof() {
    block_.assign("</document>\n<!-- EOF -->\n");
    return EmitOrLog(true);
}

}  // namespace tessik
