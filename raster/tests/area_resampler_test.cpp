// The resamplers against a brute-force reference: every source pixel's
// overlap with every target pixel, summed in 128-bit integers.
#include "raster/core/area_resampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "raster/core/line_emphasis.h"

namespace raster {
namespace {

// A source image as stored, with `stride` bytes per row and an optional palette of 0xAARRGGBB
// colours. View wraps it in the SourcePixels that the resampler takes.
struct Image {
    SourceLayout layout;
    std::uint32_t width, height;
    std::uint32_t stride;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> palette;

    SourcePixels View() const {
        SourcePixels s;
        s.scan0 = bytes.data();
        s.stride = stride;
        s.width = width;
        s.height = height;
        s.layout = layout;
        // An empty palette is passed as nullptr. The declining test relies on this for an indexed
        // layout with no colours.
        s.palette = palette.empty() ? nullptr : palette.data();
        s.palette_count = static_cast<std::uint32_t>(palette.size());
        return s;
    }
};

// Random pixels; row padding filled with a marker that would show if read.
Image RandomImage(SourceLayout layout, std::uint32_t w, std::uint32_t h, std::uint32_t padding, unsigned seed) {
    Image img{layout, w, h, *RowBytes(layout, w) + padding, {}, {}};
    std::mt19937 rng(seed);
    // Every byte starts as 0xAB, and only the first RowBytes of each row get random values.
    // Padding therefore keeps the marker, and unused bits in the last byte of 1- and 4-bit rows
    // are random, so reading either would show against the reference.
    img.bytes.assign(std::size_t{img.stride} * h, 0xAB);
    const std::uint32_t row = *RowBytes(layout, w);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < row; ++x) img.bytes[std::size_t{y} * img.stride + x] = static_cast<std::uint8_t>(rng());
    if (layout == SourceLayout::Indexed4 || layout == SourceLayout::Indexed8) {
        // Fewer colours than indices: the missing ones read as 0.
        img.palette.resize(layout == SourceLayout::Indexed4 ? 13 : 200);
        for (auto& c : img.palette) c = rng();
    }
    return img;
}

// Channel values of source pixel (x, y) as the resampler must read them.
std::vector<std::uint32_t> ChannelsAt(const Image& img, std::uint32_t x, std::uint32_t y) {
    // One value per channel in stored order: one for coverage and 16-bit grey, three for 24-bit,
    // and four, blue first, for the rest.
    const std::uint8_t* row = img.bytes.data() + std::size_t{y} * img.stride;
    auto colour = [](std::uint32_t c) {
        return std::vector<std::uint32_t>{c & 255, (c >> 8) & 255, (c >> 16) & 255, c >> 24};
    };
    auto from_palette = [&](std::uint32_t i) { return colour(i < img.palette.size() ? img.palette[i] : 0); };
    switch (img.layout) {
    // Bit 7 of each byte is the leftmost pixel: x = 10 reads bit 5 of byte 1.
    case SourceLayout::Coverage1: return {std::uint32_t((row[x / 8] >> (7 - x % 8)) & 1)};
    case SourceLayout::Grey16: return {std::uint32_t(row[2 * x] + 256 * row[2 * x + 1])};
    case SourceLayout::Bgr24: return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    case SourceLayout::Bgra32: return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    // Even x is the high nibble: x = 3 reads the low nibble of byte 1.
    case SourceLayout::Indexed4: return from_palette(x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
    case SourceLayout::Indexed8: return from_palette(row[x]);
    case SourceLayout::Argb1555: {
        std::uint32_t v = row[2 * x] + 256 * row[2 * x + 1];
        // A 5-bit value c becomes c*8+4 unless it is 0, which stays 0: 31 gives 252 and 1 gives
        // 12. The top bit gives alpha 0 or 255.
        auto widen = [](std::uint32_t c) { return c == 0 ? 0 : c * 8 + 4; };
        return {widen(v & 31), widen((v >> 5) & 31), widen((v >> 10) & 31), v >> 15 ? 255u : 0u};
    }
    }
    return {};
}

// Length of the intersection of [a0, a1) and [b0, b1), or 0 when they do not meet.
std::uint64_t Overlap(std::uint64_t a0, std::uint64_t a1, std::uint64_t b0, std::uint64_t b1) {
    std::uint64_t lo = std::max(a0, b0), hi = std::min(a1, b1);
    return hi > lo ? hi - lo : 0;
}

// n/d rounded to nearest, with ties to the even quotient: 3/2 gives 2, 5/2 gives 2, 7/2 gives 4.
std::uint64_t RoundHalfEven(unsigned __int128 n, unsigned __int128 d) {
    unsigned __int128 q = n / d, r = n % d;
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return static_cast<std::uint64_t>(q);
}

// The expected level in its byte layout.
std::vector<std::uint8_t> Reference(const Image& img, std::uint32_t tw, std::uint32_t th, std::uint32_t stride) {
    // Layouts whose level is Grey16 are written as little-endian 16-bit samples, the rest as
    // 4-byte BGRA. The channel count comes from pixel (0,0) because every pixel of a layout has
    // the same count.
    const bool grey = LevelLayoutFor(img.layout) == LevelLayout::Grey16;
    const std::size_t channels = ChannelsAt(img, 0, 0).size();
    std::vector<std::uint8_t> out(std::size_t{stride} * th, 0);
    // Both axes use a common integer grid. Source x spans [x*tw, (x+1)*tw) and target tx spans
    // [tx*W, (tx+1)*W), so every overlap is an exact integer and a target pixel's area is W*H. For
    // 3 to 2, source 1 spans [2,4) and gives 1 unit to each target.
    const std::uint64_t W = img.width, H = img.height;
    for (std::uint32_t ty = 0; ty < th; ++ty)
        for (std::uint32_t tx = 0; tx < tw; ++tx) {
            std::vector<unsigned __int128> sum(channels, 0);
            for (std::uint32_t y = 0; y < H; ++y) {
                const std::uint64_t vy = Overlap(y * th, (y + 1) * std::uint64_t{th}, ty * H, (ty + 1) * H);
                if (!vy) continue;
                for (std::uint32_t x = 0; x < W; ++x) {
                    const std::uint64_t vx = Overlap(x * std::uint64_t{tw}, (x + 1) * std::uint64_t{tw}, tx * W, (tx + 1) * W);
                    if (!vx) continue;
                    auto c = ChannelsAt(img, x, y);
                    // The weighted sum is kept in 128 bits, exact, so rounding happens only once,
                    // in the final division.
                    for (std::size_t k = 0; k < channels; ++k) sum[k] += (unsigned __int128)c[k] * vx * vy;
                }
            }
            std::uint8_t* px = out.data() + std::size_t{ty} * stride;
            if (grey) {
                // Coverage bits of 0 or 1 are scaled to 0..65535 before dividing, while 16-bit
                // grey keeps its own scale. One of two bits set gives 65535/2 = 32767.5, which
                // rounds to 32768.
                const std::uint64_t scale = img.layout == SourceLayout::Coverage1 ? 65535 : 1;
                const std::uint64_t v = RoundHalfEven(sum[0] * scale, W * H);
                px[2 * tx] = v & 255;
                px[2 * tx + 1] = v >> 8;
            } else {
                for (std::size_t k = 0; k < channels; ++k) px[4 * tx + k] = RoundHalfEven(sum[k], W * H);
                // 24-bit sources are given an opaque alpha.
                if (channels == 3) px[4 * tx + 3] = 255;
            }
        }
    return out;
}

// Expects the resampler to accept. If it refuses, the zeroed buffer comes back and the comparison
// fails as well.
std::vector<std::uint8_t> Resample(const SourcePixels& source, std::uint32_t tw, std::uint32_t th, std::uint32_t stride) {
    std::vector<std::uint8_t> out(std::size_t{stride} * th, 0);
    EXPECT_TRUE(ResampleArea(source, tw, th, out.data(), stride));
    return out;
}

std::uint32_t TargetStride(SourceLayout layout, std::uint32_t tw) {
    // The stride of a one-row level in the layout's level format. The reference writes with the
    // same stride, and both buffers start zeroed, so padding compares as zeros.
    return LevelBufferGeometry(LevelLayoutFor(layout), tw, 1)->stride;
}

struct SizeCase {
    std::uint32_t w, h, tw, th;
};

// Ratios that are whole, fractional, one-dimensional, unchanged (5 x 5 to 5 x 5) and close to 1
// (31 x 29 to 30 x 28), with widths such as 13, 17, 65 and 257 that end partway into a packed
// byte.
const SizeCase kSizes[] = {
    {4, 4, 2, 2},     {3, 1, 2, 1},    {7, 5, 3, 2},    {13, 11, 5, 4},  {1, 9, 1, 4},   {9, 1, 4, 1},
    {1, 1, 1, 1},     {17, 3, 17, 1},  {5, 5, 5, 5},    {100, 37, 33, 10}, {65, 7, 64, 3}, {130, 3, 3, 2},
    {200, 2, 7, 1},   {257, 5, 100, 5}, {31, 29, 30, 28}, {96, 64, 12, 8},
};

const SourceLayout kLayouts[] = {SourceLayout::Coverage1, SourceLayout::Grey16,   SourceLayout::Bgr24,
                                 SourceLayout::Bgra32,    SourceLayout::Indexed4, SourceLayout::Indexed8,
                                 SourceLayout::Argb1555};

TEST(raster_area_resampler, MatchesExactReferenceForEveryLayoutAndSize) {
    // Each combination gets its own seed, so cases differ in their pixels while runs stay
    // reproducible.
    unsigned seed = 1;
    for (SourceLayout layout : kLayouts)
        for (const SizeCase& c : kSizes)
            for (std::uint32_t padding : {0u, 3u}) {
                SCOPED_TRACE(testing::Message() << "layout " << int(layout) << " " << c.w << "x" << c.h << " -> "
                                                << c.tw << "x" << c.th << " padding " << padding);
                const Image img = RandomImage(layout, c.w, c.h, padding, seed++);
                const std::uint32_t stride = TargetStride(layout, c.tw);
                EXPECT_EQ(Resample(img.View(), c.tw, c.th, stride), Reference(img, c.tw, c.th, stride));
            }
}

TEST(raster_area_resampler, BottomUpRowsReadThroughNegativeStride) {
    const Image img = RandomImage(SourceLayout::Bgr24, 11, 7, 1, 99);
    // The same pixels seen bottom-up: row 0 of the view is the last stored row.
    Image flipped = img;
    for (std::uint32_t y = 0; y < img.height; ++y)
        std::memcpy(flipped.bytes.data() + std::size_t{y} * img.stride,
                    img.bytes.data() + std::size_t{img.height - 1 - y} * img.stride, img.stride);
    SourcePixels view = flipped.View();
    // scan0 points at the last stored row and the stride is negative, so row y of the view is
    // stored row height-1-y. After the flip that row holds img's row y, so the result must equal
    // img's reference.
    view.scan0 = flipped.bytes.data() + std::size_t{img.height - 1} * img.stride;
    view.stride = -static_cast<std::ptrdiff_t>(img.stride);
    // 16 bytes is a 4-pixel BGRA row.
    EXPECT_EQ(Resample(view, 4, 3, 16), Reference(img, 4, 3, 16));
}

TEST(raster_area_resampler, KnownValues) {
    // 4 x 4 24-bit to 2 x 2: the plain mean of each block, alpha 255.
    Image block{SourceLayout::Bgr24, 4, 4, 12, std::vector<std::uint8_t>(48, 0), {}};
    block.bytes[0] = 40;  // blue of (0,0); the rest of its block is 0
    block.bytes[3 * 3 + 2] = 200;  // red of (3,0)
    // The top-left block averages blue 40 with three zeros, giving 10. The top-right block holds
    // red 200 at (3,0), giving 200/4 = 50 in byte 2 of output pixel 1.
    auto out = Resample(block.View(), 2, 2, 8);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[4 + 2], 50);
    EXPECT_EQ(out[8 + 3], 255);

    // Three pixels to two: the middle one counts half for each (units 2 + 1 of 3).
    Image three{SourceLayout::Bgra32, 3, 1, 12, {0, 0, 0, 0, 90, 90, 90, 90, 0, 0, 0, 0}, {}};
    // Target 0 is (2 x 0 + 1 x 90) / 3 = 30 and target 1 is (1 x 90 + 2 x 0) / 3 = 30, in every
    // channel.
    out = Resample(three.View(), 2, 1, 8);
    EXPECT_EQ(out[0], 30);
    EXPECT_EQ(out[4], 30);

    // Half the area set: 65535 / 2 rounds to the even 32768.
    Image half{SourceLayout::Coverage1, 2, 1, 4, {0x80, 0, 0, 0}, {}};
    out = Resample(half.View(), 1, 1, 4);
    EXPECT_EQ(out[0] | out[1] << 8, 32768);

    // Ties go to the even neighbour: 0.5 -> 0 and 1.5 -> 2.
    Image ties{SourceLayout::Bgra32, 4, 1, 16, {0, 1, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}, {}};
    // Target 0 averages channels (0,1) and (1,2), giving 0.5 and 1.5. Target 1 averages (0,1) and
    // (0,2), giving 0 and 1.5.
    out = Resample(ties.View(), 2, 1, 8);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 2);
}

