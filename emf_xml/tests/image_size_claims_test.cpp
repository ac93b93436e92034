// What TIFF files claim for their first image, read before anything is decoded.
#include <gtest/gtest.h>

#include "emf_xml/core/image_size_claims.h"
#include "emf_xml/tests/reduced_image_reference.h"

namespace tessik::testing {
namespace {

TEST(ImageSizeClaims, TiffLayouts) {
    using Bytes = std::vector<std::uint8_t>;
    // Little-endian: 5 entries, width and length as LONG, 8 bits and 3 samples
    // (one piece of 64 rows: 40000 x 64 x 3 bytes).
    const Bytes tiff_little = {'I', 'I', 42, 0, 8, 0, 0, 0, 5, 0,
                               0x00, 0x01, 4, 0, 1, 0, 0, 0, 0x40, 0x9C, 0, 0,
                               0x01, 0x01, 4, 0, 1, 0, 0, 0, 0x30, 0x75, 0, 0,
                               0x02, 0x01, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0,
                               0x15, 0x01, 3, 0, 1, 0, 0, 0, 3, 0, 0, 0,
                               0x16, 0x01, 3, 0, 1, 0, 0, 0, 64, 0, 0, 0};
    // Big-endian, as SHORT, 16-bit grey without RowsPerStrip: one strip of the
    // whole image, JPEG-compressed (decoded to 4 bytes a pixel).
    const Bytes tiff_big = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 4,
                            0x01, 0x00, 0, 3, 0, 0, 0, 1, 0x10, 0x00, 0, 0,
                            0x01, 0x01, 0, 4, 0, 0, 0, 1, 0, 0, 0x20, 0x00,
                            0x01, 0x02, 0, 3, 0, 0, 0, 1, 0, 16, 0, 0,
                            0x01, 0x03, 0, 3, 0, 0, 0, 1, 0, 7, 0, 0};
    // A bilevel scan in one strip: 1 bit a pixel.
    const Bytes tiff_bilevel = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0,
                                0x00, 0x01, 3, 0, 1, 0, 0, 0, 0x40, 0x1F, 0, 0,
                                0x01, 0x01, 3, 0, 1, 0, 0, 0, 0x70, 0x17, 0, 0,
                                0x02, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Tiles of 256 x 256 with 4 samples whose depths lie elsewhere (taken as 16 bits).
    const Bytes tiff_tiles = {'I', 'I', 42, 0, 8, 0, 0, 0, 5, 0,
                              0x00, 0x01, 4, 0, 1, 0, 0, 0, 0x00, 0x00, 1, 0,
                              0x01, 0x01, 4, 0, 1, 0, 0, 0, 0x00, 0x00, 1, 0,
                              0x02, 0x01, 3, 0, 4, 0, 0, 0, 0x80, 0, 0, 0,
                              0x42, 0x01, 3, 0, 1, 0, 0, 0, 0, 1, 0, 0,
                              0x43, 0x01, 3, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    const struct {
        const char* what;
        Bytes bytes;
        std::optional<ImageSize> size;
        std::uint64_t piece_bytes;
    } cases[] = {
        {"strips, little-endian", tiff_little, ImageSize{40000, 30000}, 40000ull * 64 * 3},
        {"one JPEG strip, big-endian", tiff_big, ImageSize{4096, 8192}, 4096ull * 8192 * 4},
        {"one bilevel strip", tiff_bilevel, ImageSize{8000, 6000}, 8000ull * 6000 / 8},
        {"tiles", tiff_tiles, ImageSize{65536, 65536}, 256ull * 256 * 8},
        {"no length", Bytes(tiff_little.begin(), tiff_little.begin() + 22), std::nullopt, 0},
        {"a directory past the end", {'I', 'I', 42, 0, 0xFF, 0, 0, 0}, std::nullopt, 0},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 0x70, 0x17, 0x88, 0x13}, std::nullopt, 0},
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, std::nullopt, 0},
        {"empty", {}, std::nullopt, 0},
    };
    TemporaryFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TiffLayout> layout = ReadTiffLayout(files.Write("tessik-claimed-size", c.bytes));
        ASSERT_EQ(layout.has_value(), c.size.has_value());
        if (!layout) continue;
        EXPECT_EQ(layout->size.width, c.size->width);
        EXPECT_EQ(layout->size.height, c.size->height);
        EXPECT_EQ(layout->largest_piece_bytes, c.piece_bytes);
    }
}

}  // namespace
}  // namespace tessik::testing
