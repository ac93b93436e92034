/*
 * Writes the library's output through a fully buffered C stream, keeping the logical position and
 * the largest position reached itself instead of asking the stream. open must be called first:
 * putByte, putBytes, flush and seek all throw OdError_FileWriteError when no file is open or the C
 * call fails, and each write that succeeds moves the position forward through advance.
 */
#include "thumbnail/streams/write_file_stream.h"

#include <cstdint>

namespace vespari {

WriteFileStream::~WriteFileStream() {
    if (file_) std::fclose(file_);
}

void WriteFileStream::open(const OdString& name) {
    // Reopening closes the previous file first, so one object can write several files in turn.
    if (file_) std::fclose(file_);
    name_ = name;
    position_ = length_ = 0;
    file_ = std::fopen(name.c_str(), "wb");
    if (!file_) throw OdError_CantOpenFile(name);
    std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
}

void WriteFileStream::advance(std::int64_t count) {
    position_ += count;
    // length_ only grows. For example, writing 10 bytes, seeking to 4 and writing 2 leaves
    // position 6 and length 10.
    if (position_ > length_) length_ = position_;
}

void WriteFileStream::putByte(std::uint8_t value) {
    if (!file_ || std::fputc(value, file_) == EOF) throw OdError_FileWriteError(name_);
    advance(1);
}

void WriteFileStream::putBytes(const void* buffer, std::uint32_t count) {
    if (!file_ || std::fwrite(buffer, 1, count, file_) != count) throw OdError_FileWriteError(name_);
    advance(count);
}

void WriteFileStream::flush() {
    if (!file_ || std::fflush(file_) != 0) throw OdError_FileWriteError(name_);
}

std::uint64_t WriteFileStream::seek(std::int64_t offset, SeekOrigin from) {
    // Any origin other than start or current counts from length_. For example, with length 100,
    // offset -30 from the end targets 70.
    std::int64_t base = from == kSeekFromStart ? 0 : from == kSeekFromCurrent ? position_ : length_;
    // Compared against the base, never negated or summed first: no offset may overflow the position.
    if ((offset < 0 && offset < -base) || (offset > 0 && offset > INT64_MAX - base)) throw OdError(eInvalidInput);
    const std::int64_t target = base + offset;
#ifdef _WIN32
    const bool moved = file_ && _fseeki64(file_, target, SEEK_SET) == 0;
#else
    const bool moved = file_ && fseeko(file_, static_cast<off_t>(target), SEEK_SET) == 0;
#endif
    // A failed seek throws before position_ changes, so tell still reports the old position.
    if (!moved) throw OdError_FileWriteError(name_);
    position_ = target;
    return static_cast<std::uint64_t>(position_);
}

}  // namespace vespari