TEST(raster_area_resampler, Expands1555AndPaletteChannels) {
    // Red 31, green 1, blue 0, alpha bit set; then everything 0.
    Image c1555{SourceLayout::Argb1555, 1, 1, 4, {0x20, 0xFC, 0, 0}, {}};
    // The bytes form 0xFC20, which splits as alpha bit 1, red 31, green 1 and blue 0. Widened,
    // that is blue 0, green 12, red 252 and alpha 255, in BGRA order.
    auto out = Resample(c1555.View(), 1, 1, 4);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 12, 252, 255}));
    Image indexed{SourceLayout::Indexed8, 2, 1, 4, {0, 5, 0, 0}, {0x80402010}};
    // Same size, so each output pixel is its source pixel. Index 0 gives the colour's bytes low
    // byte first, and index 5 gives all zeros, alpha included.
    out = Resample(indexed.View(), 2, 1, 8);  // index 5 lies past the palette
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x10, 0x20, 0x40, 0x80, 0, 0, 0, 0}));
}

TEST(raster_area_resampler, DeclinesWhatItCannotReduce) {
    const Image img = RandomImage(SourceLayout::Bgr24, 8, 6, 0, 5);
    // Each case must return false and leave every 0x5A byte in place.
    std::vector<std::uint8_t> out(4096, 0x5A);
    const std::vector<std::uint8_t> untouched = out;
    struct Case {
        const char* what;
        SourcePixels source;
        std::uint32_t tw, th, stride;
    };
    SourcePixels short_stride = img.View();
    // 23 is below 8 pixels x 3 bytes = 24.
    short_stride.stride = 23;
    SourcePixels no_pixels = img.View();
    no_pixels.scan0 = nullptr;
    SourcePixels huge = img.View();
    // 70000 x 70000 is 4.9 billion pixels, past 2^32. The small real buffer must never be read.
    huge.width = 70000;
    huge.height = 70000;
    huge.stride = 210000;
    SourcePixels no_palette = img.View();
    // Indexed8 with the image's empty palette, so the palette pointer is nullptr.
    no_palette.layout = SourceLayout::Indexed8;
    const Case cases[] = {
        {"wider than source", img.View(), 9, 6, 64}, {"taller than source", img.View(), 8, 7, 64},
        {"empty target", img.View(), 0, 3, 64},      {"target stride short", img.View(), 4, 3, 15},
        {"source stride short", short_stride, 4, 3, 64}, {"no pixels", no_pixels, 4, 3, 64},
        {"area past 32 bits", huge, 4, 3, 64},       {"indexed without palette", no_palette, 4, 3, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ResampleArea(c.source, c.tw, c.th, out.data(), c.stride));
        EXPECT_EQ(out, untouched);
    }
}

