/*
 * Checks ConvertTwoColour, which turns a 16-bit grey or 1-bit source into 4-byte blue, green, red,
 * alpha pixels from an ink colour, a paper colour and a transparency flag. Convert runs it on a
 * single row into a buffer prefilled with 0xAB and splits the result into Pixel values, so any
 * byte left unwritten shows. Sample 0 and a clear bit are ink, while 65535 and a set bit are
 * paper.
 */
#include "raster/core/two_colour.h"

#include <gtest/gtest.h>

#include <vector>

namespace raster {
namespace {

// Fields follow the output byte order blue, green, red, alpha, and are held as int so that
// failures print numbers.
struct Pixel {
    int b, g, r, a;
    bool operator==(const Pixel&) const = default;
};
// Lets gtest print a failing Pixel as its four numbers.
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.b << "," << p.g << "," << p.r << "," << p.a << ")";
}

std::vector<Pixel> Convert(SourceLayout layout, const std::vector<std::uint8_t>& bytes, std::uint32_t width,
                           const TwoColours& colours) {
    SourcePixels source{bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()), width, 1, layout, nullptr, 0};
    std::vector<std::uint8_t> out(4 * width, 0xAB);
    // The output stride is exactly 4 bytes per pixel, with no padding.
    EXPECT_TRUE(ConvertTwoColour(source, colours, out.data(), 4 * width));
    std::vector<Pixel> pixels;
    for (std::uint32_t x = 0; x < width; ++x)
        pixels.push_back({out[4 * x], out[4 * x + 1], out[4 * x + 2], out[4 * x + 3]});
    return pixels;
}

// Samples are stored low byte first.
std::vector<std::uint8_t> Grey(std::initializer_list<std::uint16_t> samples) {
    std::vector<std::uint8_t> b;
    for (std::uint16_t s : samples) b.push_back(s & 255), b.push_back(s >> 8);
    return b;
}

// In the checks below, 0x0000FF comes out as r = 255 and 0xFF0000 as b = 255, so colours are given
// with red in the low byte.
constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

TEST(raster_two_colour, DefaultPairIsWhiteInkOnBlack) {
    // Samples: ink, paper, half.
    const auto grey = Grey({0, 65535, 32768});
    // 32768 traced: its ink share, 65535 - 32768 = 32767, has high byte 127, which scales the
    // white ink to 127.
    EXPECT_EQ(Convert(SourceLayout::Grey16, grey, 3, {0xFFFFFF, 0, false}),
              (std::vector<Pixel>{{255, 255, 255, 255}, {0, 0, 0, 255}, {127, 127, 127, 255}}));
    // Transparency: alpha follows the inverted sample, paper vanishes.
    EXPECT_EQ(Convert(SourceLayout::Grey16, grey, 3, {0xFFFFFF, 0, true}),
              (std::vector<Pixel>{{255, 255, 255, 255}, {0, 0, 0, 0}, {127, 127, 127, 127}}));
    // 1-bit: a clear bit (index 0) is ink, a set bit paper.
    EXPECT_EQ(Convert(SourceLayout::Coverage1, {0b01000000}, 2, {0xFFFFFF, 0, false}),
              (std::vector<Pixel>{{255, 255, 255, 255}, {0, 0, 0, 255}}));
    // With transparency the set bit, pixel 1, comes out as (0,0,0,0), while the ink pixel keeps
    // alpha 255.
    EXPECT_EQ(Convert(SourceLayout::Coverage1, {0b01000000}, 2, {0xFFFFFF, 0, true}),
              (std::vector<Pixel>{{255, 255, 255, 255}, {0, 0, 0, 0}}));
}

TEST(raster_two_colour, OtherPairsMixByInkFraction) {
    // 16384 traced: the ink share 65535 - 16384 = 49151 has high byte 191 for red, and the paper
    // share 16384 has high byte 64 for blue. With transparency, red stays 191 and alpha is 191.
    const auto grey = Grey({0, 65535, 16384});
    // Red ink on blue paper: a quarter paper is three quarters ink.
    EXPECT_EQ(Convert(SourceLayout::Grey16, grey, 3, {kRed, kBlue, false}),
              (std::vector<Pixel>{{0, 0, 255, 255}, {255, 0, 0, 255}, {64, 0, 191, 255}}));
    // Transparent: the background is not used; paper is fully transparent.
    EXPECT_EQ(Convert(SourceLayout::Grey16, grey, 3, {kRed, kBlue, true}),
              (std::vector<Pixel>{{0, 0, 255, 255}, {0, 0, 0, 0}, {0, 0, 191, 191}}));
    // 0b10000000 over two pixels: pixel 0 is set, so it is blue paper, and pixel 1 is clear, so it
    // is red ink.
    EXPECT_EQ(Convert(SourceLayout::Coverage1, {0b10000000}, 2, {kRed, kBlue, false}),
              (std::vector<Pixel>{{255, 0, 0, 255}, {0, 0, 255, 255}}));
    EXPECT_EQ(Convert(SourceLayout::Coverage1, {0b10000000}, 2, {kRed, kBlue, true}),
              (std::vector<Pixel>{{0, 0, 0, 0}, {0, 0, 255, 255}}));
    // Black ink on white paper: the usual look of a scan.
    EXPECT_EQ(Convert(SourceLayout::Coverage1, {0b10000000}, 2, {0, 0xFFFFFF, false}),
              (std::vector<Pixel>{{255, 255, 255, 255}, {0, 0, 0, 255}}));
}

TEST(raster_two_colour, RowsOfOneBitImagesAcrossBytes) {
    std::vector<std::uint8_t> bits = {0xFF, 0x7F};  // pixel 8 is the only ink
    // Ten pixels span all of 0xFF and the top two bits of 0x7F. The top bit of 0x7F is clear, so
    // pixel 8 is black ink and pixel 9 white paper.
    auto pixels = Convert(SourceLayout::Coverage1, bits, 10, {0, 0xFFFFFF, false});
    for (int x = 0; x < 10; ++x) EXPECT_EQ(pixels[x].r, x == 8 ? 0 : 255) << x;
}

TEST(raster_two_colour, OtherLayoutsAreRefused) {
    std::vector<std::uint8_t> bytes(4);
    SourcePixels source{bytes.data(), 4, 1, 1, SourceLayout::Bgra32, nullptr, 0};
    std::uint8_t out[4];
    // A Bgra32 source is refused and the call returns false.
    EXPECT_FALSE(ConvertTwoColour(source, {}, out, 4));
}

}  // namespace
}  // namespace raster
