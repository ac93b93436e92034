// GIF images larger than the page, their first frame decoded a row at a time
// at the page's size.
#include <gtest/gtest.h>

#include "emf_xml/core/area_averager.h"
#include "emf_xml/core/gif_reduction.h"
#include "emf_xml/tests/gif_writer.h"
#include "emf_xml/tests/reduced_image_reference.h"

namespace tessik::testing {
namespace {

// 16 colours; index 5 is the transparent one where the frame has one.
std::vector<std::uint8_t> Colours() {
    std::vector<std::uint8_t> rgb;
    for (unsigned i = 0; i < 16; ++i) rgb.insert(rgb.end(), {std::uint8_t(i * 16), std::uint8_t(255 - i * 9), std::uint8_t(i * i)});
    return rgb;
}

// Runs and repeats, so that the codes stand for strings of the table, and
// enough pixels (in the 300 x 180 frames) to fill it: a clear code mid-frame.
std::uint8_t Index(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x / 3 + y / 2 + (x * y) % 5) % 16); }

TEST(GifReduction, FramesAverageToThePage) {
    const struct {
        const char* what;
        GifPlan plan;
    } cases[] = {
        {"the frame filling the screen", {300, 180, 0, 0, 300, 180}},
        {"interlaced", {300, 180, 0, 0, 300, 180, true}},
        {"a frame inside the screen, local colours, transparency", {160, 100, 7, 5, 150, 90, false, true, 5}},
        {"the same, interlaced", {160, 100, 7, 5, 150, 90, true, true, 5}},
        {"a frame of 1 row", {160, 100, 3, 50, 150, 1, true}},
    };
    TemporaryFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GifPlan plan = c.plan;
        plan.colours = Colours();
        std::vector<std::uint8_t> indexes;
        for (std::uint32_t y = 0; y < plan.height; ++y)
            for (std::uint32_t x = 0; x < plan.width; ++x) indexes.push_back(Index(x, y));
        const ImageSize screen{plan.screen_width, plan.screen_height};
        const ImageSize fitted = FitWithin(screen, {40, 40});
        ReducedImage image;
        ASSERT_EQ(ReadGifReduced(files.Write("tessik-gif-case.gif", GifFile(plan, indexes)), {40, 40}, image),
                  ImageReduction::kReduced);
        ASSERT_EQ(image.size.width, fitted.width);
        ASSERT_EQ(image.size.height, fitted.height);
        const auto expected = [&](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 3> {
            if (x < plan.left || y < plan.top || x >= plan.left + plan.width || y >= plan.top + plan.height)
                return {255, 255, 255};
            const unsigned index = Index(x - plan.left, y - plan.top);
            if (static_cast<int>(index) == plan.transparent) return {255, 255, 255};
            return {plan.colours[3 * index + 2], plan.colours[3 * index + 1], plan.colours[3 * index]};
        };
        EXPECT_EQ(image.pixels, ReferenceReduction(screen, fitted, expected));
    }
}

// A screen of 32768 x 32768 pixels holding a frame one column wide, a few
// hundred bytes of codes: the averager goes through the frame's pixels and
// the page, never the screen's rows.
TEST(GifReduction, WorkFollowsTheFrameNotTheScreen) {
    GifPlan plan{32768, 32768, 100, 0, 1, 32768};
    plan.colours = Colours();
    plan.minimum_code_size = 2;
    plan.colours.resize(12);
    const std::vector<std::uint8_t> indexes(32768, 1);
    const std::vector<std::uint8_t> file = GifFile(plan, indexes);
    ASSERT_LT(file.size(), 1000u);
    TemporaryFiles files;
    ReducedImage image;
    const std::uint64_t before = AreaAverager::WorkDone();
    ASSERT_EQ(ReadGifReduced(files.Write("tessik-gif-claim.gif", file), {256, 256}, image), ImageReduction::kReduced);
    EXPECT_LE(AreaAverager::WorkDone() - before, indexes.size() + 2 * std::uint64_t{256} * 256);
    // Result column 0 holds source columns 0 to 127, one of them (column 100) the frame's.
    const std::uint32_t count = 128 * 128;
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(image.pixels[c], (128 * plan.colours[3 + 2 - c] + (count - 128) * 255 + count / 2) / count) << c;
        EXPECT_EQ(image.pixels[4 + c], 255) << c;
    }
}

TEST(GifReduction, OtherDamagedAndHugeFiles) {
    GifPlan plan{150, 90, 0, 0, 150, 90};
    plan.colours = Colours();
    std::vector<std::uint8_t> indexes;
    for (std::uint32_t y = 0; y < plan.height; ++y)
        for (std::uint32_t x = 0; x < plan.width; ++x) indexes.push_back(Index(x, y));
    const std::vector<std::uint8_t> good = GifFile(plan, indexes);
    const auto changed = [&](auto change) {
        std::vector<std::uint8_t> copy = good;
        change(copy);
        return copy;
    };
    // The frame's descriptor follows the 13-byte screen, 48 bytes of colours and a 7-byte comment.
    constexpr std::size_t kDescriptor = 13 + 48 + 7;
    ASSERT_EQ(good[kDescriptor], 0x2C);
    constexpr std::size_t kMinimumCodeSize = kDescriptor + 10;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ImageReduction result;
    } cases[] = {
        {"whole", good, ImageReduction::kReduced},
        {"not a GIF", {'G', 'I', 'F', '9', '0', 'a', 0, 0, 0, 0, 0, 0, 0}, ImageReduction::kNotThisFormat},
        {"cut in the codes", changed([](auto& b) { b.resize(b.size() - 200); }), ImageReduction::kDamaged},
        {"no frame", changed([&](auto& b) { b.resize(kDescriptor), b.push_back(0x3B); }), ImageReduction::kDamaged},
        {"no colour table", changed([](auto& b) { b[10] = 0; }), ImageReduction::kDamaged},
        {"a minimum code size of 12", changed([&](auto& b) { b[kMinimumCodeSize] = 12; }), ImageReduction::kDamaged},
        {"a first code past the table", changed([&](auto& b) { b[kMinimumCodeSize + 2] = 0xFF; }), ImageReduction::kDamaged},
        {"a 65535 x 65535 screen", changed([](auto& b) { b[6] = b[7] = b[8] = b[9] = 0xFF; }), ImageReduction::kDamaged},
    };
    TemporaryFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReducedImage image;
        EXPECT_EQ(ReadGifReduced(files.Write("tessik-gif-damaged.gif", c.bytes), {40, 40}, image), c.result);
        EXPECT_EQ(image.pixels.empty(), c.result != ImageReduction::kReduced);
    }
    ReducedImage image;
    EXPECT_EQ(ReadGifReduced(files.Write("tessik-gif-small.gif", good), {150, 90}, image), ImageReduction::kFitsThePage);
}

}  // namespace
}  // namespace tessik::testing
