// What the library asks of its host: files, support-file search, message texts
// and the code page. The host derives from OdDbSystemServices and hands an
// object to odInitialize.
#pragma once

#include <cstdarg>

#include "thumbnail/drawing_library/od_stream_buf.h"

namespace Oda {
// Access modes of createFile.
inline constexpr OdUInt32 kFileRead = 0x80000000;
inline constexpr OdUInt32 kFileWrite = 0x40000000;
// Share modes.
inline constexpr OdUInt32 kShareDenyReadWrite = 0x10;
inline constexpr OdUInt32 kShareDenyWrite = 0x20;
inline constexpr OdUInt32 kShareDenyRead = 0x30;
inline constexpr OdUInt32 kShareDenyNo = 0x40;
// Creation dispositions.
inline constexpr OdUInt32 kCreateNew = 1;
inline constexpr OdUInt32 kCreateAlways = 2;
inline constexpr OdUInt32 kOpenExisting = 3;
inline constexpr OdUInt32 kOpenAlways = 4;
inline constexpr OdUInt32 kTruncateExisting = 5;
}  // namespace Oda

class OdRxSystemServices : public OdRxObject {
public:
    virtual OdRxObjectPtr createFile(const OdString& name, OdUInt32 access, OdUInt32 share_mode,
                                     OdUInt32 creation_disposition) = 0;
    virtual bool accessFile(const OdString& name, int mode) = 0;
    virtual OdInt64 getFileCTime(const OdString& name) = 0;
    virtual OdInt64 getFileMTime(const OdString& name) = 0;
    virtual OdInt64 getFileSize(const OdString& name) = 0;
    // The text of a result code, formatted with the arguments when there are some.
    virtual OdString formatMessage(unsigned code, va_list* arguments = nullptr) = 0;
    virtual int systemCodePage() const = 0;

    // Base behaviour the host may keep.
    OdString formatMsg(unsigned code, ...);
    virtual void warning(const OdString& text) { (void)text; }
};

class OdDbSystemServices : public OdRxSystemServices {
public:
    // The full path of a support file, or an empty text when it is not found.
    virtual OdString findFile(const OdString& name) = 0;
};
