/*
 * Classifies a source by its first bytes and, failing that, by its file extension.
 * MetafileHeadKind tests a head already in memory in a fixed order: the placeable key, then the
 * enhanced-metafile signature at byte 40 when the first value is 1, then the Windows header's type
 * and version. DetectSourceContent repeats that order over a SourceReader, reading 22 bytes and
 * then 86 more only when the first value is 1. It passes a gzip stream's decompressed start to
 * ClassifyDecompressedHead, which maps each metafile kind to its gzip kind.
 */
#include "emf_xml/core/source_kind.h"

#include <cctype>

#include "support/core/byte_reader.h"

namespace tessik {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEmfSignature = 0x464D4520;
constexpr std::size_t kWindowsHeaderSize = 22;

bool IsWindowsMetafileHeader(std::span<const std::uint8_t> head) {
    using support::ByteReader;
    // Reads the 16-bit type at byte 0 and the version at byte 4; each caller makes sure at least
    // 22 bytes are present first.
    const std::uint16_t type = ByteReader::peek_le<std::uint16_t>(head.data(), head.size(), 0);
    const std::uint16_t version = ByteReader::peek_le<std::uint16_t>(head.data(), head.size(), 4);
    return (type == 1 || type == 2) && (version == 0x0100 || version == 0x0300);
}

// Each byte is cast to unsigned char so that tolower stays defined for bytes above 127.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The metafile header `head` starts with: kSourceEnhancedMetafile (first value 1
// and the signature within 108 bytes), kSourceWindowsMetafile (placeable key, or
// type 1 or 2 with version 0x0100 or 0x0300), else kSourceNone.
std::uint32_t MetafileHeadKind(std::span<const std::uint8_t> head) {
    using support::ByteReader;
    if (head.size() < kWindowsHeaderSize) return kSourceNone;
    const std::uint32_t first = ByteReader::peek_le<std::uint32_t>(head.data(), head.size(), 0);
    if (first == kPlaceableKey) return kSourceWindowsMetafile;
    // The signature test needs all 108 bytes; a shorter head with first value 1 falls through to
    // the Windows header test.
    if (first == 1 && head.size() >= kSourceSniffSize &&
        ByteReader::peek_le<std::uint32_t>(head.data(), head.size(), 40) == kEmfSignature)
        return kSourceEnhancedMetafile;
    return IsWindowsMetafileHeader(head) ? kSourceWindowsMetafile : kSourceNone;
}

}  // namespace

std::uint32_t DetectSourceByContent(std::span<const std::uint8_t> head) {
    if (const std::uint32_t kind = MetafileHeadKind(head); kind != kSourceNone) return kind;
    // Any gzip stream is reported as the enhanced kind here, since its content is not
    // decompressed.
    if (head.size() >= kWindowsHeaderSize && head[0] == 0x1F && head[1] == 0x8B && head[2] == 0x08 && head[3] < 0x20)
        return kSourceGzipEnhancedMetafile;
    return kSourceNone;
}

std::uint32_t ClassifyDecompressedHead(std::span<const std::uint8_t> head) {
    switch (MetafileHeadKind(head)) {
        case kSourceEnhancedMetafile: return kSourceGzipEnhancedMetafile;
        case kSourceWindowsMetafile: return kSourceGzipWindowsMetafile;
        default: return kSourceNone;
    }
}

std::uint32_t DetectSourceContent(SourceReader& file, const GzipHeadReader& gzip_head) {
    using support::ByteReader;
    std::uint8_t head[kSourceSniffSize] = {};
    // A file shorter than 22 bytes is never classified by its content.
    if (file.Read(head, kWindowsHeaderSize) < kWindowsHeaderSize) return kSourceNone;
    const std::uint32_t first = ByteReader::load_le<std::uint32_t>(head);
    if (first == kPlaceableKey) return kSourceWindowsMetafile;
    if (first == 1) {
        const std::size_t rest = kSourceSniffSize - kWindowsHeaderSize;
        if (file.Read(head + kWindowsHeaderSize, rest) == rest &&
            ByteReader::load_le<std::uint32_t>(head + 40) == kEmfSignature)
            return kSourceEnhancedMetafile;
    }
    if (IsWindowsMetafileHeader({head, kWindowsHeaderSize})) return kSourceWindowsMetafile;
    // A gzip member with no reserved flag bits.
    if (head[0] == 0x1F && head[1] == 0x8B && head[2] == 0x08 && head[3] < 0x20 && gzip_head) {
        // Skipped when gzip_head holds no function; a stream that fails to decompress yields
        // kSourceNone.
        const std::optional<std::vector<std::uint8_t>> content = gzip_head(kSourceSniffSize);
        return content ? ClassifyDecompressedHead(*content) : kSourceNone;
    }
    return kSourceNone;
}

std::uint32_t SourceKindByExtension(std::string_view path) {
    static constexpr struct {
        std::string_view extension;
        std::uint32_t code;
    } kTable[] = {{".jpg", 0x104},  {".jpeg", 0x104}, {".png", 0x114}, {".bmp", 0x124}, {".gif", 0x134},
                  {".tiff", 0x144}, {".tif", 0x144},  {".rtf", 0x215}, {".txt", 0x205}, {".exif", 0x154},
                  {".exi", 0x154}};
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of("\\/");
    // A dot before the last separator is not an extension: "dir.v2/file" has its dot at 3 and
    // separator at 6, so it gives 0.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return 0;
    const std::string_view extension = path.substr(dot);
    for (const auto& row : kTable)
        if (EqualsIgnoringCase(extension, row.extension)) return row.code;
    return 0;
}

}  // namespace tessik
