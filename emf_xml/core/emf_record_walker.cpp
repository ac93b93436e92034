#include "emf_xml/core/emf_record_walker.h"

#include "emf_xml/core/emf_format.h"

namespace tessik {
namespace {

const RecordMapEntry kWalkerEntries[] = {
    {emf::kHeader, &EmfRecordWalker::OnHeader},
    {-1, nullptr},
};

}  // namespace

const RecordMap EmfRecordWalker::kRecordMap = {nullptr, kWalkerEntries};

bool HasReadableHeader(std::span<const std::uint8_t> metafile) {
    using support::ByteReader;
    const std::uint8_t* data = metafile.data();
    const std::size_t size = metafile.size();
    if (size < emf::header::kMinimumSize) return false;
    return ByteReader::peek_le<std::int32_t>(data, size, emf::kRecordType) == emf::kHeader &&
           ByteReader::peek_le<std::uint32_t>(data, size, emf::kRecordSize) >= emf::header::kMinimumSize &&
           ByteReader::peek_le<std::uint32_t>(data, size, emf::header::kSignature) == emf::header::kSignatureValue;
}

EmfRecordWalker::EmfRecordWalker(std::unique_ptr<WalkProgressSink> sink) : sink_(std::move(sink)) {}
EmfRecordWalker::~EmfRecordWalker() = default;

const RecordMap* EmfRecordWalker::GetRecordMap() const { return &kRecordMap; }

std::uint32_t EmfRecordWalker::CurrentRecordSize() const {
    if (record_.size() < emf::kRecordHeadSize) return 0;
    return support::ByteReader::load_le<std::uint32_t>(record_.data() + emf::kRecordSize);
}

// Nothing is replayed: this library draws on no device.
std::int32_t EmfRecordWalker::OnUnhandledRecord(std::int32_t) { return 0; }

void EmfRecordWalker::BuildDispatchTable() {
    std::int32_t largest = 0;
    for (const RecordMap* map = GetRecordMap(); map; map = map->parent)
        for (const RecordMapEntry* entry = map->entries; entry->type != -1; ++entry)
            if (entry->type > largest) largest = entry->type;
    dispatch_table_.assign(static_cast<std::size_t>(largest) + 1, nullptr);
    // The most derived class is visited first, so its entries win over its parent's.
    for (const RecordMap* map = GetRecordMap(); map; map = map->parent)
        for (const RecordMapEntry* entry = map->entries; entry->type != -1; ++entry)
            if (entry->type >= 0 && !dispatch_table_[entry->type]) dispatch_table_[entry->type] = entry;
}

std::int32_t EmfRecordWalker::BeginWalk() {
    if (dispatch_table_.empty()) BuildDispatchTable();
    handle_count_ = 0;
    aborted_ = false;
    record_counter_ = 0;
    record_ = {};
    record_type_ = 0;
    return 0;
}

void EmfRecordWalker::EndWalk() {
    if (!aborted_ && sink_) sink_->OnProgress(record_counter_);
}

std::int32_t EmfRecordWalker::CountRecord() {
    if (aborted_) return 1;
    ++record_counter_;
    return 0;
}

std::int32_t EmfRecordWalker::CheckProgress() {
    if (aborted_) return 1;
    if (!sink_ || progress_period_ == 0) return 0;
    if (record_counter_ % progress_period_ == 0 && sink_->OnProgress(record_counter_) == 0) return 1;
    return 0;
}

std::int32_t EmfRecordWalker::OnHeader() {
    if (!sink_) return 0;
    support::ByteReader reader = RecordReader();
    reader.seek(emf::header::kRecordCount);
    return sink_->OnBegin(reader.i32()) == 0 ? 1 : 0;
}

std::int32_t EmfRecordWalker::Dispatch(std::int32_t type) {
    if (type > 0 && static_cast<std::size_t>(type) < dispatch_table_.size() && dispatch_table_[type])
        return (this->*(dispatch_table_[type]->handler))();
    return OnUnhandledRecord(type);
}

std::int32_t EmfRecordWalker::Walk(std::span<const std::uint8_t> metafile) {
    if (std::int32_t begun = BeginWalk(); begun != 0) return begun;
    if (!HasReadableHeader(metafile)) return kWalkNoHeader;
    handle_count_ = support::ByteReader::peek_le<std::uint16_t>(metafile.data(), metafile.size(),
                                                                 emf::header::kHandleCount);
    last_status_ = 0;
    std::int32_t status = 0;
    std::size_t offset = 0;
    while (offset < metafile.size()) {
        if (aborted_) {
            status = 1;
            break;
        }
        const std::size_t remaining = metafile.size() - offset;
        const std::uint8_t* head = metafile.data() + offset;
        // A damaged record size leaves no way to find the next record.
        const std::uint32_t size = remaining < emf::kRecordHeadSize
                                       ? 0
                                       : support::ByteReader::load_le<std::uint32_t>(head + emf::kRecordSize);
        if (size < emf::kRecordHeadSize || size % 4 != 0 || size > remaining) {
            status = kWalkStopped;
            break;
        }
        const std::int32_t type = support::ByteReader::load_le<std::int32_t>(head + emf::kRecordType);
        record_ = metafile.subspan(offset, size);
        record_type_ = type;
        status = CountRecord();
        if (status == 0) status = Dispatch(type);
        if (status == 0) status = CheckProgress();
        if (status != 0) break;
        offset += size;
        if (type == emf::kEof) break;  // what follows the end-of-file record is not a record
    }
    EndWalk();
    record_ = {};
    if (status == 0) return kWalkComplete;
    last_status_ = kWalkStopped;
    return kWalkStopped;
}

}  // namespace tessik
