// The size a TIFF file claims for its first image, read from its headers
// without decoding anything: the image library decodes TIFF images whole, so
// one too large for that is turned away before it is loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emf_xml/core/jpeg_reduction.h"

namespace tessik {

// Decoded whole, an image takes 4 bytes a pixel in the image library, and
// more while it is converted. Past 4096 x 4096 pixels (64 MB) a 32-bit host
// may not have the room, so such images are refused rather than tried.
constexpr std::uint64_t kLargestWholeDecodedPixels = std::uint64_t{4096} * 4096;

// The first directory's width and length of a TIFF; none for other files or
// headers that cannot be read.
std::optional<ImageSize> ReadTiffSize(const std::string& path);

}  // namespace tessik
