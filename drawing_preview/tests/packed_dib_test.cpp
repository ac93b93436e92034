/*
 * Checks what normalise_packed_dib, describe_packed_dib and plain_dib_from_argb make of fixture
 * bitmaps: short colour tables widened to 256 entries, top-down rows turned over, bad headers
 * refused with a specific DibProblem and empty output, colour counts judged by depth, and ARGB
 * pixels flattened onto white. Expectations read the info header at its fixed offsets.
 */
#include "drawing_preview/core/packed_dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "drawing_preview/tests/drawing_fixtures.h"

namespace drawing_preview {
namespace {

using testing::Bytes;

// Little-endian patch and read of a field; at + 4 must lie within the bytes.
void put_u32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get_u32(const Bytes& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}

TEST(drawing_preview_packed_dib, ShortColourTableIsPaddedToTheFullTable) {
    // 4 stored entries; index = x. The pixels must be found after 256 entries afterwards.
    const Bytes dib = testing::make_dib8(4, 2, 4, [](int x, int) { return static_cast<std::uint8_t>(x); },
                                         [](int i) { return 0x101010u * static_cast<std::uint32_t>(i + 1); });
    Bytes plain;
    ASSERT_EQ(normalise_packed_dib(dib, plain), DibProblem::none);
    // 40 header bytes, 256 × 4 table bytes and two rows of one 4-byte padded index row each: 1072.
    ASSERT_EQ(plain.size(), 40u + 1024u + 8u);
    EXPECT_EQ(get_u32(plain, 32), 0u);                 // colours used: all
    // palette(3) = 0x101010 × 4 = 0x404040.
    EXPECT_EQ(get_u32(plain, 40 + 4 * 3), 0x404040u);  // stored entry kept
    EXPECT_EQ(get_u32(plain, 40 + 4 * 4), 0u);         // padding
    EXPECT_EQ(plain_pixel_offset(plain), 40u + 1024u);
    // The first stored row is y = 1; its x = 3 byte holds index 3.
    EXPECT_EQ(plain[40 + 1024 + 3], 3);
}

TEST(drawing_preview_packed_dib, TopDownRowsAreTurnedOver) {
    // Stored bottom-up, so first comes y = 1 (blue), then y = 0 (red); each 1-pixel row pads to 4
    // bytes.
    Bytes dib = testing::make_dib24(1, 2, [](int, int y) { return y == 0 ? 0xFF0000u : 0x0000FFu; });
    // The same rows declared top-down: the first stored row is now the top one.
    put_u32(dib, 8, static_cast<std::uint32_t>(-2));
    Bytes plain;
    ASSERT_EQ(normalise_packed_dib(dib, plain), DibProblem::none);
    EXPECT_EQ(static_cast<std::int32_t>(get_u32(plain, 8)), 2);
    // Stored first (blue) is the top of a top-down bitmap; bottom-up, the red row comes first.
    EXPECT_EQ(plain[40 + 2], 0xFF);
    // The second output row, at 40 + 4, is the blue top row.
    EXPECT_EQ(plain[40 + 4 + 0], 0xFF);
}

TEST(drawing_preview_packed_dib, BadHeadersAreRefusedWithTheirKind) {
    const Bytes good = testing::make_dib24(4, 4, testing::coordinate_colour);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        DibProblem expected;
    };
    // Each case alters a fresh copy of an 88-byte, 4 × 4, 24-bit bitmap; byte 14 is the depth, 16
    // the compression, and INT_MIN height has no positive counterpart.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, DibProblem::truncated},
        {"header cut", [](Bytes& b) { b.resize(20); }, DibProblem::truncated},
        {"pixels cut", [](Bytes& b) { b.pop_back(); }, DibProblem::truncated},
        {"odd header size", [](Bytes& b) { put_u32(b, 0, 41); }, DibProblem::invalid},
        {"core header", [](Bytes& b) { put_u32(b, 0, 12); }, DibProblem::unsupported},
        {"zero width", [](Bytes& b) { put_u32(b, 4, 0); }, DibProblem::invalid},
        {"negative width", [](Bytes& b) { put_u32(b, 4, static_cast<std::uint32_t>(-4)); }, DibProblem::invalid},
        {"huge width", [](Bytes& b) { put_u32(b, 4, 1u << 30); }, DibProblem::invalid},
        {"smallest height", [](Bytes& b) { put_u32(b, 8, static_cast<std::uint32_t>(INT_MIN)); }, DibProblem::invalid},
        {"zero height", [](Bytes& b) { put_u32(b, 8, 0); }, DibProblem::invalid},
        {"depth 7", [](Bytes& b) { b[14] = 7; }, DibProblem::invalid},
        {"run-length", [](Bytes& b) { put_u32(b, 16, 1); }, DibProblem::unsupported},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.change(bytes);
        Bytes plain;
        EXPECT_EQ(normalise_packed_dib(bytes, plain), c.expected) << c.name;
        // Whatever the problem, the output must stay empty.
        EXPECT_TRUE(plain.empty()) << c.name;
    }
}

