// PNG images larger than the page, decoded a row at a time at the page's size.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "emf_xml/core/png_reduction.h"
#include "emf_xml/tests/png_writer.h"
#include "emf_xml/tests/reduced_image_reference.h"

namespace tessik::testing {
namespace {

// Samples that differ from pixel to pixel and channel to channel, over the
// whole range of the depth.
std::uint16_t Sample(std::uint32_t x, std::uint32_t y, unsigned channel, unsigned depth) {
    const std::uint32_t mixed = (x * 2654435761u) ^ (y * 40503u) ^ (channel * 0x9E3779B9u);
    return static_cast<std::uint16_t>((mixed >> 7) & ((1u << depth) - 1));
}

// A 4-entry palette with alphas on three entries, for every index depth.
const std::vector<std::uint8_t> kPalette = {10, 20, 30, 200, 100, 50, 0, 255, 0, 255, 255, 255,
                                            1, 2, 3, 4, 5, 6, 7, 8, 9, 90, 80, 70};
const std::vector<std::uint8_t> kPaletteAlphas = {255, 0, 128};

// What the sample at (x, y) shows, blue, green, red, over white.
std::array<std::uint8_t, 3> Expected(const PngPlan& plan, std::uint32_t x, std::uint32_t y) {
    const unsigned depth = plan.depth;
    const auto eight = [&](unsigned c) -> unsigned {
        const unsigned v = Sample(x, y, c, depth);
        return depth == 16 ? v >> 8 : v * 255 / ((1u << depth) - 1);
    };
    unsigned r = 0, g = 0, b = 0, a = 255;
    switch (plan.colour_type) {
        case 0:
            r = g = b = eight(0);
            if (!plan.transparency.empty() &&
                Sample(x, y, 0, depth) == (plan.transparency[0] << 8 | plan.transparency[1]))
                a = 0;
            break;
        case 2:
            r = eight(0), g = eight(1), b = eight(2);
            if (!plan.transparency.empty()) {
                bool keyed = true;
                for (unsigned c = 0; c < 3; ++c)
                    keyed = keyed && Sample(x, y, c, depth) ==
                                         (plan.transparency[2 * c] << 8 | plan.transparency[2 * c + 1]);
                if (keyed) a = 0;
            }
            break;
        case 3: {
            const unsigned index = Sample(x, y, 0, depth) % 8;  // indexes past the palette show black
            if (index < kPalette.size() / 3) r = kPalette[3 * index], g = kPalette[3 * index + 1], b = kPalette[3 * index + 2];
            if (index < plan.transparency.size()) a = plan.transparency[index];
            break;
        }
        case 4: r = g = b = eight(0), a = eight(1); break;
        default: r = eight(0), g = eight(1), b = eight(2), a = eight(3); break;
    }
    return {OverWhite(b, a), OverWhite(g, a), OverWhite(r, a)};
}

// Every colour type at every depth it allows, plain and interlaced: an odd
// size, so that some interlacing passes are short or empty, reduced to a page
// that takes several source pixels per result pixel.
TEST(PngReduction, EveryColourTypeAndDepthAveragesToThePage) {
    const struct {
        std::uint8_t colour_type, depth;
        bool keyed;  // with a tRNS chunk
    } cases[] = {{0, 1, false}, {0, 2, false}, {0, 4, false}, {0, 8, false}, {0, 8, true},  {0, 16, false},
                 {0, 16, true}, {2, 8, false}, {2, 8, true},  {2, 16, false}, {2, 16, true}, {3, 1, false},
                 {3, 2, true},  {3, 4, true},  {3, 8, false}, {3, 8, true},  {4, 8, false}, {4, 16, false},
                 {6, 8, false}, {6, 16, false}};
    TemporaryFiles files;
    for (const auto& c : cases)
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "colour type " << int{c.colour_type} << ", depth " << int{c.depth}
                                              << (c.keyed ? ", tRNS" : "") << (interlaced ? ", interlaced" : ""));
            PngPlan plan;
            plan.width = 37, plan.height = 23, plan.colour_type = c.colour_type, plan.depth = c.depth;
            plan.interlaced = interlaced;
            if (c.colour_type == 3) {
                // Palettes smaller than the depth allows, so that some indexes point past them.
                plan.palette = kPalette;
                if (c.keyed) plan.transparency = kPaletteAlphas;
            } else if (c.keyed) {
                // The key is the sample at (3, 4), so that some pixels match it.
                for (unsigned ch = 0; ch < (c.colour_type == 2 ? 3u : 1u); ++ch) {
                    const std::uint16_t v = Sample(3, 4, ch, c.depth);
                    plan.transparency.push_back(static_cast<std::uint8_t>(v >> 8));
                    plan.transparency.push_back(static_cast<std::uint8_t>(v));
                }
            }
            const PngSample sample = [&](std::uint32_t x, std::uint32_t y, unsigned ch) -> std::uint16_t {
                const std::uint16_t v = Sample(x, y, ch, c.depth);
                return c.colour_type == 3 ? v % 8 : v;
            };
            const std::string path = files.Write("tessik-png-case.png", {});
            ASSERT_TRUE(WritePng(path, plan, sample));
            ReducedImage image;
            ASSERT_EQ(ReadPngReduced(path, {12, 12}, image), ImageReduction::kReduced);
            ASSERT_EQ(image.size.width, 12u);
            ASSERT_EQ(image.size.height, 7u);
            const auto expected = ReferenceReduction({37, 23}, {12, 7}, [&](std::uint32_t x, std::uint32_t y) {
                return Expected(plan, x, y);
            });
            EXPECT_EQ(image.pixels, expected);
        }
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutBe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
void FixCrc(std::vector<std::uint8_t>& bytes, std::size_t chunk) {
    const std::uint32_t length = bytes[chunk] << 24 | bytes[chunk + 1] << 16 | bytes[chunk + 2] << 8 | bytes[chunk + 3];
    PutBe32(bytes, chunk + 8 + length, static_cast<std::uint32_t>(crc32(0, bytes.data() + chunk + 4, length + 4)));
}

// Files that are no PNG, that fit the page, and PNGs whose data is damaged.
TEST(PngReduction, OtherDamagedAndHugeFiles) {
    TemporaryFiles files;
    PngPlan plan;
    plan.width = 64, plan.height = 48;
    const std::string good = files.Write("tessik-png-good.png", {});
    ASSERT_TRUE(WritePng(good, plan, [](std::uint32_t x, std::uint32_t y, unsigned c) {
        return static_cast<std::uint16_t>((x * 3 + y * 5 + c * 7) & 0xFF);
    }));
    const std::vector<std::uint8_t> bytes = ReadAll(good);
    constexpr std::size_t kHeaderChunk = 8, kFirstData = 8 + 25;
    ASSERT_EQ(std::string(bytes.begin() + kFirstData + 4, bytes.begin() + kFirstData + 8), "IDAT");
    const std::size_t data_length = bytes[kFirstData + 2] << 8 | bytes[kFirstData + 3];

    const auto changed = [&](auto change) {
        std::vector<std::uint8_t> copy = bytes;
        change(copy);
        return copy;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ImageReduction result;
    } cases[] = {
        {"whole", bytes, ImageReduction::kReduced},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a'}, ImageReduction::kNotThisFormat},
        {"no header chunk", changed([](auto& b) { b.resize(20); }), ImageReduction::kNotThisFormat},
        {"cut in the data", changed([&](auto& b) { b.resize(kFirstData + 8 + data_length / 2); }),
         ImageReduction::kDamaged},
        {"no data", changed([&](auto& b) { b.resize(kFirstData); }), ImageReduction::kDamaged},
        {"a damaged data check value", changed([&](auto& b) { b[kFirstData + 8 + data_length] ^= 1; }),
         ImageReduction::kDamaged},
        {"compressed data changed", changed([&](auto& b) {
             b[kFirstData + 8 + 2] ^= 0xFF;
             FixCrc(b, kFirstData);
         }),
         ImageReduction::kDamaged},
        {"a bad header check value", changed([](auto& b) { b[kHeaderChunk + 8 + 12 + 4] ^= 1; }),
         ImageReduction::kDamaged},
        {"colour type 5", changed([](auto& b) {
             b[kHeaderChunk + 8 + 9] = 5;
             FixCrc(b, kHeaderChunk);
         }),
         ImageReduction::kDamaged},
        {"100000 x 100000 pixels claimed", changed([](auto& b) {
             PutBe32(b, kHeaderChunk + 8, 100000);
             PutBe32(b, kHeaderChunk + 12, 100000);
             FixCrc(b, kHeaderChunk);
         }),
         ImageReduction::kDamaged},
        {"a row of 2^20 + 1 pixels claimed", changed([](auto& b) {
             PutBe32(b, kHeaderChunk + 8, (1u << 20) + 1);
             FixCrc(b, kHeaderChunk);
         }),
         ImageReduction::kDamaged},
        {"0 pixels wide", changed([](auto& b) {
             PutBe32(b, kHeaderChunk + 8, 0);
             FixCrc(b, kHeaderChunk);
         }),
         ImageReduction::kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReducedImage image;
        EXPECT_EQ(ReadPngReduced(files.Write("tessik-png-damaged.png", c.bytes), {16, 16}, image), c.result);
        EXPECT_EQ(image.pixels.empty(), c.result != ImageReduction::kReduced);
    }
    ReducedImage image;
    EXPECT_EQ(ReadPngReduced(good, {64, 48}, image), ImageReduction::kFitsThePage);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(ReadPngReduced(good + ".missing", {16, 16}, image), ImageReduction::kNotThisFormat);
}

// A filter type past the five the format has: the rows are stored (zlib
// level 0), so the first row's filter byte can be changed in place.
TEST(PngReduction, AnUnknownRowFilterIsDamage) {
    TemporaryFiles files;
    PngPlan plan;
    plan.width = 40, plan.height = 30, plan.level = 0;
    const std::string path = files.Write("tessik-png-filter.png", {});
    ASSERT_TRUE(WritePng(path, plan, [](std::uint32_t, std::uint32_t, unsigned) -> std::uint16_t { return 9; }));
    std::vector<std::uint8_t> bytes = ReadAll(path);
    // zlib's 2-byte header, then a stored block's 5-byte header, then row 0's
    // filter byte: the 8th byte of the data, in whichever chunk holds it.
    std::size_t chunk = 8, before = 0;
    for (;;) {
        ASSERT_LT(chunk + 8, bytes.size());
        const std::size_t length = bytes[chunk] << 24 | bytes[chunk + 1] << 16 | bytes[chunk + 2] << 8 | bytes[chunk + 3];
        if (std::string(bytes.begin() + chunk + 4, bytes.begin() + chunk + 8) == "IDAT") {
            if (before + length > 7) break;
            before += length;
        }
        chunk += 12 + length;
    }
    std::uint8_t& filter = bytes[chunk + 8 + 7 - before];
    ASSERT_EQ(filter, 0);
    filter = 5;
    FixCrc(bytes, chunk);
    ReducedImage image;
    EXPECT_EQ(ReadPngReduced(files.Write("tessik-png-filter5.png", bytes), {16, 16}, image), ImageReduction::kDamaged);
}

}  // namespace
}  // namespace tessik::testing
