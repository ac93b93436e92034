// Gzip-compressed metafiles, read through zlib's file interface (gzopen "rb",
// gzread, gzclose). A file that is not gzip at all reads as itself, as zlib does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessik {

enum class GzipStatus {
    kComplete,
    kOpenFailed,
    kReadError,   // damaged or truncated stream
    kTooLarge,    // the content would pass the limit
    kOutOfMemory,
};

// The whole content grows in reads of this size.
inline constexpr std::size_t kGzipReadSize = 32768;
// A small file can expand without end; no metafile we could walk is this large.
inline constexpr std::size_t kGzipContentLimit = std::size_t{1} << 30;

// The first `count` bytes of the content (fewer when it is shorter); nullopt
// when the file cannot be opened or its start cannot be decompressed.
std::optional<std::vector<std::uint8_t>> ReadGzipHead(const std::string& path, std::size_t count);

// The whole content of `path` into `content`, growing geometrically.
GzipStatus ReadGzipFile(const std::string& path, std::vector<std::uint8_t>& content,
                        std::size_t limit = kGzipContentLimit);

// The growth loop on its own: `read` fills up to the given count and answers
// how many bytes it gave, 0 at the end, or a negative value on error.
using ChunkReader = std::function<int(std::uint8_t* out, unsigned count)>;
GzipStatus ReadAllChunks(const ChunkReader& read, std::vector<std::uint8_t>& content, std::size_t limit);

}  // namespace tessik