TEST(raster_area_resampler, LevelGeometryRefusesOverflow) {
    // Three Grey16 samples take 6 bytes and get a stride of 8. Three by two BGRA pixels take 24
    // bytes. 40000 x 40000 x 4 bytes and a row of 0x40000000 pixels at 4 bytes each exceed 32
    // bits, and zero width is refused.
    EXPECT_EQ(LevelBufferGeometry(LevelLayout::Grey16, 3, 2)->stride, 8u);
    EXPECT_EQ(LevelBufferGeometry(LevelLayout::Bgra32, 3, 2)->size, 24u);
    EXPECT_FALSE(LevelBufferGeometry(LevelLayout::Bgra32, 40000, 40000));
    EXPECT_FALSE(LevelBufferGeometry(LevelLayout::Bgra32, 0x40000000, 1));
    EXPECT_FALSE(LevelBufferGeometry(LevelLayout::Grey16, 0, 1));
}

// One row of little-endian 16-bit samples, with 0xEE filling the rest of stride_samples.
std::vector<std::uint8_t> GreyLevel(std::initializer_list<std::uint16_t> samples, std::uint32_t stride_samples) {
    std::vector<std::uint8_t> bytes(2 * stride_samples, 0xEE);
    std::size_t i = 0;
    for (std::uint16_t s : samples) bytes[2 * i] = s & 255, bytes[2 * i + 1] = s >> 8, ++i;
    return bytes;
}

