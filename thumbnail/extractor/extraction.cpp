#include "thumbnail/extractor/extraction.h"

#include <mutex>
#include <vector>

#include "support/core/guarded_call.h"
#include "thumbnail/drawing_library/od_database.h"
#include "thumbnail/extractor/thumbnail_picture.h"
#include "thumbnail/services/preview_services.h"

namespace vespari {
namespace {

// The library is global to the process; extractions that the shell runs at
// the same time on several threads take turns.
std::mutex extraction_turns;

// The shell asks for a few hundred pixels a side; a larger request is refused
// rather than given a bitmap of any size it names.
constexpr int kMaxThumbnailSide = 4096;

// odInitialize on construction, odUninitialize on every way out.
class LibrarySession {
public:
    explicit LibrarySession(OdRxSystemServices& services) { odInitialize(&services); }
    ~LibrarySession() { odUninitialize(); }
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;
};

// The preview of the drawing in `stream` as a plain packed bitmap; raises the library's errors.
std::vector<std::uint8_t> read_preview(OdStreamBuf& stream) {
    PreviewThumbnail thumbnail;
    odDbGetPreviewBitmap(&stream, &thumbnail);
    // The drawing's preview exists only in another form.
    if (thumbnail.bitmap.empty()) throw OdError(OdString("WMF File"));
    return std::move(thumbnail.bitmap);
}

// The drawing's preview as a plain packed bitmap; raises the library's errors.
std::vector<std::uint8_t> read_preview(PreviewServices& services, const std::string& path) {
    SharedObjectRef file = services.createFile(OdString(path), file_modes::kFileRead, file_modes::kShareDenyNo, file_modes::kOpenExisting);
    auto* stream = dynamic_cast<OdStreamBuf*>(file.get());
    if (!stream) throw OdError_NotThatKindOfClass();
    return read_preview(*stream);
}

// One extraction around `read` (services -> packed bitmap), which may raise anything.
template <class ReadPreview>
HBITMAP extract_with(int width, int height, ReadPreview&& read) {
    if (width <= 0 || height <= 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide) return nullptr;
    // Library errors, running out of memory and anything else raised on the way
    // end the same way: the session and every partly made object are released
    // by their owners, and the substitute picture stands in.
    HBITMAP picture = support::GuardedCall(HBITMAP{nullptr}, [&] {
        // Taking the turn may raise too (a lock the system cannot give).
        std::lock_guard turn(extraction_turns);
        PreviewServices services;
        LibrarySession session(services);
        const std::vector<std::uint8_t> preview = read(services);
        return make_preview_picture(preview, width, height);
    });
    if (!picture) picture = make_substitute_picture(width, height);
    return picture;
}

}  // namespace

HBITMAP extract_thumbnail(const std::string& path, int width, int height) {
    return extract_with(width, height, [&](PreviewServices& services) { return read_preview(services, path); });
}

HBITMAP extract_thumbnail(OdStreamBuf& stream, int width, int height) {
    return extract_with(width, height, [&](PreviewServices&) { return read_preview(stream); });
}

}  // namespace vespari
