// What the library asks of its host: files, support-file search, message texts
// and the code page. The host derives from OdDbSystemServices and hands an
// object to odInitialize.
#pragma once

#include <cstdarg>

#include "thumbnail/drawing_library/od_stream_buf.h"

namespace file_modes {
// Access modes of createFile.
inline constexpr std::uint32_t kFileRead = 0x80000000;
inline constexpr std::uint32_t kFileWrite = 0x40000000;
// Share modes.
inline constexpr std::uint32_t kShareDenyReadWrite = 0x10;
inline constexpr std::uint32_t kShareDenyWrite = 0x20;
inline constexpr std::uint32_t kShareDenyRead = 0x30;
inline constexpr std::uint32_t kShareDenyNo = 0x40;
// Creation dispositions.
inline constexpr std::uint32_t kCreateNew = 1;
inline constexpr std::uint32_t kCreateAlways = 2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kOpenAlways = 4;
inline constexpr std::uint32_t kTruncateExisting = 5;
}  // namespace file_modes

class OdRxSystemServices : public SharedObject {
public:
    virtual SharedObjectRef createFile(const OdString& name, std::uint32_t access, std::uint32_t share_mode,
                                     std::uint32_t creation_disposition) = 0;
    virtual bool accessFile(const OdString& name, int mode) = 0;
    virtual std::int64_t getFileCTime(const OdString& name) = 0;
    virtual std::int64_t getFileMTime(const OdString& name) = 0;
    virtual std::int64_t getFileSize(const OdString& name) = 0;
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
