// The record walk over an enhanced metafile's bytes, dispatching each record by
// its type to a handler found through the class's RecordMap chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "support/core/byte_reader.h"

namespace tessik {

// Told about the walk's progress; an answer of zero stops the walk.
class WalkProgressSink {
public:
    virtual ~WalkProgressSink() = default;
    virtual std::int32_t OnProgress(std::int32_t record_counter) = 0;
    virtual std::int32_t OnBegin(std::int32_t total_records) = 0;
    virtual std::int32_t OnFlush(std::int32_t record_counter, std::string_view record_log) = 0;
};

// The library's only sink: it always lets the walk go on.
class ContinuingProgressSink final : public WalkProgressSink {
public:
    std::int32_t OnProgress(std::int32_t) override { return 1; }
    std::int32_t OnBegin(std::int32_t) override { return 1; }
    std::int32_t OnFlush(std::int32_t, std::string_view) override { return 1; }
};

class EmfRecordWalker;
using RecordHandler = std::int32_t (EmfRecordWalker::*)();

struct RecordMapEntry {
    std::int32_t type;  // -1 ends a map
    RecordHandler handler;
};

// One per class: its own entries and its parent's map (null for the root).
struct RecordMap {
    const RecordMap* parent;
    const RecordMapEntry* entries;
};

// Results of Walk.
enum WalkResult : std::int32_t {
    kWalkComplete = 0,
    kWalkNoHeader = 3,
    kWalkStopped = 5,
};

class EmfRecordWalker {
public:
    explicit EmfRecordWalker(std::unique_ptr<WalkProgressSink> sink);
    virtual ~EmfRecordWalker();
    EmfRecordWalker(const EmfRecordWalker&) = delete;
    EmfRecordWalker& operator=(const EmfRecordWalker&) = delete;

    // Walks the records of one metafile in file order. The header can be read
    // when there are at least 88 bytes, the first record is a header of at least
    // 88 bytes and the signature stands in it; otherwise nothing is visited and
    // the result is kWalkNoHeader. A record whose size is below 8, not a multiple
    // of 4 or past the end of the data ends the walk (kWalkStopped), as does any
    // handler or sink that asks to stop. The walk ends after the end-of-file record.
    std::int32_t Walk(std::span<const std::uint8_t> metafile);

    virtual std::int32_t OnUnhandledRecord(std::int32_t type);
    virtual std::uint32_t CurrentRecordSize() const;
    virtual const RecordMap* GetRecordMap() const;
    virtual std::int32_t BeginWalk();
    virtual void EndWalk();
    virtual std::int32_t CountRecord();
    virtual std::int32_t CheckProgress();
    virtual std::int32_t OnHeader();

    std::int32_t record_counter() const { return record_counter_; }
    std::int32_t last_status() const { return last_status_; }
    std::uint32_t handle_count() const { return handle_count_; }
    void Abort() { aborted_ = true; }

protected:
    // The bytes of the record being handled, head included.
    std::span<const std::uint8_t> current_record() const { return record_; }
    std::int32_t current_type() const { return record_type_; }
    support::ByteReader RecordReader() const { return support::ByteReader(record_); }
    WalkProgressSink* sink() const { return sink_.get(); }

    static const RecordMap kRecordMap;

private:
    void BuildDispatchTable();
    std::int32_t Dispatch(std::int32_t type);

    std::unique_ptr<WalkProgressSink> sink_;
    std::span<const std::uint8_t> record_;
    std::int32_t record_type_ = 0;
    std::vector<const RecordMapEntry*> dispatch_table_;
    std::uint32_t handle_count_ = 0;
    bool aborted_ = false;
    std::int32_t record_counter_ = 0;
    std::int32_t progress_period_ = 0;  // no periodic progress in this library
    std::int32_t last_status_ = 0;
};

// True when `metafile` starts with a readable header record (see Walk).
bool HasReadableHeader(std::span<const std::uint8_t> metafile);

}  // namespace tessik