std::uint16_t Sample(const std::vector<std::uint8_t>& b, std::size_t i) { return b[2 * i] | b[2 * i + 1] << 8; }

TEST(raster_line_emphasis, FullRangeMapsDirectly) {
    auto level = GreyLevel({65535, 58982, 0, 61440, 61441}, 6);
    // The samples span 0..65535, so nothing is stretched. Values below 61440 become 0, and v from
    // 61440 up becomes 16 x (v - 61440) + 15: 61441 gives 31 and 65535 gives 65535.
    ApplyLineEmphasis(level.data(), 5, 1, 12);
    EXPECT_EQ(Sample(level, 0), 65535);  // white stays white
    EXPECT_EQ(Sample(level, 1), 0);      // 10 percent ink is ink
    EXPECT_EQ(Sample(level, 2), 0);
    EXPECT_EQ(Sample(level, 3), 15);
    EXPECT_EQ(Sample(level, 4), 31);
    EXPECT_EQ(level[10], 0xEE);  // padding untouched
    EXPECT_EQ(level[11], 0xEE);
}

TEST(raster_line_emphasis, NarrowRangeIsStretchedFirst) {
    // 1000..3000 stretched: 3000 -> 65535 -> 65535; 2900 -> 62258.25 -> 62258 -> 13103.
    auto level = GreyLevel({1000, 3000, 2900, 2000}, 4);
    // Two rows of two samples with no padding. Low and high are taken over the whole level, from
    // 1000 and 3000 in row 0, and they also apply to 2900 and 2000 in row 1.
    ApplyLineEmphasis(level.data(), 2, 2, 4);
    EXPECT_EQ(Sample(level, 0), 0);
    EXPECT_EQ(Sample(level, 1), 65535);
    EXPECT_EQ(Sample(level, 2), 16 * (62258 - 61440) + 15);
    EXPECT_EQ(Sample(level, 3), 0);
    // A stretched value halfway between two integers rounds up: 1000..1030,
    // 1029 -> 65535 x 29 / 30 = 63350.5 -> 63351.
    auto halfway = GreyLevel({1000, 1030, 1029}, 4);
    ApplyLineEmphasis(halfway.data(), 3, 1, 8);
    EXPECT_EQ(Sample(halfway, 2), 16 * (63351 - 61440) + 15);
    // A uniform level is mapped as it is.
    auto uniform = GreyLevel({62000, 62000}, 2);
    // With low equal to high no stretch is applied, so 62000 maps to 16 x 560 + 15.
    ApplyLineEmphasis(uniform.data(), 2, 1, 4);
    EXPECT_EQ(Sample(uniform, 0), 16 * (62000 - 61440) + 15);
}

