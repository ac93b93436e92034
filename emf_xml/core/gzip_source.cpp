/*
 * Reads gzip content through zlib into a byte vector that grows geometrically up to a limit, and
 * reports open failure, read errors, oversize and exhausted memory as distinct statuses.
 * ReadAllChunks holds the growth loop and works with any reader callback. ReadGzipFile feeds it
 * gzread, then asks gzerror whether the stream ended in error, because a truncated stream
 * otherwise ends like a short one. ReadGzipHead reads only a prefix. GzipFile closes each opened
 * file when it leaves scope.
 */
#include "emf_xml/core/gzip_source.h"

#include <zlib.h>

#include <memory>
#include <new>

namespace tessik {
namespace {

struct GzipCloser {
    void operator()(gzFile file) const { gzclose(file); }
};
using GzipFile = std::unique_ptr<gzFile_s, GzipCloser>;

}  // namespace

GzipStatus ReadAllChunks(const ChunkReader& read, std::vector<std::uint8_t>& content, std::size_t limit) {
    content.clear();
    try {
        std::size_t size = 0;
        for (;;) {
            // Checked before each read, so a stream that passed the limit on its last read stops
            // without reading further.
            if (size > limit) {
                content.clear();
                return GzipStatus::kTooLarge;
            }
            // Doubling keeps the copies linear in the content's size; one byte
            // more than the limit is asked for, so that reaching it is seen.
            if (content.size() - size < kGzipReadSize) {
                // The first growth gives 4 × 32768 = 131072 bytes. The cap of limit + 32768 bounds
                // the buffer, and the floor of size + 32768 keeps room for one full read.
                std::size_t grown = content.empty() ? 4 * kGzipReadSize : content.size() * 2;
                if (grown > limit + kGzipReadSize) grown = limit + kGzipReadSize;
                if (grown < size + kGzipReadSize) grown = size + kGzipReadSize;
                content.resize(grown);
            }
            const int got = read(content.data() + size, static_cast<unsigned>(kGzipReadSize));
            if (got < 0) {
                content.clear();
                return GzipStatus::kReadError;
            }
            if (got == 0) break;
            size += static_cast<std::size_t>(got);
        }
        if (size > limit) {
            content.clear();
            return GzipStatus::kTooLarge;
        }
        content.resize(size);
        // Drops the unused capacity left by doubling.
        content.shrink_to_fit();
        return GzipStatus::kComplete;
    } catch (const std::bad_alloc&) {
        content.clear();
        // Frees whatever the failed growth left allocated.
        content.shrink_to_fit();
        return GzipStatus::kOutOfMemory;
    }
}

std::optional<std::vector<std::uint8_t>> ReadGzipHead(const std::string& path, std::size_t count) {
    GzipFile file(gzopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> head(count);
    std::size_t size = 0;
    while (size < count) {
        const int got = gzread(file.get(), head.data() + size, static_cast<unsigned>(count - size));
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    // Fewer than count bytes remain when the content ended early.
    head.resize(size);
    return head;
}

GzipStatus ReadGzipFile(const std::string& path, std::vector<std::uint8_t>& content, std::size_t limit) {
    GzipFile file(gzopen(path.c_str(), "rb"));
    if (!file) return GzipStatus::kOpenFailed;
    const GzipStatus status = ReadAllChunks(
        [&file](std::uint8_t* out, unsigned count) { return gzread(file.get(), out, count); }, content, limit);
    // A stream cut short reads as a short content; zlib keeps the complaint.
    int error = Z_OK;
    // gzerror stores zlib's last error code in error.
    gzerror(file.get(), &error);
    if (status == GzipStatus::kComplete && error != Z_OK) {
        content.clear();
        return GzipStatus::kReadError;
    }
    return status;
}

}  // namespace tessik
