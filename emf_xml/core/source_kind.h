// What kind of source a file is, judged by its first bytes and, failing that,
// by its extension. Only enhanced metafiles are converted so far; the other
// kinds are recognised so that their loaders can be added beside it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
    // State bits 12-15: the file could not be opened.
    kSourceOpenFailed = 0x2000,
};

// Bytes a content test reads: the 22 of a placeable or Windows metafile header,
// 108 for the signature of an enhanced-metafile header.
constexpr std::size_t kSourceSniffSize = 108;

// Kind by content, from the first bytes of the file (up to kSourceSniffSize).
// A gzip stream is reported as kSourceGzipEnhancedMetafile until its content
// can be tested; 0 when nothing matches.
std::uint32_t DetectSourceByContent(std::span<const std::uint8_t> head);
// The code of the extension table (".jpg" 0x104 ... ".txt" 0x205), 0 when not listed.
std::uint32_t SourceKindByExtension(std::string_view path);

}  // namespace tessik
