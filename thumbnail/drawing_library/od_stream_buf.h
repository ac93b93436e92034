// A stream of bytes the library reads a drawing from or writes to. Operations
// a stream does not support raise eNotApplicable.
#pragma once

#include "thumbnail/drawing_library/od_error.h"

// Origins for seek: the offset is counted from the stream's start, from its current position or
// from its end.
enum SeekOrigin { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };

// Every operation except fileName raises eNotApplicable by default, so a derived stream overrides
// only what it supports; fileName answers an empty text instead of raising.
class OdStreamBuf : public SharedObject {
public:
    virtual OdString fileName() { return OdString(); }
    virtual bool isEof() { throw OdError(eNotApplicable); }
    virtual std::uint64_t tell() { throw OdError(eNotApplicable); }
    virtual std::uint64_t length() { throw OdError(eNotApplicable); }
    virtual std::uint64_t seek(std::int64_t offset, SeekOrigin from) {
        (void)offset, (void)from;
        throw OdError(eNotApplicable);
    }
    virtual std::uint8_t getByte() { throw OdError(eNotApplicable); }
    virtual void getBytes(void* buffer, std::uint32_t count) {
        (void)buffer, (void)count;
        throw OdError(eNotApplicable);
    }
    virtual void putByte(std::uint8_t value) {
        (void)value;
        throw OdError(eNotApplicable);
    }
    virtual void putBytes(const void* buffer, std::uint32_t count) {
        (void)buffer, (void)count;
        throw OdError(eNotApplicable);
    }
    // Works through seek, so on a stream that does not override seek it raises eNotApplicable as
    // well.
    virtual void rewind() { seek(0, kSeekFromStart); }
};

using StreamBufRef = SharedRef<OdStreamBuf>;
