// Tessik.dll's exported entry points. Both hand the caller a document in the C
// runtime's malloc'd memory (msvcrt, the caller's free) followed by one zero byte.
//
// Nothing may leave an export as an exception (the caller's frames cannot be
// unwound), and running out of memory is never reported as a conversion: the
// result is 0 and the caller's pointer is left as it was.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "emf_xml/core/emf_conversion.h"
#include "emf_xml/win/ansi_text_encoder.h"
#include "emf_xml/win/metafile_document.h"
#include "emf_xml/win/record_log_file.h"
#include "support/core/guarded_call.h"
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

// The document's text, owned until it is handed to the caller.
struct OwnedText {
    char* text = nullptr;
    OwnedText() = default;
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    ~OwnedText() { std::free(text); }
};

void Hand(OwnedText& document, char** xml) {
    if (xml) {
        *xml = document.text;
        document.text = nullptr;
    }
}

// Converts one metafile; the text stays with `out` until the caller takes it.
// A document cut short because memory ran out is no document.
void ConvertInto(std::span<const std::uint8_t> metafile, std::string source_name, OwnedText& out) {
    tessik::XmlDocument document = tessik::ConvertMetafile(metafile, std::move(source_name), LibraryOptions());
    out.text = document.text;
    if (document.out_of_memory) throw std::bad_alloc();
}

// "Unable to load %s (unsupported file type)\n". When memory has run out the
// text is made without the heap, at the cost of cutting a very long path.
void ShowUnableToLoad(const char* path) {
    const bool shown = support::GuardedRun([path] {
        tessik::MessageBoxMessages().Show(tessik::kApplicationCaption,
                                          std::string("Unable to load ") + path + " (unsupported file type)\n", false);
    });
    if (shown) return;
    char text[2 * MAX_PATH + 64];
    std::snprintf(text, sizeof text, "Unable to load %.*s (unsupported file type)\n", 2 * MAX_PATH, path);
    MessageBoxA(nullptr, text, tessik::kApplicationCaption, MB_OK);
}

enum class FileConversion { kConverted, kRefused, kReportedRefusal };

FileConversion ConvertFile(const char* path, char** xml) {
    tessik::MessageBoxMessages messages;
    tessik::MetafileDocument document(messages);
    const std::uint32_t code = document.Open(path);
    if ((code & tessik::kSourceKindMask) == tessik::kSourceNone) {
        // A file that failed to open has been reported already.
        return (code & tessik::kSourceStateMask) == tessik::kSourceOpenFailed ? FileConversion::kReportedRefusal
                                                                               : FileConversion::kRefused;
    }
    // Only the first page is converted.
    const std::vector<std::uint8_t>* metafile = document.PageMetafile(0);
    OwnedText text;
    ConvertInto(metafile ? std::span<const std::uint8_t>(*metafile) : std::span<const std::uint8_t>(), path, text);
    Hand(text, xml);
    return FileConversion::kConverted;
}

}  // namespace

// 1, with a null pointer stored when the handle holds no readable metafile.
// Running out of memory gives 0 and stores nothing: the handle has no failure
// of its own, and the file export's is the nearest.
extern "C" int __cdecl SCEmfHandle2XML(HENHMETAFILE metafile, char** xml) {
    return support::GuardedCall(0, [&] {
        std::vector<std::uint8_t> bytes;
        const UINT size = metafile ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
        if (size > 0) {
            bytes.resize(size);
            if (GetEnhMetaFileBits(metafile, size, bytes.data()) != size) bytes.clear();
        }
        OwnedText text;
        ConvertInto(bytes, "tmp.emf", text);
        Hand(text, xml);
        return 1;
    });
}

// 1 when the source was recognised and its first page walked (the stored pointer
// may be null); 0 otherwise, after telling the user why. A conversion that ran
// out of memory, or failed in any other way, is a source that could not be
// loaded: 0, the box, and nothing stored.
extern "C" int __cdecl SCEmfFile2XML(const char* path, char** xml) {
    if (!path) return 0;
    const FileConversion result = support::GuardedCall(FileConversion::kRefused, [&] { return ConvertFile(path, xml); });
    if (result == FileConversion::kConverted) return 1;
    if (result == FileConversion::kRefused) ShowUnableToLoad(path);
    return 0;
}
