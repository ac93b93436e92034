// What a TIFF file claims for its first image, read from its headers without
// decoding anything: its size, and how much its decoder holds at once (one
// strip or tile, decoded). The platform's decoder keeps one such piece at a
// time, so an image whose pieces are small can be read in bands of rows, and
// one whose pieces are too large is turned away before it is loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emf_xml/core/jpeg_reduction.h"

namespace tessik {

// Decoded whole, an image takes 4 bytes a pixel in the image library, and
// more while it is converted. Past 4096 x 4096 pixels (64 MB) a 32-bit host
// may not have the room, so such images are never decoded whole.
constexpr std::uint64_t kLargestWholeDecodedPixels = std::uint64_t{4096} * 4096;
// The same bound for one decoded strip or tile.
constexpr std::uint64_t kLargestDecodedPieceBytes = std::uint64_t{64} << 20;

struct TiffLayout {
    ImageSize size;
    // One strip or tile decoded: at its samples' depth (16 bits a sample
    // when the depths are not in the directory itself), at 4 bytes a pixel at
    // least for JPEG-compressed and YCbCr pieces, which are widened to that.
    std::uint64_t largest_piece_bytes = 0;
};

// The first directory's layout; none for other files or headers that cannot be read.
std::optional<TiffLayout> ReadTiffLayout(const std::string& path);

}  // namespace tessik