TEST(raster_line_emphasis, EverySampleOfARangeAsTheFormulaGives) {
    // Ranges narrow, odd, wide and ending at the top: every sample between
    // low and high against the stretch computed on its own.
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {{1000, 1001}, {7, 40000}, {1, 65535}, {0, 65534}, {30000, 65535}};
    // Every value from low to high appears once in a single row, so the level's minimum and
    // maximum are exactly low and high.
    for (const auto& [low, high] : ranges) {
        std::vector<std::uint8_t> level;
        for (std::uint32_t v = low; v <= high; ++v) level.push_back(static_cast<std::uint8_t>(v)), level.push_back(static_cast<std::uint8_t>(v >> 8));
        const auto width = static_cast<std::uint32_t>(level.size() / 2);
        ApplyLineEmphasis(level.data(), width, 1, width * 2);
        for (std::uint32_t v = low; v <= high; ++v) {
            const std::uint64_t span = high - low;
            // 65535 x (v - low) / span rounded half up in integers: adding span before dividing by
            // 2 x span adds one half.
            const std::uint64_t stretched = (2 * 65535 * std::uint64_t{v - low} + span) / (2 * span);
            const std::uint32_t expected = stretched < 61440 ? 0u : static_cast<std::uint32_t>(16 * (stretched - 61440) + 15);
            ASSERT_EQ(Sample(level, v - low), expected) << low << ".." << high << " at " << v;
        }
    }
}

}  // namespace
}  // namespace raster