// Up to 8 bits the count sizes the table; a larger count than the depth allows is refused.
TEST(drawing_preview_packed_dib, ColourCountBeyondTheDepthIsRefused) {
    Bytes dib = testing::make_dib8(2, 1, 0, [](int x, int) { return static_cast<std::uint8_t>(x); },
                                   [](int i) { return static_cast<std::uint32_t>(i); });
    // Eight bits allow at most 256 entries, so 300 is refused.
    put_u32(dib, 32, 300);
    Bytes plain;
    EXPECT_EQ(normalise_packed_dib(dib, plain), DibProblem::invalid);
}

// Above 8 bits a declared colour count is no table: the pixels follow the header.
TEST(drawing_preview_packed_dib, ColourCountOfDeepBitmapsIsNoTable) {
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        Bytes dib = testing::make_dib24(2, 1, [](int x, int) { return x == 0 ? 0x123456u : 0xABCDEFu; });
        // Kept at 48 bytes: two 4-byte pixels with a zero fourth byte replace one 8-byte padded
        // 24-bit row.
        if (bits == 32) {
            dib.resize(40 + 8);
            dib[14] = 32;
            const std::uint8_t pixels[8] = {0x56, 0x34, 0x12, 0, 0xEF, 0xCD, 0xAB, 0};
            std::copy(std::begin(pixels), std::end(pixels), dib.begin() + 40);
        }
        put_u32(dib, 32, 256);
        Bytes plain;
        ASSERT_EQ(normalise_packed_dib(dib, plain), DibProblem::none);
        EXPECT_EQ(plain_pixel_offset(plain), 40u);
        // No table is inserted, so the size is unchanged and the second pixel's blue lands at 43
        // for 24 bits, 44 for 32.
        EXPECT_EQ(plain.size(), dib.size());
        EXPECT_EQ(plain[40], 0x56);
        EXPECT_EQ(plain[42], 0x12);
        EXPECT_EQ(plain[40 + bits / 8], 0xEF);
    }
}

TEST(drawing_preview_packed_dib, ArgbPixelsAreBlendedOverWhite) {
    const std::uint32_t pixels[] = {0xFF000000u, 0x00000000u, 0x80FF0000u, 0xFF00FF00u};
    // Top row first, as 0xAARRGGBB: opaque black, transparent, red at alpha 0x80, opaque green.
    const Bytes dib = plain_dib_from_argb(2, 2, pixels, 2);
    DibLayout layout;
    ASSERT_EQ(describe_packed_dib(dib, layout), DibProblem::none);
    EXPECT_EQ(layout.bits_per_pixel, 24);
    // Bottom row first: (0,1) is red at half alpha, (1,1) green.
    EXPECT_EQ(dib[40 + 2], 0xFF);
    // Blue 0 at alpha 0x80 over white is expected as 0xFF − 0x80 = 0x7F; red stays 0xFF either
    // way.
    EXPECT_EQ(dib[40 + 0], 0x7F);
    // Top row: black, then fully transparent = white.
    const std::size_t top = 40 + 8;
    EXPECT_EQ(dib[top + 0], 0);
    EXPECT_EQ(dib[top + 3], 0xFF);
}

}  // namespace
}  // namespace drawing_preview
