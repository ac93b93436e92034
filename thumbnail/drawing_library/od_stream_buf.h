// A stream of bytes the library reads a drawing from or writes to. Operations
// a stream does not support raise eNotApplicable.
#pragma once

#include "thumbnail/drawing_library/od_error.h"

enum OdSeekType { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };

class OdStreamBuf : public OdRxObject {
public:
    virtual OdString fileName() { return OdString(); }
    virtual bool isEof() { throw OdError(eNotApplicable); }
    virtual OdUInt64 tell() { throw OdError(eNotApplicable); }
    virtual OdUInt64 length() { throw OdError(eNotApplicable); }
    virtual OdUInt64 seek(OdInt64 offset, OdSeekType from) {
        (void)offset, (void)from;
        throw OdError(eNotApplicable);
    }
    virtual OdUInt8 getByte() { throw OdError(eNotApplicable); }
    virtual void getBytes(void* buffer, OdUInt32 count) {
        (void)buffer, (void)count;
        throw OdError(eNotApplicable);
    }
    virtual void putByte(OdUInt8 value) {
        (void)value;
        throw OdError(eNotApplicable);
    }
    virtual void putBytes(const void* buffer, OdUInt32 count) {
        (void)buffer, (void)count;
        throw OdError(eNotApplicable);
    }
    virtual void rewind() { seek(0, kSeekFromStart); }
};

using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;
