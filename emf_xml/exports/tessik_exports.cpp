// Tessik.dll's exported entry points. Both hand the caller a document in the C
// runtime's malloc'd memory (msvcrt, the caller's free) followed by one zero byte.
#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "emf_xml/core/emf_conversion.h"
#include "emf_xml/win/ansi_text_encoder.h"
#include "emf_xml/win/metafile_document.h"
#include "emf_xml/win/record_log_file.h"
#include "support/win/unique_handle.h"

namespace {

// The record log of the last conversion; a machine without that drive or
// without the right to write there simply gets no log.
bool WriteRecordLog(std::string_view log) { return tessik::WriteRecordLogFile(tessik::kRecordLogPath, log); }

tessik::ConversionOptions LibraryOptions() {
    tessik::ConversionOptions options;
    options.record_log_file = WriteRecordLog;
    options.encoder = tessik::EncodeAnsiCodePage;
    return options;
}

void Hand(char* text, char** xml) {
    if (xml)
        *xml = text;
    else
        std::free(text);
}

}  // namespace

// Always 1; the stored pointer is null when the handle holds no readable metafile.
extern "C" int __cdecl SCEmfHandle2XML(HENHMETAFILE metafile, char** xml) {
    try {
        std::vector<std::uint8_t> bytes;
        const UINT size = metafile ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
        if (size > 0) {
            bytes.resize(size);
            if (GetEnhMetaFileBits(metafile, size, bytes.data()) != size) bytes.clear();
        }
        Hand(tessik::ConvertMetafile(bytes, "tmp.emf", LibraryOptions()).text, xml);
    } catch (...) {
        Hand(nullptr, xml);
    }
    return 1;
}

// 1 when the source was recognised and its first page walked (the stored pointer
// may be null); 0 otherwise, after telling the user why.
extern "C" int __cdecl SCEmfFile2XML(const char* path, char** xml) {
    if (!path) return 0;
    try {
        tessik::MessageBoxMessages messages;
        tessik::MetafileDocument document(messages);
        const std::uint32_t code = document.Open(path);
        if ((code & tessik::kSourceKindMask) == tessik::kSourceNone) {
            // A file that failed to open has been reported already.
            if ((code & tessik::kSourceStateMask) != tessik::kSourceOpenFailed)
                messages.Show(tessik::kApplicationCaption,
                              std::string("Unable to load ") + path + " (unsupported file type)\n", false);
            return 0;
        }
        // Only the first page is converted.
        const std::vector<std::uint8_t>* metafile = document.PageMetafile(0);
        const std::span<const std::uint8_t> bytes = metafile ? std::span<const std::uint8_t>(*metafile)
                                                             : std::span<const std::uint8_t>();
        Hand(tessik::ConvertMetafile(bytes, path, LibraryOptions()).text, xml);
        return 1;
    } catch (const std::bad_alloc&) {
        Hand(nullptr, xml);
        return 1;
    } catch (...) {
        return 0;
    }
}
