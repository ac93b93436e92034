/*
 * Checks that PackPreview and UnpackPreview restore buffers of 16-bit little-endian samples byte
 * for byte, that packing declines input it cannot shrink enough, and that damaged streams fail
 * with zero-filled output. Bytes builds the little-endian buffer and Drawing builds scan-like
 * samples: mostly paper at 65535 with short random marks. Packing takes the byte buffer and a
 * sample count and gives a result that tests false when it declines. Unpacking takes the stream,
 * its length, an output buffer and the same sample count.
 */
#include "raster/core/preview_packing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace raster {
namespace {

// Each sample is stored low byte first: 0x1234 becomes 0x34, 0x12.
std::vector<std::uint8_t> Bytes(const std::vector<std::uint16_t>& samples) {
    std::vector<std::uint8_t> b(2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) b[2 * i] = samples[i] & 255, b[2 * i + 1] = samples[i] >> 8;
    return b;
}

// Mostly paper with lines: the preview of a drawing scan.
std::vector<std::uint16_t> Drawing(std::size_t n, std::size_t run, unsigned seed) {
    // A fixed seed makes each case the same on every run.
    std::mt19937 rng(seed);
    std::vector<std::uint16_t> s(n, 65535);
    // Marks start run to 2*run-1 samples apart. The inner condition draws a new bound on each
    // test, so a mark is 1 to 5 random samples long and is cut off at n.
    for (std::size_t i = 0; i < n; i += run + rng() % run)
        for (std::size_t k = 0; k < 1 + rng() % 5 && i + k < n; ++k) s[i + k] = static_cast<std::uint16_t>(rng());
    return s;
}

TEST(raster_preview_packing, RoundTripsExactly) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> samples;
    };
    std::vector<Case> cases = {
        {"uniform", std::vector<std::uint16_t>(5000, 65535)},
        {"sparse lines", Drawing(40000, 60, 1)},
        {"dense lines", Drawing(7777, 9, 2)},
    };
    // Runs of 127 to 130, 256 and 257 equal samples, each value repeated run times until there are
    // at least 6000 samples.
    for (std::size_t run : {127u, 128u, 129u, 130u, 256u, 257u}) {
        std::vector<std::uint16_t> s;
        for (std::uint16_t v = 0; s.size() < 6000; ++v) s.insert(s.end(), run, v);
        cases.push_back({"runs", s});
    }
    // Literal stretches of exactly 128 and 129 samples between repeats.
    for (std::size_t literal : {128u, 129u}) {
        std::vector<std::uint16_t> s;
        while (s.size() < 6000) {
            // Literal samples count up from 1, so no two neighbours are equal, and each stretch is
            // followed by 300 zeros.
            for (std::size_t k = 0; k < literal; ++k) s.push_back(static_cast<std::uint16_t>(k + 1));
            s.insert(s.end(), 300, 0);
        }
        cases.push_back({"literals", s});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = Bytes(c.samples);
        const auto packed = PackPreview(bytes.data(), c.samples.size());
        ASSERT_TRUE(packed);
        // Every case must pack to at most 70 percent of its raw size; for example, 10000 bytes
        // must pack to 7000 or fewer.
        EXPECT_LE(packed->size(), bytes.size() * 7 / 10);
        EXPECT_EQ(packed->back(), kPackedStreamEnd);
        // The output is prefilled with 0x77, so any byte the unpacker fails to write breaks the
        // comparison.
        std::vector<std::uint8_t> restored(bytes.size(), 0x77);
        EXPECT_TRUE(UnpackPreview(packed->data(), packed->size(), restored.data(), c.samples.size()));
        EXPECT_EQ(restored, bytes);
    }
}

TEST(raster_preview_packing, RefusesWhatDoesNotSaveEnough) {
    std::mt19937 rng(3);
    std::vector<std::uint16_t> noise(10000);
    for (auto& v : noise) v = static_cast<std::uint16_t>(rng());
    const auto noisy = Bytes(noise);
    // Random 16-bit samples rarely repeat, so packing cannot save enough and returns nothing.
    EXPECT_FALSE(PackPreview(noisy.data(), noise.size()));
    // 182 samples give a budget of 127 bytes: too small to bother.
    const auto small = Bytes(std::vector<std::uint16_t>(182, 7));
    // One sample more, 183 samples or 366 bytes, is accepted on the next lines.
    EXPECT_FALSE(PackPreview(small.data(), 182));
    const auto enough = Bytes(std::vector<std::uint16_t>(183, 7));
    EXPECT_TRUE(PackPreview(enough.data(), 183));
}

TEST(raster_preview_packing, DamagedStreamsFillWithZeroAndFail) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stream;
    };
    const Case cases[] = {
        {"no end byte", {0xFF, 1, 2}},
        {"ends right after a repeat control", {0xFF}},
        {"literal past stream", {0x05, 1, 2, 0x80}},
        {"repeat past samples", {0x81, 9, 9, 0x80}},
        {"too few samples", {0x00, 9, 9, 0x80}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four samples are asked for in eight bytes filled with 0x77, and every damaged case must
        // leave bytes 4 to 7 at 0 rather than at the fill.
        std::vector<std::uint8_t> out(8, 0x77);
        EXPECT_FALSE(UnpackPreview(c.stream.data(), c.stream.size(), out.data(), 4));
        for (std::size_t i = 4; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;
    }
    std::vector<std::uint8_t> out(8);
    // Traced: 0xFF with sample 1,2 writes that sample twice, 0x01 takes the two literal samples
    // 3,4 and 5,6, and 0x80 closes the stream after exactly four samples.
    const std::uint8_t exact[] = {0xFF, 1, 2, 0x01, 3, 4, 5, 6, 0x80};
    EXPECT_TRUE(UnpackPreview(exact, sizeof exact, out.data(), 4));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace raster
