// The platform steps that turn a page's source into an enhanced metafile.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessik {

// The bytes of an enhanced metafile the caller holds.
std::optional<std::vector<std::uint8_t>> EnhancedMetafileBytes(HENHMETAFILE metafile);

// A whole file, shared for reading with critical-error boxes suppressed; none
// when it cannot be read or is larger than `limit`; std::bad_alloc when there
// is no room for it.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::size_t limit);

// A Windows metafile file's bytes converted to an enhanced metafile against the
// screen, with the placeable header's picture description; none when the bytes
// are damaged or the platform refuses them.
std::optional<std::vector<std::uint8_t>> ConvertWindowsMetafile(std::span<const std::uint8_t> file);

// An image file decoded with GDI+ (which the caller has started) and recorded
// into an enhanced metafile on the reference device at its own size, or, when
// it is larger than the device's page, at the largest size of its proportions
// that fits the page (JPEG, PNG, BMP, GIF and TIFF in strips or tiles decoded
// at that size, never whole). Throws std::bad_alloc when memory runs out, and
// for an image too large to decode that cannot be decoded in pieces.
std::optional<std::vector<std::uint8_t>> RecordImage(const std::string& path);

}  // namespace tessik
