// The sizes TIFF files claim, read before the image library decodes them whole.
#include <gtest/gtest.h>

#include "emf_xml/core/image_size_claims.h"
#include "emf_xml/tests/reduced_image_reference.h"

namespace tessik::testing {
namespace {

TEST(ImageSizeClaims, TiffHeaders) {
    using Bytes = std::vector<std::uint8_t>;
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
        {"TIFF, little-endian", tiff_little, ImageSize{40000, 30000}},
        {"TIFF, big-endian", tiff_big, ImageSize{4096, 8192}},
        {"TIFF without a length", Bytes(tiff_little.begin(), tiff_little.begin() + 34), std::nullopt},
        {"TIFF directory past the end", {'I', 'I', 42, 0, 0xFF, 0, 0, 0}, std::nullopt},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 0x70, 0x17, 0x88, 0x13}, std::nullopt},
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    TemporaryFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ImageSize> size = ReadTiffSize(files.Write("tessik-claimed-size", c.bytes));
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (!size) continue;
        EXPECT_EQ(size->width, c.size->width);
        EXPECT_EQ(size->height, c.size->height);
    }
}

}  // namespace
}  // namespace tessik::testing
