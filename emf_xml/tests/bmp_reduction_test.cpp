// BMP images larger than the page, read a row at a time at the page's size.
#include <gtest/gtest.h>

#include "emf_xml/core/area_averager.h"
#include "emf_xml/core/bmp_reduction.h"
#include "emf_xml/tests/reduced_image_reference.h"

namespace tessik::testing {
namespace {

constexpr std::uint32_t kWidth = 37, kHeight = 23;
constexpr ImageSize kPage{12, 12}, kFitted{12, 7};

std::uint32_t Hash(std::uint32_t x, std::uint32_t y) { return ((x * 2654435761u) ^ (y * 40503u)) >> 5; }

struct BmpPlan {
    std::uint32_t info_size = 40;  // 12 (the 16-bit core header), 40, 108 or 124
    unsigned bits = 24;
    std::uint32_t compression = 0;
    bool top_down = false;
    std::vector<std::uint32_t> masks;  // red, green, blue (alpha): in the header, or after a 40-byte one
};

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The palette entry i: blue, green, red.
std::array<std::uint8_t, 3> PaletteEntry(unsigned i) {
    return {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11), static_cast<std::uint8_t>(i * 101)};
}

// A file with the plan's headers and `pixels` as its stored pixel data.
std::vector<std::uint8_t> BmpFile(const BmpPlan& plan, const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> info;
    Put(info, plan.info_size, 4);
    if (plan.info_size == 12) {
        Put(info, kWidth, 2), Put(info, kHeight, 2), Put(info, 1, 2), Put(info, plan.bits, 2);
    } else {
        Put(info, kWidth, 4), Put(info, plan.top_down ? -static_cast<std::int32_t>(kHeight) : kHeight, 4);
        Put(info, 1, 2), Put(info, plan.bits, 2), Put(info, plan.compression, 4);
        Put(info, static_cast<std::uint32_t>(pixels.size()), 4), Put(info, 2835, 4), Put(info, 2835, 4);
        Put(info, 0, 4), Put(info, 0, 4);
        for (std::uint32_t mask : plan.masks) Put(info, mask, 4);  // after a 40-byte header, or its first fields
        while (info.size() < plan.info_size) info.push_back(0);
    }
    if (plan.bits <= 8)
        for (unsigned i = 0; i < (1u << plan.bits); ++i) {
            const auto entry = PaletteEntry(i);
            info.insert(info.end(), entry.begin(), entry.end());
            if (plan.info_size != 12) info.push_back(0);
        }
    std::vector<std::uint8_t> file = {'B', 'M'};
    Put(file, static_cast<std::uint32_t>(14 + info.size() + pixels.size()), 4);
    Put(file, 0, 4);
    Put(file, static_cast<std::uint32_t>(14 + info.size()), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

unsigned Scaled(std::uint32_t value, std::uint32_t largest) { return (value * 255 + largest / 2) / largest; }

// Every uncompressed layout: each source pixel's stored value comes from
// Hash, and the test says what colour that value stands for.
TEST(BmpReduction, EveryUncompressedLayoutAveragesToThePage) {
    const struct {
        const char* what;
        BmpPlan plan;
    } cases[] = {
        {"1-bit palette", {40, 1}},
        {"4-bit palette", {40, 4}},
        {"8-bit palette", {40, 8}},
        {"8-bit palette, top-down", {40, 8, 0, true}},
        {"8-bit palette, core header", {12, 8}},
        {"16-bit, 5-5-5", {40, 16}},
        {"16-bit, 5-6-5 masks", {40, 16, 3, false, {0xF800, 0x07E0, 0x001F}}},
        {"16-bit, 4-4-4-4 with alpha, version 5 header", {124, 16, 3, false, {0x0F00, 0x00F0, 0x000F, 0xF000}}},
        {"24-bit", {40, 24}},
        {"24-bit, top-down", {40, 24, 0, true}},
        {"32-bit, fourth byte unused", {40, 32}},
        {"32-bit, alpha mask, version 4 header", {108, 32, 3, true, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}},
    };
    TemporaryFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BmpPlan& plan = c.plan;
        const std::size_t stride = (kWidth * plan.bits + 31) / 32 * 4;
        std::vector<std::uint8_t> pixels(stride * kHeight, 0);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            std::uint8_t* row = pixels.data() + stride * (plan.top_down ? y : kHeight - 1 - y);
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const std::uint32_t value = Hash(x, y);
                if (plan.bits < 8) {
                    const unsigned index = value & ((1u << plan.bits) - 1);
                    row[x * plan.bits / 8] |= static_cast<std::uint8_t>(index << (8 - plan.bits - x * plan.bits % 8));
                } else {
                    for (unsigned b = 0; b < plan.bits / 8; ++b) row[x * plan.bits / 8 + b] = static_cast<std::uint8_t>(value >> (8 * b));
                }
            }
        }
        const auto expected = [&](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 3> {
            const std::uint32_t v = Hash(x, y);
            if (plan.bits <= 8) return PaletteEntry(v & ((1u << plan.bits) - 1));
            if (plan.bits == 24) return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
            if (plan.bits == 32 && plan.masks.empty())
                return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
            if (plan.bits == 32) {
                const unsigned a = v >> 24;
                return {OverWhite(v & 0xFF, a), OverWhite((v >> 8) & 0xFF, a), OverWhite((v >> 16) & 0xFF, a)};
            }
            const std::uint32_t w = v & 0xFFFF;
            if (plan.masks.empty())
                return {static_cast<std::uint8_t>(Scaled(w & 31, 31)), static_cast<std::uint8_t>(Scaled((w >> 5) & 31, 31)),
                        static_cast<std::uint8_t>(Scaled((w >> 10) & 31, 31))};
            if (plan.masks.size() == 3)
                return {static_cast<std::uint8_t>(Scaled(w & 31, 31)), static_cast<std::uint8_t>(Scaled((w >> 5) & 63, 63)),
                        static_cast<std::uint8_t>(Scaled(w >> 11, 31))};
            const unsigned a = Scaled(w >> 12, 15);
            return {OverWhite(Scaled(w & 15, 15), a), OverWhite(Scaled((w >> 4) & 15, 15), a),
                    OverWhite(Scaled((w >> 8) & 15, 15), a)};
        };
        ReducedImage image;
        ASSERT_EQ(ReadBmpReduced(files.Write("tessik-bmp-case.bmp", BmpFile(plan, pixels)), kPage, image),
                  ImageReduction::kReduced);
        ASSERT_EQ(image.size.width, kFitted.width);
        ASSERT_EQ(image.size.height, kFitted.height);
        EXPECT_EQ(image.pixels, ReferenceReduction({kWidth, kHeight}, kFitted, expected));
    }
}

// Run-length encoded rows: runs, literals, a delta and ends of lines and of
// the image, for both index sizes; skipped pixels show white.
TEST(BmpReduction, RunLengthRowsAverageToThePage) {
    TemporaryFiles files;
    for (const unsigned bits : {8u, 4u}) {
        SCOPED_TRACE(bits);
        // Row by row from the bottom: row 0 a run of index 1 then 5 literal
        // indexes; row 1 a delta of 3 columns and 2 rows (rows 1 and 2 left
        // white past nothing, row 3 starts at column 3) then a run to the end;
        // then the image ends (the rows above stay white).
        std::vector<std::uint8_t> data;
        const auto literal = [&](std::vector<std::uint8_t> indexes) {
            data.push_back(0);
            data.push_back(static_cast<std::uint8_t>(indexes.size()));
            std::vector<std::uint8_t> packed;
            for (std::size_t i = 0; i < indexes.size(); ++i) {
                if (bits == 8) packed.push_back(indexes[i]);
                else if (i % 2 == 0) packed.push_back(static_cast<std::uint8_t>(indexes[i] << 4));
                else packed.back() |= indexes[i];
            }
            if (packed.size() % 2) packed.push_back(0);
            data.insert(data.end(), packed.begin(), packed.end());
        };
        data.insert(data.end(), {30, static_cast<std::uint8_t>(bits == 8 ? 1 : 0x11)});
        literal({2, 3, 4, 5, 6});
        data.insert(data.end(), {0, 0});          // end of row 0 (2 pixels short)
        data.insert(data.end(), {0, 2, 3, 2});    // row 1 -> row 3, column 3
        data.insert(data.end(), {34, static_cast<std::uint8_t>(bits == 8 ? 7 : 0x77)});
        data.insert(data.end(), {0, 1});          // end of the image
        BmpPlan plan{40, bits, bits == 8 ? 1u : 2u};
        const auto expected = [](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 3> {
            const std::uint32_t from_bottom = kHeight - 1 - y;
            if (from_bottom == 0 && x < 30) return PaletteEntry(1);
            if (from_bottom == 0 && x < 35) return PaletteEntry(2 + (x - 30));
            if (from_bottom == 3 && x >= 3) return PaletteEntry(7);
            return {255, 255, 255};
        };
        ReducedImage image;
        ASSERT_EQ(ReadBmpReduced(files.Write("tessik-bmp-rle.bmp", BmpFile(plan, data)), kPage, image),
                  ImageReduction::kReduced);
        EXPECT_EQ(image.pixels, ReferenceReduction({kWidth, kHeight}, kFitted, expected));
    }
}

// A few bytes of run-length data that claim 30000 x 30000 pixels, with two
// deltas of 255 rows and a run: only the row with pixels is decoded, the rest
// is white without being gone through.
TEST(BmpReduction, BlankRunLengthStretchesCostNothing) {
    BmpPlan plan{40, 8, 1};
    std::vector<std::uint8_t> file = BmpFile(plan, {0, 2, 0, 255, 0, 2, 0, 255, 200, 3, 0, 1});
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(18, 30000), put32(22, 30000);
    TemporaryFiles files;
    ReducedImage image;
    ASSERT_EQ(ReadBmpReduced(files.Write("tessik-bmp-blank.bmp", file), {300, 300}, image), ImageReduction::kReduced);
    ASSERT_EQ(image.size.width, 300u);
    // Row 510 from the bottom falls in result row 294; its first two result
    // pixels take 200 of that row's 100 x 100 source pixels in palette colour 3.
    const auto colour = PaletteEntry(3);
    const std::uint8_t* row = &image.pixels[294u * 300 * 4];
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(row[c], (colour[c] + 99 * 255 + 50) / 100) << c;
        EXPECT_EQ(row[8 + c], 255) << c;
        EXPECT_EQ(image.pixels[c], 255) << c;
    }
}

// Run-length data of a few kilobytes that claims close to 2^30 pixels, each
// row one pixel and a run of 255 then its end: the averager's work follows
// the bytes and the page, not the rows' claimed width.
TEST(BmpReduction, WorkFollowsTheDataNotTheClaimedSize) {
    std::vector<std::uint8_t> data;
    for (int row = 0; row < 1000; ++row) data.insert(data.end(), {1, 5, 255, 9, 0, 0});
    data.insert(data.end(), {0, 1});
    std::vector<std::uint8_t> file = BmpFile({40, 8, 1}, data);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(18, 40000), put32(22, 26843);
    TemporaryFiles files;
    ReducedImage image;
    const std::uint64_t before = AreaAverager::WorkDone();
    ASSERT_EQ(ReadBmpReduced(files.Write("tessik-bmp-claim.bmp", file), {300, 300}, image), ImageReduction::kReduced);
    EXPECT_LE(AreaAverager::WorkDone() - before, 2 * data.size() + 4 * std::uint64_t{300} * 300);
    // The first result pixel of the bottom row takes 134 columns of 133 rows,
    // each row a pixel of colour 5 and 133 of colour 9; the top row is white.
    ASSERT_EQ(image.size.width, 300u);
    ASSERT_EQ(image.size.height, 201u);
    const std::uint8_t* bottom = &image.pixels[std::size_t{200} * 300 * 4];
    const std::uint32_t count = 134 * 133;
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(bottom[c], (133 * PaletteEntry(5)[c] + 133 * 133 * PaletteEntry(9)[c] + count / 2) / count) << c;
        EXPECT_EQ(image.pixels[c], 255) << c;
    }
}

