/*
 * Reads and writes the 54-byte header pair of an uncompressed bitmap and does the row arithmetic
 * that reading and writing share. ParseBmpHeaders picks out only the fields the readers check.
 * ImageSizeAcceptable turns width, height and pixel size into a padded row length and total size
 * through PaddedRowLength, and WriteBmpHeaders uses the same padding for the sizes it records.
 */
#include "image_library/conversion/core/bmp_file.h"

#include "support/core/byte_reader.h"

namespace zandor {

BmpHeaders ParseBmpHeaders(const std::uint8_t (&bytes)[kHeadersSize]) {
    support::ByteReader r(bytes, kHeadersSize);
    BmpHeaders h;
    r.seek(10);
    h.pixel_offset = r.u32();
    r.seek(18);
    h.width = r.i32();
    h.height = r.i32();
    r.skip(2);  // planes: not examined
    h.bits_per_pixel = r.u16();
    return h;
}

std::uint32_t PaddedRowLength(std::uint32_t width, std::uint32_t bytes_per_pixel) {
    // Rows pad to a multiple of four bytes, summed in 64 bits so nothing wraps: width 5 at 3 bytes
    // gives 15 + 3 = 18, masked to 16.
    std::uint64_t row = (static_cast<std::uint64_t>(width) * bytes_per_pixel + 3) & ~std::uint64_t{3};
    return row > UINT32_MAX ? 0 : static_cast<std::uint32_t>(row);
}

bool ImageSizeAcceptable(std::int32_t width, std::int32_t height, std::uint32_t bytes_per_pixel,
                         std::uint32_t& row_length, std::uint32_t& image_size) {
    // A negative height would be a top-down image; it is checked before anything is negated.
    if (width <= 0 || height <= 0) return false;
    row_length = PaddedRowLength(static_cast<std::uint32_t>(width), bytes_per_pixel);
    if (row_length == 0) return false;
    std::uint64_t size = static_cast<std::uint64_t>(row_length) * static_cast<std::uint32_t>(height);
    if (size > kMaxImageBytes) return false;
    image_size = static_cast<std::uint32_t>(size);
    return true;
}

void WriteBmpHeaders(std::uint8_t (&bytes)[kHeadersSize], std::uint32_t width, std::uint32_t height,
                     std::uint32_t components) {
    // A grey image has a 256-entry palette before its pixels, so they start at 1078 rather than
    // 54.
    const std::uint32_t offset = components == 1 ? kPaletteOffset : kHeadersSize;
    const std::uint32_t image_size = PaddedRowLength(width, components) * height;
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    // Clearing first leaves compression, resolution and colour-count fields at 0.
    for (auto& b : bytes) b = 0;
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, offset + image_size);
    put32(10, offset);
    put32(14, kInfoHeaderSize);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 8 * components);
    put32(34, image_size);
}

}  // namespace zandor
