/*
 * Opens a drawing file for shared reading and serves reads at absolute offsets, counting the bytes
 * read. The length is taken once, at construction, and bounds every read. A read goes in chunks of
 * at most 1 MiB, with the cancel flag checked before each chunk.
 */
#include "block_manager/win/file_preview_source.h"

namespace grimbal {

FilePreviewSource::FilePreviewSource(const std::string& path, const std::atomic<bool>* cancelled)
    : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
      cancelled_(cancelled) {
    LARGE_INTEGER size{};
    // If the file cannot be opened or sized, length_ stays 0 and every read of one or more bytes
    // fails.
    if (file_ && GetFileSizeEx(file_.get(), &size) && size.QuadPart >= 0) length_ = static_cast<std::uint64_t>(size.QuadPart);
}

bool FilePreviewSource::read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
    // The size is compared against length_ - offset only after offset is known to fit, so no sum
    // can overflow.
    if (!file_ || offset > length_ || size > length_ - offset) return false;
    constexpr DWORD kChunk = 1u << 20;
    while (size > 0) {
        if (cancelled_ && cancelled_->load(std::memory_order_relaxed)) return false;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = static_cast<DWORD>(size > kChunk ? kChunk : size);
        DWORD got = 0;
        // A read that returns no bytes ends the loop with false; otherwise the loop would never
        // finish.
        if (!ReadFile(file_.get(), out, chunk, &got, &at) || got == 0) return false;
        bytes_read_ += got;
        out += got;
        offset += got;
        size -= got;
    }
    return true;
}

}  // namespace grimbal
