// A file the library writes: fully buffered C output; a short write raises
// OdError_FileWriteError with the file's name.
#pragma once

#include <cstdio>

#include "thumbnail/drawing_library/od_stream_buf.h"

namespace vespari {

class WriteFileStream : public OdStreamBuf {
public:
    static constexpr std::size_t kBufferSize = 8192;

    WriteFileStream() = default;
    ~WriteFileStream() override;

    // Opens "wb"; raises OdError_CantOpenFile when the file cannot be created.
    void open(const OdString& name);

    OdString fileName() override { return name_; }
    bool isEof() override { return position_ >= length_; }
    std::uint64_t tell() override { return static_cast<std::uint64_t>(position_); }
    std::uint64_t length() override { return static_cast<std::uint64_t>(length_); }
    std::uint64_t seek(std::int64_t offset, SeekOrigin from) override;
    void putByte(std::uint8_t value) override;
    void putBytes(const void* buffer, std::uint32_t count) override;
    // Writes what is buffered; raises OdError_FileWriteError when that fails.
    void flush();

private:
    void advance(std::int64_t count);

    std::FILE* file_ = nullptr;
    OdString name_;
    std::int64_t position_ = 0;
    std::int64_t length_ = 0;  // the largest position reached
};

}  // namespace vespari
