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
    OdUInt64 tell() override { return static_cast<OdUInt64>(position_); }
    OdUInt64 length() override { return static_cast<OdUInt64>(length_); }
    OdUInt64 seek(OdInt64 offset, OdSeekType from) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    // Writes what is buffered; raises OdError_FileWriteError when that fails.
    void flush();

private:
    void advance(OdInt64 count);

    std::FILE* file_ = nullptr;
    OdString name_;
    OdInt64 position_ = 0;
    OdInt64 length_ = 0;  // the largest position reached
};

}  // namespace vespari
