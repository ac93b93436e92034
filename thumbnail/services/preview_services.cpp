/*
 * Gives the drawing library its files through the cached read stream or the write stream, file
 * sizes from a directory search, message texts, and support-file lookup through SupportFileSearch.
 * The access and file-time queries ask the file system nothing and answer fixed values.
 */
#include "thumbnail/services/preview_services.h"

#include "support/win/unique_handle.h"
#include "thumbnail/core/services_tables.h"
#include "thumbnail/streams/read_file_stream.h"
#include "thumbnail/streams/write_file_stream.h"

namespace vespari {

PreviewServices::PreviewServices(const std::string& common_library_folder)
    : code_page_(library_code_page(GetACP())), search_(common_library_folder) {}

SharedObjectRef PreviewServices::createFile(const OdString& name, std::uint32_t access, std::uint32_t share_mode,
                                          std::uint32_t creation_disposition) {
    (void)creation_disposition;  // reading opens what exists; writing always creates
    // An empty name throws before any stream is made.
    if (name.isEmpty()) throw OdError(eNoFileName);
    SharedObjectRef file;
    // Only an access exactly equal to kFileRead gets the cached read stream; any other value,
    // including read combined with write, opens a write stream.
    if (access == file_modes::kFileRead) {
        SharedRef<ReadFileStream> stream(new ReadFileStream());
        stream->open(name, share_mode);
        file = SharedObjectRef(stream.get());
    } else {
        SharedRef<WriteFileStream> stream(new WriteFileStream());
        stream->open(name);
        file = SharedObjectRef(stream.get());
    }
    // A stream that is not an OdStreamBuf is refused with the library's wrong-class error.
    if (!dynamic_cast<OdStreamBuf*>(file.get())) throw OdError_NotThatKindOfClass();
    return file;
}

bool PreviewServices::accessFile(const OdString&, int) { return true; }
// Neither time is looked up: every name gets the same fixed answers.
std::int64_t PreviewServices::getFileCTime(const OdString&) { return -1; }
std::int64_t PreviewServices::getFileMTime(const OdString&) { return 0; }

std::int64_t PreviewServices::getFileSize(const OdString& name) {
    WIN32_FIND_DATAA found{};
    support::unique_find search(FindFirstFileA(name.c_str(), &found));
    if (!search) return -1;
    // The two 32-bit halves are joined, so a high part of 1 and a low part of 16 give 4294967312.
    // A failed search gives -1.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
}

OdString PreviewServices::formatMessage(unsigned code, va_list* arguments) {
    return OdString(format_message(code, arguments));
}

OdString PreviewServices::findFile(const OdString& name) {
    return OdString(search_.find(support_file_name(name.str())));
}

}  // namespace vespari
