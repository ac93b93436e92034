#include "thumbnail/extractor/com_stream_buf.h"

#include <algorithm>

namespace vespari {

ComStreamBuf::ComStreamBuf(IStream& stream) : stream_(stream) {
    STATSTG status{};
    HRESULT result = stream_.Stat(&status, STATFLAG_NONAME);
    if (SUCCEEDED(result)) {
        length_ = status.cbSize.QuadPart;
        return;
    }
    // Streams that keep no statistics still tell their end.
    ULARGE_INTEGER end{};
    result = stream_.Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end);
    // Remembered, not raised: the stream is then read as empty.
    if (FAILED(result)) failure_ = result;
    else length_ = end.QuadPart;
}

void ComStreamBuf::fail(HRESULT result) {
    if (SUCCEEDED(failure_)) failure_ = result;
    throw OdError(eFileReadError);
}

bool ComStreamBuf::isEof() { return position_ >= length_; }
std::uint64_t ComStreamBuf::tell() { return position_; }
std::uint64_t ComStreamBuf::length() { return length_; }

std::uint64_t ComStreamBuf::seek(std::int64_t offset, SeekOrigin from) {
    const std::uint64_t base = from == kSeekFromStart ? 0 : from == kSeekFromCurrent ? position_ : length_;
    // Nothing outside the stream can be read; the target is found without overflow.
    if (offset < 0) {
        const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
        if (back > base) throw OdError(eEndOfFile);
        position_ = base - back;
    } else {
        const auto forward = static_cast<std::uint64_t>(offset);
        if (forward > length_ || base > length_ - forward) throw OdError(eEndOfFile);
        position_ = base + forward;
    }
    return position_;
}

std::uint8_t ComStreamBuf::getByte() {
    std::uint8_t byte = 0;
    getBytes(&byte, 1);
    return byte;
}

void ComStreamBuf::getBytes(void* buffer, std::uint32_t count) {
    if (count == 0) return;
    if (count > length_ - std::min(position_, length_)) throw OdError(eEndOfFile);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(position_);
    if (HRESULT result = stream_.Seek(at, STREAM_SEEK_SET, nullptr); FAILED(result)) fail(result);
    auto* out = static_cast<BYTE*>(buffer);
    std::uint32_t done = 0;
    // A stream may hand over fewer bytes than asked for at a time.
    while (done < count) {
        ULONG got = 0;
        const HRESULT result = stream_.Read(out + done, count - done, &got);
        if (FAILED(result)) fail(result);
        // Shorter than it said it was: the stream broke off.
        if (got == 0) fail(STG_E_READFAULT);
        done += std::min<ULONG>(got, count - done);
    }
    position_ += count;
}

}  // namespace vespari
