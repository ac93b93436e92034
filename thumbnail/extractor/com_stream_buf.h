// A drawing handed over by the shell as a COM stream, read by the drawing
// library like one of its own file streams.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "thumbnail/drawing_library/od_stream_buf.h"

namespace vespari {

// Reads through the stream it is given (the caller keeps it alive). The length
// is taken once, at construction; every read seeks the COM stream to the
// reader's position first, since the shell may share the stream.
// A read the stream refuses, or one that ends before the stated length, raises
// eFileReadError and is remembered: the failure lies with the stream, not with
// the drawing, and the caller reports it instead of drawing the substitute.
class ComStreamBuf final : public OdStreamBuf {
public:
    explicit ComStreamBuf(IStream& stream);

    // S_OK, or the first failure of the stream itself (of Stat, Seek or Read).
    HRESULT failure() const { return failure_; }

    bool isEof() override;
    std::uint64_t tell() override;
    std::uint64_t length() override;
    std::uint64_t seek(std::int64_t offset, SeekOrigin from) override;
    std::uint8_t getByte() override;
    void getBytes(void* buffer, std::uint32_t count) override;

private:
    [[noreturn]] void fail(HRESULT result);

    IStream& stream_;
    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
    HRESULT failure_ = S_OK;
};

}  // namespace vespari
