/*
 * Reads what a TIFF file claims about its first image: the header, then the first directory's
 * entries, taken forward through ImageByteReader. The byte order comes from the "II" or "MM" mark
 * and is applied to every value loaded. ReadLayout keeps the size, sample depth and count, strip
 * rows, tile size, and whether the compression or photometric tag widens pixels to 32 bits. From
 * these it estimates the bytes of one decoded strip or tile.
 */
#include "emf_xml/core/image_size_claims.h"

#include <algorithm>
#include <cstring>

#include "emf_xml/core/image_byte_reader.h"

namespace tessik {
namespace {

constexpr std::uint32_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258, kCompression = 259,
                        kPhotometric = 262, kSamplesPerPixel = 277, kRowsPerStrip = 278, kTileWidth = 322,
                        kTileLength = 323;
// JPEG-compressed and YCbCr pieces are decoded to 32-bit pixels, whatever their samples.
constexpr std::uint32_t kOldJpeg = 6, kJpeg = 7, kYCbCr = 6;

// Builds the value low byte first; big-endian input is walked from its end. For example, bytes 01
// 02 read big-endian give 0x0102.
std::uint32_t Load(const std::uint8_t* p, unsigned size, bool big_endian) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < size; ++i) value |= std::uint32_t{p[big_endian ? size - 1 - i : i]} << (8 * i);
    return value;
}

std::optional<TiffLayout> ReadLayout(ImageByteReader& file, const std::uint8_t* head, bool big_endian) {
    const std::uint32_t directory = Load(head + 4, 4, big_endian);
    std::uint8_t count_bytes[2];
    // The 8 header bytes are already consumed and the reader only moves forward, so an offset
    // below 8 cannot be reached.
    if (directory < 8 || !file.Skip(directory - 8) || !file.Read(count_bytes, 2)) return std::nullopt;
    const std::uint32_t count = Load(count_bytes, 2, big_endian);
    std::uint32_t width = 0, length = 0, bits = 16, samples = 1, rows_per_strip = 0, tile_width = 0, tile_length = 0;
    bool widened = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t entry[12];
        // A short directory keeps the entries read so far; the width and length check below
        // decides.
        if (!file.Read(entry, sizeof entry)) break;
        const std::uint32_t tag = Load(entry, 2, big_endian), type = Load(entry + 2, 2, big_endian);
        const std::uint32_t values = Load(entry + 4, 4, big_endian);
        // SHORT or LONG, the first value stored in the entry itself.
        const std::uint32_t value = type == 3 ? Load(entry + 8, 2, big_endian) : type == 4 ? Load(entry + 8, 4, big_endian) : 0;
        switch (tag) {
            case kImageWidth: width = value; break;
            case kImageLength: length = value; break;
            // One value per sample; the first stands for all (the widest, 16, when they lie elsewhere).
            case kBitsPerSample:
                // Only up to two SHORT depths fit in the entry. Past that, the depths are stored
                // elsewhere, so the default of 16 stays.
                if (values <= 2) bits = value;
                samples = std::max(samples, values);
                break;
            case kSamplesPerPixel: samples = std::max(samples, value); break;
            case kCompression: widened = widened || value == kOldJpeg || value == kJpeg; break;
            case kPhotometric: widened = widened || value == kYCbCr; break;
            case kRowsPerStrip: rows_per_strip = value; break;
            case kTileWidth: tile_width = value; break;
            case kTileLength: tile_length = value; break;
            default: break;
        }
    }
    // Without both dimensions there is no layout.
    if (width == 0 || length == 0) return std::nullopt;
    TiffLayout layout;
    layout.size = {width, length};
    // For an untiled image 1000 wide with 16 rows a strip, this is 16000 pixels. At 8 bits and 3
    // samples that gives 48000 bytes, or 64000 bytes once widened to 32 bits.
    const std::uint64_t piece_pixels = tile_width && tile_length
        ? std::uint64_t{tile_width} * tile_length
        : std::uint64_t{width} * (rows_per_strip == 0 ? length : std::min(rows_per_strip, length));
    std::uint64_t bits_per_pixel = std::uint64_t{bits} * std::max(samples, 1u);
    if (widened) bits_per_pixel = std::max<std::uint64_t>(bits_per_pixel, 32);
    // Rounds up to whole bytes.
    layout.largest_piece_bytes = (piece_pixels * bits_per_pixel + 7) / 8;
    return layout;
}

}  // namespace

std::optional<TiffLayout> ReadTiffLayout(const std::string& path) {
    ImageByteReader file(path);
    std::uint8_t head[8];
    if (!file.Read(head, sizeof head)) return std::nullopt;
    if (std::memcmp(head, "II*\0", 4) == 0) return ReadLayout(file, head, false);
    if (std::memcmp(head, "MM\0*", 4) == 0) return ReadLayout(file, head, true);
    return std::nullopt;
}

}  // namespace tessik
