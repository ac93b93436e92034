// Windows-metafile bytes made safe for the platform's conversion to an enhanced
// metafile, and the picture description a placeable header gives.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessik {

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr std::size_t kPlaceableHeaderSize = 22;
inline constexpr std::int32_t kMappingModeAnisotropic = 8;

// The picture description for the conversion: mapping mode and size in 0.01 mm.
struct PictureDescription {
    std::int32_t mapping_mode = kMappingModeAnisotropic;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct WindowsMetafileBits {
    std::vector<std::uint8_t> bytes;  // the standard metafile, header first
    std::optional<PictureDescription> picture;
};

// a * b / c rounded half away from zero, as the platform's MulDiv; -1 when c is
// 0 or the result does not fit.
std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c);

// The picture description of a 22-byte placeable header: its signed 16-bit
// bounding box at its units per inch in 0.01 mm; none with 0 units per inch.
std::optional<PictureDescription> PlaceablePicture(std::span<const std::uint8_t> header);

// The bytes of a file holding a Windows metafile (placeable or not) as the
// conversion should get them. The placeable header is taken off; every record
// must lie within the bytes and the walk must reach the end-of-file record or
// the end of the data; what follows the end-of-file record is dropped. A
// drawing record whose bitmap needs more bytes than the record holds is left
// out. An object record (pen, brush, font, palette) that lacks bytes the
// platform reads is replaced by a stand-in object of the same kind that draws
// nothing, so that later records still find their objects by slot; a font
// whose face name is cut short gets it padded. A header
// whose size fields disagree with the records is given the records' size (real
// files do this). Anything else damaged gives none.
std::optional<WindowsMetafileBits> PrepareWindowsMetafile(std::span<const std::uint8_t> file);

}  // namespace tessik
