/*
 * Keeps the library's start-up count and extracts previews. odInitialize and odUninitialize count
 * users under one mutex and keep the first user's services object until the last user leaves.
 * odDbGetPreviewBitmap wraps the caller's stream in a PreviewSource and lets read_stored_preview
 * find the preview section. It then turns that result into either a filled PreviewThumbnail or an
 * OdError.
 */
#include "thumbnail/drawing_library/od_database.h"

#include <mutex>

#include "drawing_preview/core/packed_dib.h"
#include "drawing_preview/core/stored_preview.h"
#include "drawing_preview/core/png_preview.h"

namespace {

std::mutex library_mutex;
OdRxSystemServices* library_services = nullptr;
int library_users = 0;

// The library reads through the stream it is given; every read is placed
// with a seek from the start, so the stream's cache sees the real pattern.
class StreamPreviewSource : public vespari::PreviewSource {
public:
    // The length is read once, here, and read_at checks every request against it.
    explicit StreamPreviewSource(OdStreamBuf& stream) : stream_(stream), length_(stream.length()) {}
    std::uint64_t length() override { return length_; }
    bool read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size) override {
        // Written as a subtraction so that offset + size cannot overflow. Example: with length
        // 100, offset 90 and size 20, 20 > 10, so the request is refused.
        if (offset > length_ || size > length_ - offset) return false;
        if (size == 0) return true;
        stream_.seek(static_cast<std::int64_t>(offset), kSeekFromStart);
        stream_.getBytes(out, static_cast<std::uint32_t>(size));
        return true;
    }

private:
    OdStreamBuf& stream_;
    std::uint64_t length_;
};

}  // namespace

void odInitialize(OdRxSystemServices* services) {
    std::lock_guard lock(library_mutex);
    // Only the first user's services are kept and referenced; later callers are counted, but their
    // argument is ignored.
    if (library_users++ == 0) {
        library_services = services;
        if (services) services->addRef();
    }
}

void odUninitialize() {
    std::lock_guard lock(library_mutex);
    // Surplus calls made when no user is left do nothing, so the count never goes below zero.
    if (library_users == 0) return;
    if (--library_users == 0 && library_services) {
        library_services->release();
        library_services = nullptr;
    }
}

OdRxSystemServices* odrxSystemServices() {
    std::lock_guard lock(library_mutex);
    // Returns the pointer without adding a reference.
    return library_services;
}

void odDbGetPreviewBitmap(OdStreamBuf* stream, PreviewThumbnail* thumbnail) {
    if (!stream || !thumbnail) throw OdError(eInvalidInput);
    *thumbnail = PreviewThumbnail{};

    StreamPreviewSource source(*stream);
    vespari::StoredPreview preview;
    switch (vespari::read_stored_preview(source, preview)) {
        case vespari::PreviewReadResult::found: break;
        // A drawing without a preview section is no error: the thumbnail stays empty except for
        // its version.
        case vespari::PreviewReadResult::no_section:
            thumbnail->version = preview.version;
            return;
        case vespari::PreviewReadResult::not_a_drawing: throw OdError(eInvalidDrawing);
        case vespari::PreviewReadResult::damaged: throw OdError(eDamagedPreviewSection);
    }

    thumbnail->version = preview.version;
    thumbnail->header = std::move(preview.header);
    thumbnail->metafile = std::move(preview.metafile);
    thumbnail->png = std::move(preview.png);
    if (!preview.bitmap.empty()) {
        // A stored bitmap that cannot be normalised fails the whole call, even when a PNG was also
        // found.
        if (vespari::normalise_packed_dib(preview.bitmap, thumbnail->bitmap) != vespari::DibProblem::none)
            throw OdError(eInvalidPreview);
        return;
    }
    // Newer drawings store their picture as PNG only; it is given as the bitmap part too.
    if (!thumbnail->png.empty()) {
        std::vector<std::uint8_t> decoded;
        // If the PNG does not decode, or its DIB cannot be normalised, the PNG is kept and the
        // bitmap part is left empty.
        if (vespari::decode_png_preview(thumbnail->png, decoded) &&
            vespari::normalise_packed_dib(decoded, thumbnail->bitmap) != vespari::DibProblem::none)
            thumbnail->bitmap.clear();
    }
}
