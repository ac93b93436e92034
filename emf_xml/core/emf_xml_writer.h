// The walker that writes one XML block per record into a memory buffer, and a
// record log of the records it has no XML for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "emf_xml/core/emf_record_walker.h"
#include "emf_xml/core/xml_output_buffer.h"
#include "emf_xml/core/xml_text.h"

namespace tessik {

class EmfXmlWriter : public EmfRecordWalker {
public:
    // Receives the record log at the end of a walk; false when it could not be written.
    using RecordLogFile = std::function<bool(std::string_view log)>;

    explicit EmfXmlWriter(std::string source_name);
    ~EmfXmlWriter() override;

    // Where the record log goes at the end of a walk (by default nowhere).
    void SetRecordLogFile(RecordLogFile file) { log_file_ = std::move(file); }
    // How 16-bit text becomes 8-bit text (by default code page 1252).
    void SetTextEncoder(WideTextEncoder encoder) { encode_wide_ = encoder; }

    std::string_view Text() const { return output_.Text(); }
    const std::string& RecordLog() const { return record_log_; }
    const std::string& source_name() const { return source_name_; }
    // Hands the document over (with one terminating zero byte), or nullptr when nothing was written.
    char* DetachOutput() { return output_.Detach(); }
    void ReserveOutput(std::size_t bytes) { output_.Reserve(bytes); }
    void LimitOutput(std::size_t bytes) { output_.SetLimit(bytes); }
    // True when the last walk stopped because the document could not grow, not
    // at a damaged record or at a sink's request.
    bool out_of_memory() const { return out_of_memory_; }

    std::int32_t OnUnhandledRecord(std::int32_t type) override;
    std::int32_t BeginWalk() override;
    void EndWalk() override;
    std::int32_t OnHeader() override;
    const RecordMap* GetRecordMap() const override;

    // Handlers, one per group of record types that share a translation.
    std::int32_t OnEof();
    std::int32_t OnCommentOnly();
    std::int32_t OnEscape();
    std::int32_t OnSetWorldTransform();
    std::int32_t OnModifyWorldTransform();

    std::int32_t OnPolyline();
    std::int32_t OnPolygon();
    std::int32_t OnPolylineTo();
    std::int32_t OnPolyPolyline();
    std::int32_t OnPolyline16();
    std::int32_t OnPolygon16();
    std::int32_t OnPolylineTo16();
    std::int32_t OnPolyPolyline16();
    std::int32_t OnPolyDraw();
    std::int32_t OnPolyDraw16();
    std::int32_t OnMoveTo();
    std::int32_t OnLineTo();
    std::int32_t OnAngleArc();
    std::int32_t OnArc();
    std::int32_t OnBitBlt();

    std::int32_t OnSelectObject();
    std::int32_t OnCreatePen();
    std::int32_t OnExtCreatePen();
    std::int32_t OnCreateBrush();
    std::int32_t OnDeleteObject();
    std::int32_t OnCreateFont();

    std::int32_t OnSetTextAlign();
    std::int32_t OnSetTextColor();
    std::int32_t OnExtTextOut();
    std::int32_t OnSmallTextOut();

protected:
    // Appends one record's block (and the empty line after it); 1 when the sink stops the walk.
    std::int32_t EmitXml(std::string_view text);
    // The record log line of the current record with a note, and no XML.
    std::int32_t LogRecord(std::string_view note);
    // Emits block_ when the record held every byte it needs, else logs the record as unhandled.
    std::int32_t EmitOrLog(bool record_complete);
    // The flush step every 100 records; 1 when the sink stops the walk.
    std::int32_t FlushStep();
    void AppendLogLine(std::string_view note);
    void AppendWideText(std::span<const std::uint8_t> utf16le, std::string& out) const { encode_wide_(utf16le, out); }

    std::string block_;  // the current record's text, reused from record to record

private:
    static const RecordMap kRecordMap;

    bool xml_enabled_ = true;
    std::string record_log_;
    std::int32_t flush_period_ = 100;
    XmlOutputBuffer output_;
    std::string source_name_;
    RecordLogFile log_file_;
    WideTextEncoder encode_wide_ = EncodeCodePage1252;
    bool out_of_memory_ = false;
};

}  // namespace tessik
