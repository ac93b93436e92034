// The sizes GIF and TIFF files claim, read before the image library decodes them whole.
#include <gtest/gtest.h>

#include "emf_xml/core/image_size_claims.h"
#include "emf_xml/tests/reduced_image_reference.h"

namespace tessik::testing {
namespace {

TEST(ImageSizeClaims, GifAndTiffHeaders) {
    using Bytes = std::vector<std::uint8_t>;
    // GIF: a 6000 x 5000 screen with a 4-entry colour table, a comment, then a frame.
    const Bytes gif_screen = {'G', 'I', 'F', '8', '9', 'a', 0x70, 0x17, 0x88, 0x13, 0x81, 0, 0,
                              1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                              0x21, 0xFE, 2, 'h', 'i', 0,
                              0x2C, 0, 0, 0, 0, 0x10, 0, 0x10, 0};
    // GIF87a: a 16 x 16 screen whose first frame (at row 4464, 59904 rows high) reaches far below it.
    const Bytes gif_frame = {'G', 'I', 'F', '8', '7', 'a', 16, 0, 16, 0, 0, 0, 0,
                             0x2C, 0, 0, 0x70, 0x11, 16, 0, 0x00, 0xEA};
    // TIFF, both byte orders: 3 entries, width and length as LONG and SHORT.
    const Bytes tiff_little = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0,
                               0x03, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                               0x00, 0x01, 4, 0, 1, 0, 0, 0, 0x40, 0x9C, 0, 0,
                               0x01, 0x01, 3, 0, 1, 0, 0, 0, 0x30, 0x75, 0, 0};
    const Bytes tiff_big = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2,
                            0x01, 0x00, 0, 3, 0, 0, 0, 1, 0x10, 0x00, 0, 0,
                            0x01, 0x01, 0, 4, 0, 0, 0, 1, 0, 0, 0x20, 0x00};
    const struct {
        const char* what;
        Bytes bytes;
        std::optional<ImageSize> size;
    } cases[] = {
        {"GIF screen", gif_screen, ImageSize{6000, 5000}},
        {"GIF frame past the screen", gif_frame, ImageSize{16, 4464 + 59904}},
        {"GIF cut after its screen", Bytes(gif_screen.begin(), gif_screen.begin() + 13), ImageSize{6000, 5000}},
        {"TIFF, little-endian", tiff_little, ImageSize{40000, 30000}},
        {"TIFF, big-endian", tiff_big, ImageSize{4096, 8192}},
        {"TIFF without a length", Bytes(tiff_little.begin(), tiff_little.begin() + 34), std::nullopt},
        {"TIFF directory past the end", {'I', 'I', 42, 0, 0xFF, 0, 0, 0}, std::nullopt},
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    TemporaryFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ImageSize> size = ReadGifOrTiffSize(files.Write("tessik-claimed-size", c.bytes));
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (!size) continue;
        EXPECT_EQ(size->width, c.size->width);
        EXPECT_EQ(size->height, c.size->height);
    }
}

}  // namespace
}  // namespace tessik::testing