TEST(BmpReduction, OtherDamagedAndHugeFiles) {
    TemporaryFiles files;
    const BmpPlan plan;
    const std::vector<std::uint8_t> pixels((kWidth * 3 + 3) / 4 * 4 * kHeight, 0x80);
    const std::vector<std::uint8_t> good = BmpFile(plan, pixels);
    const auto changed = [&](auto change) {
        std::vector<std::uint8_t> copy = good;
        change(copy);
        return copy;
    };
    const auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ImageReduction result;
    } cases[] = {
        {"whole", good, ImageReduction::kReduced},
        {"not a BMP", {'G', 'I', 'F', '8', '9', 'a'}, ImageReduction::kNotThisFormat},
        {"cut in the headers", changed([](auto& b) { b.resize(30); }), ImageReduction::kNotThisFormat},
        {"cut in the pixels", changed([](auto& b) { b.resize(b.size() - 10); }), ImageReduction::kDamaged},
        {"pixels inside the headers", changed([&](auto& b) { put32(b, 10, 20); }), ImageReduction::kDamaged},
        {"2 planes", changed([](auto& b) { b[26] = 2; }), ImageReduction::kDamaged},
        {"7 bits a pixel", changed([](auto& b) { b[28] = 7; }), ImageReduction::kDamaged},
        {"run-length coded 24 bits", changed([](auto& b) { b[30] = 1; }), ImageReduction::kDamaged},
        {"a top-down run-length image", changed([&](auto& b) {
             b[28] = 8, b[30] = 1;
             put32(b, 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(kHeight)));
         }),
         ImageReduction::kDamaged},
        {"a height of -2^31", changed([&](auto& b) { put32(b, 22, 0x80000000u); }), ImageReduction::kDamaged},
        {"100000 x 100000 pixels claimed", changed([&](auto& b) { put32(b, 18, 100000), put32(b, 22, 100000); }),
         ImageReduction::kDamaged},
        {"a row of 2^20 + 1 pixels claimed", changed([&](auto& b) { put32(b, 18, (1u << 20) + 1); }),
         ImageReduction::kDamaged},
        {"a header of 200 bytes", changed([&](auto& b) { put32(b, 14, 200); }), ImageReduction::kNotThisFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReducedImage image;
        EXPECT_EQ(ReadBmpReduced(files.Write("tessik-bmp-damaged.bmp", c.bytes), kPage, image), c.result);
        EXPECT_EQ(image.pixels.empty(), c.result != ImageReduction::kReduced);
    }
    ReducedImage image;
    EXPECT_EQ(ReadBmpReduced(files.Write("tessik-bmp-small.bmp", good), {kWidth, kHeight}, image),
              ImageReduction::kFitsThePage);
}

}  // namespace
}  // namespace tessik::testing
