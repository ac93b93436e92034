#include "thumbnail/services/preview_services.h"

#include "support/win/unique_handle.h"
#include "thumbnail/core/services_tables.h"
#include "thumbnail/streams/read_file_stream.h"
#include "thumbnail/streams/write_file_stream.h"

namespace vespari {

PreviewServices::PreviewServices(const std::string& common_library_folder)
    : code_page_(library_code_page(GetACP())), search_(common_library_folder) {}

OdRxObjectPtr PreviewServices::createFile(const OdString& name, OdUInt32 access, OdUInt32 share_mode,
                                          OdUInt32 creation_disposition) {
    (void)creation_disposition;  // reading opens what exists; writing always creates
    if (name.isEmpty()) throw OdError(eNoFileName);
    OdRxObjectPtr file;
    if (access == Oda::kFileRead) {
        OdSmartPtr<ReadFileStream> stream(new ReadFileStream());
        stream->open(name, share_mode);
        file = OdRxObjectPtr(stream.get());
    } else {
        OdSmartPtr<WriteFileStream> stream(new WriteFileStream());
        stream->open(name);
        file = OdRxObjectPtr(stream.get());
    }
    if (!dynamic_cast<OdStreamBuf*>(file.get())) throw OdError_NotThatKindOfClass();
    return file;
}

bool PreviewServices::accessFile(const OdString&, int) { return true; }
OdInt64 PreviewServices::getFileCTime(const OdString&) { return -1; }
OdInt64 PreviewServices::getFileMTime(const OdString&) { return 0; }

OdInt64 PreviewServices::getFileSize(const OdString& name) {
    WIN32_FIND_DATAA found{};
    support::unique_find search(FindFirstFileA(name.c_str(), &found));
    if (!search) return -1;
    return static_cast<OdInt64>((static_cast<OdUInt64>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
}

OdString PreviewServices::formatMessage(unsigned code, va_list* arguments) {
    return OdString(format_message(code, arguments));
}

OdString PreviewServices::findFile(const OdString& name) {
    return OdString(search_.find(support_file_name(name.str())));
}

}  // namespace vespari
