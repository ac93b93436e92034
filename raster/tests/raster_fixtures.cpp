/*
 * Writes small test images byte by byte with no image library. BMPs go through one shared writer
 * that takes a palette and a row callback, and 24-bit PNGs are built from hand-made chunks around
 * a stored zlib stream. Each row callback gets the image row number and a zeroed row buffer to
 * fill. If the file cannot be opened, the writers return silently and no file is written.
 */
#include "raster/tests/raster_fixtures.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace raster_testing {
namespace {

// Little-endian writers for the BMP and zlib length fields; PutBig32 below is the big-endian one
// that PNG needs.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) { b.push_back(v & 255), b.push_back((v >> 8) & 255); }
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

void WriteBmp(const std::string& path, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
              const std::vector<std::uint32_t>& palette,
              const std::function<void(std::uint32_t y, std::uint8_t* row)>& fill_row) {
    // Rows are padded to whole 4-byte words. Width 16 at 24 bits gives (384+31)/32*4 = 48 bytes,
    // and width 10 at 1 bit gives 4 bytes.
    const std::uint32_t stride = (width * bits + 31) / 32 * 4;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry; two entries give 62.
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(palette.size());
    std::vector<std::uint8_t> head;
    head.push_back('B'), head.push_back('M');
    Put32(head, offset + stride * height), Put32(head, 0), Put32(head, offset);
    Put32(head, 40), Put32(head, width), Put32(head, height), Put16(head, 1), Put16(head, bits);
    // 3780 pixels per metre is about 96 dots per inch, since 3780 * 0.0254 = 96.01.
    Put32(head, 0), Put32(head, stride * height), Put32(head, 3780), Put32(head, 3780);
    Put32(head, static_cast<std::uint32_t>(palette.size())), Put32(head, 0);
    for (std::uint32_t c : palette) Put32(head, c);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(head.data(), 1, head.size(), f);
    std::vector<std::uint8_t> row(stride);
    for (std::uint32_t y = 0; y < height; ++y) {  // bottom-up
        std::fill(row.begin(), row.end(), 0);
        // The file's first row is the image's bottom row, so the callback gets height - 1 - y. The
        // row is cleared first, so padding and unset 1-bit pixels are 0.
        fill_row(height - 1 - y, row.data());
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Bitwise reflected CRC-32 as PNG uses it. 0u - (crc & 1) is all ones only when the low
        // bit is set, so the polynomial is XORed in just then.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBig32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The CRC covers the type and the data but not the length, which is why start is taken after the
// length is written.
void PutChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

void WriteBmp24(const std::string& path, std::uint32_t width, std::uint32_t height,
                const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour) {
    WriteBmp(path, width, height, 24, {}, [&](std::uint32_t y, std::uint8_t* row) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            // Bytes go out blue, green, red, the order 24-bit BMP stores them in.
            row[3 * x] = c & 255, row[3 * x + 1] = (c >> 8) & 255, row[3 * x + 2] = (c >> 16) & 255;
        }
    });
}

void WriteBmp1(const std::string& path, std::uint32_t width, std::uint32_t height,
               const std::function<bool(std::uint32_t, std::uint32_t)>& set) {
    // Bits are packed most significant first: pixel x sets bit 7 - x % 8 of byte x / 8. A set
    // pixel takes palette index 1, which is white.
    WriteBmp(path, width, height, 1, {0x000000, 0xFFFFFF}, [&](std::uint32_t y, std::uint8_t* row) {
        for (std::uint32_t x = 0; x < width; ++x)
            if (set(x, y)) row[x / 8] |= 0x80 >> (x % 8);
    });
}

void WritePng24(const std::string& path, std::uint32_t width, std::uint32_t height,
                const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour,
                std::optional<std::uint32_t> pixels_per_metre) {
    std::vector<std::uint8_t> rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            // PNG takes red, green, blue, the reverse of the BMP writer.
            rows.push_back((c >> 16) & 255), rows.push_back((c >> 8) & 255), rows.push_back(c & 255);
        }
    }
    // A stored block holds at most 65535 bytes, and larger images write no file. A 100 by 100
    // image needs 100 * (1 + 300) = 30100 bytes and fits.
    if (rows.size() > 65535) return;  // one stored deflate block is enough for test images
    // A zlib stream of one stored block, then the Adler-32 of the rows.
    std::vector<std::uint8_t> z = {0x78, 0x01, 0x01};
    const auto size = static_cast<std::uint16_t>(rows.size());
    // After the zlib header and the final-block flag come the stored block's length and its ones'
    // complement, both little-endian.
    Put16(z, size), Put16(z, static_cast<std::uint16_t>(~size));
    z.insert(z.end(), rows.begin(), rows.end());
    std::uint32_t a = 1, b = 0;
    // Adler-32 over the uncompressed rows, written big-endian after the data.
    for (std::uint8_t v : rows) a = (a + v) % 65521, b = (b + a) % 65521;
    PutBig32(z, (b << 16) | a);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    PutBig32(header, width), PutBig32(header, height);
    // Bit depth 8 and colour type 2, truecolour, followed by compression, filter and interlace,
    // all 0.
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(png, "IHDR", header);
    if (pixels_per_metre) {
        std::vector<std::uint8_t> phys;
        PutBig32(phys, *pixels_per_metre), PutBig32(phys, *pixels_per_metre);
        phys.push_back(1);  // the unit is the metre
        PutChunk(png, "pHYs", phys);
    }
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace raster_testing
