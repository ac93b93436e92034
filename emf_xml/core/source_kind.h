// What kind of source a file is, judged by its first bytes and, failing that,
// by its extension. A source kind code holds the kind in bits 0-3, a variant in
// bits 4-11 (the extension table's row; for enhanced metafiles what EMF+ they
// hold) and a state in bits 12-15.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessik {

// Low 4 bits of a source kind code.
enum SourceKindCode : std::uint32_t {
    kSourceNone = 0,
    kSourceEnhancedMetafile = 1,
    kSourceWindowsMetafile = 2,
    kSourceBundle = 3,
    kSourceRasterImage = 4,
    kSourceText = 5,
    kSourceGzipEnhancedMetafile = 6,
    kSourceGzipWindowsMetafile = 7,
    kSourceKindMask = 0xF,
    // Variant bits of a loaded enhanced metafile.
    kVariantEmfPlusOnly = 0x10,
    kVariantEmfPlusDual = 0x20,
    kSourceVariantMask = 0xFF0,
    kRichTextVariant = 0x210,
    // State bits 12-15.
    kSourceStateMask = 0xF000,
    kSourceDeferred = 0x1000,     // kind still to be detected, at first use
    kSourceOpenFailed = 0x2000,   // the file could not be opened
    kSourceUnavailable = 0x3000,  // no metafile can be made
    kSourceLoadFailed = 0x4000,   // a load was tried and failed
};

// Bytes a content test reads: the 22 of a placeable or Windows metafile header,
// 108 for the signature of an enhanced-metafile header.
constexpr std::size_t kSourceSniffSize = 108;

// The header sizes the content tests read: a placeable or Windows metafile
// header, then the rest of an enhanced-metafile header.
constexpr std::size_t kSourceFirstRead = 22;

// Kind by content, from the first bytes of the file (up to kSourceSniffSize).
// A gzip stream is reported as kSourceGzipEnhancedMetafile until its content
// can be tested; 0 when nothing matches.
std::uint32_t DetectSourceByContent(std::span<const std::uint8_t> head);
// A source read front to back; Read answers how many bytes arrived (fewer at
// the end of the file or on a read error).
class SourceReader {
public:
    virtual ~SourceReader() = default;
    virtual std::size_t Read(std::uint8_t* out, std::size_t count) = 0;
};

// The first `count` bytes of a gzip stream's content (fewer when the content is
// shorter); nullopt when it cannot be decompressed.
using GzipHeadReader = std::function<std::optional<std::vector<std::uint8_t>>(std::size_t count)>;

// The content tests as a source is opened: 22 bytes are read, 86 more only for a
// header whose first value is 1 (a file is never read whole to classify it), and
// a gzip stream's first 108 decompressed bytes are tested for kinds 6 and 7.
// 0 when nothing matches.
std::uint32_t DetectSourceContent(SourceReader& file, const GzipHeadReader& gzip_head);
// Kind 6 or 7 from the decompressed start of a gzip stream; 0 when it is neither.
std::uint32_t ClassifyDecompressedHead(std::span<const std::uint8_t> head);

// The code of the extension table (".jpg" 0x104 ... ".txt" 0x205), 0 when not listed.
std::uint32_t SourceKindByExtension(std::string_view path);

}  // namespace tessik
