/*
 * Opens a source file, reads all of it into memory, and classifies it first by its leading bytes
 * and then, if those say nothing, by the path's extension. The bytes are kept only when the kind
 * is an enhanced metafile. A file that cannot be opened gets a message box with the system's
 * reason.
 */
#include "emf_xml/exports/metafile_source.h"

#include <windows.h>

#include <algorithm>

#include "emf_xml/win/quiet_error_mode.h"
#include "support/win/unique_handle.h"

namespace tessik {
namespace {

void ReportOpenFailure(const std::string& path, DWORD error) {
    char reason[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                   sizeof reason, nullptr);
    const std::string text = "Unable to open " + path + "\n" + reason;
    MessageBoxA(nullptr, text.c_str(), "Caldrix", MB_OK | MB_ICONINFORMATION);
}

bool ReadAll(HANDLE file, std::vector<std::uint8_t>& bytes) {
    LARGE_INTEGER size{};
    // A 32-bit process cannot hold more; such a file gives no page.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x40000000) return false;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) return false;
        // Zero bytes read means the file ended early; what was read so far is kept.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return true;
}

}  // namespace

std::uint32_t MetafileSource::Open(const std::string& path) {
    // Cleared first, so every early return leaves FirstPageBytes empty.
    first_page_.clear();
    std::vector<std::uint8_t> bytes;
    {
        // The block ends the quiet error mode and closes the file before the bytes are classified.
        QuietErrorMode quiet;
        support::unique_file file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            ReportOpenFailure(path, GetLastError());
            return kSourceOpenFailed;
        }
        // A failed read leaves no bytes, so the kind then comes from the extension alone.
        if (!ReadAll(file.get(), bytes)) bytes.clear();
    }
    std::span<const std::uint8_t> head(bytes.data(), std::min(bytes.size(), kSourceSniffSize));
    std::uint32_t kind = DetectSourceByContent(head);
    if (kind == kSourceNone) kind = SourceKindByExtension(path);
    // State bits are masked off first; a recognised kind other than an enhanced metafile still
    // gives kSourceNone.
    if ((kind & kSourceKindMask) != kSourceEnhancedMetafile) return kSourceNone;
    first_page_ = std::move(bytes);
    return kind;
}

void ReportUnsupportedSource(const std::string& path) {
    const std::string text = "Unable to load " + path + " (unsupported file type)\n";
    MessageBoxA(nullptr, text.c_str(), "Tessik", MB_OK);
}

}  // namespace tessik
