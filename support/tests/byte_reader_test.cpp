/*
 * Tests ByteReader's little-endian reads, its behaviour on a failed read at the end of data, its
 * rejection of wrapping ranges and oversized arrays, and the checked size arithmetic helpers.
 */
#include "support/core/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using support::ByteReader;

TEST(ByteReader, ReadsLittleEndianAndAdvances) {
    // The pairs 01 02 and 03 04 read as 0x0201 and 0x0403. FF FF read as i16 is -1. The bytes 00
    // 00 80 3F form 0x3F800000, which is 1.0f in IEEE 754.
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u16(), 0x0403);
    EXPECT_EQ(r.i16(), -1);
    EXPECT_EQ(r.f32(), 1.0f);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, FailedReadKeepsCursorAndIsSticky) {
    const std::uint8_t bytes[] = {0xAA, 0xBB, 0xCC};
    ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.u8(), 0xAA);
    // Reading four bytes at offset 1 needs [1, 5), but only three bytes exist. The read yields 0
    // and leaves the cursor at 1.
    EXPECT_EQ(r.u32(), 0u);  // only two bytes left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.offset(), 1u);
    EXPECT_EQ(r.failed_at(), 1u);
    EXPECT_EQ(r.error_text(), "unexpected end of data at offset 0x1 while reading [0x1, 0x5)");
    EXPECT_EQ(r.u8(), 0xBB);  // later reads still work but the failure stays
    EXPECT_FALSE(r.ok());
}

TEST(ByteReader, RejectsWrappingRangesAndHugeArrays) {
    const std::uint8_t bytes[16] = {};
    ByteReader r(bytes, sizeof bytes);
    EXPECT_FALSE(r.contains(8, std::numeric_limits<std::size_t>::max()));
    EXPECT_FALSE(r.contains(std::numeric_limits<std::size_t>::max(), 1));
    // An empty range ending exactly at the end of the data counts as contained.
    EXPECT_TRUE(r.contains(16, 0));
    EXPECT_TRUE(r.array(std::numeric_limits<std::size_t>::max() / 2, 4).empty());
    EXPECT_FALSE(r.ok());
    // A count whose byte total wraps around to a small number (4 here).
    ByteReader wrap(bytes, sizeof bytes);
    // With a 64-bit size_t the count is 2^62, and 2^62 * 4 is exactly 2^64, which wraps to 0. An
    // unchecked product would therefore look in range.
    EXPECT_TRUE(wrap.array(std::numeric_limits<std::size_t>::max() / 4 + 1, 4).empty());
    EXPECT_FALSE(wrap.ok());
    EXPECT_EQ(wrap.offset(), 0u);
    ByteReader s(bytes, sizeof bytes);
    EXPECT_EQ(s.array(4, 4).size(), 16u);
    // sub(10, 7) would end at 17, past the 16 bytes; sub(10, 6) ends exactly at 16.
    EXPECT_FALSE(s.sub(10, 7).ok());
    EXPECT_EQ(s.sub(10, 6).size(), 6u);
    EXPECT_FALSE(s.seek(17));
}

TEST(ByteReader, CheckedArithmetic) {
    std::size_t out = 0;
    EXPECT_TRUE(support::checked_multiply(1000, 1000, out));
    EXPECT_EQ(out, 1000000u);
    EXPECT_FALSE(support::checked_multiply(std::numeric_limits<std::size_t>::max(), 2, out));
    EXPECT_FALSE(support::checked_add(std::numeric_limits<std::size_t>::max(), 1, out));
}
