// The averager fed runs of one colour, single pixels and gaps, against the
// average worked out pixel by pixel.
#include <gtest/gtest.h>

#include "emf_xml/core/area_averager.h"
#include "emf_xml/tests/reduced_image_reference.h"

namespace tessik::testing {
namespace {

std::array<std::uint8_t, 3> RunColour(std::uint32_t run) {
    return {static_cast<std::uint8_t>(run * 53), static_cast<std::uint8_t>(200 - run * 7), static_cast<std::uint8_t>(run * 91)};
}

// Each row is cut into runs of the lengths given, in turn, from column
// `start` on; every third run is left out (white), every fifth added a pixel
// at a time. Runs start and end at odd places in the result cells, cover
// several cells, and run past the row's end.
TEST(AreaAverager, RunsCrossingCellsAverageAsTheirPixels) {
    const struct {
        const char* what;
        ImageSize image, target;
        std::uint32_t start;
        std::vector<std::uint32_t> lengths;
        RowOrder order;
    } cases[] = {
        {"short odd runs", {37, 23}, {12, 7}, 0, {1, 2, 3, 5, 7}, RowOrder::kOneDirection},
        {"runs longer than a cell, from column 3", {37, 23}, {12, 7}, 3, {4, 9, 13}, RowOrder::kOneDirection},
        {"rows in any order", {41, 19}, {5, 3}, 1, {6, 11, 2}, RowOrder::kAny},
        {"runs past the row's end", {29, 31}, {8, 9}, 5, {17, 40}, RowOrder::kOneDirection},
        {"a cell of one column", {13, 5}, {13, 1}, 0, {3, 1, 4}, RowOrder::kOneDirection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The colour of every pixel, 255 where no run covers it.
        std::vector<std::array<std::uint8_t, 3>> source(std::size_t{c.image.width} * c.image.height, {255, 255, 255});
        AreaAverager averager(c.image, c.target, c.order);
        std::uint32_t run = 0;
        for (std::uint32_t n = 0; n < c.image.height; ++n) {
            const std::uint32_t y = c.order == RowOrder::kAny ? (n * 7) % c.image.height : n;
            for (std::uint32_t x = c.start; x < c.image.width; ++run) {
                const std::uint32_t length = c.lengths[run % c.lengths.size()];
                const auto colour = RunColour(run);
                if (run % 3 != 2) {
                    for (std::uint32_t i = x; i < std::min(x + length, c.image.width); ++i)
                        source[std::size_t{y} * c.image.width + i] = colour;
                    if (run % 5 == 4) {
                        std::vector<std::uint8_t> bgr;
                        for (std::uint32_t i = 0; i < length; ++i) bgr.insert(bgr.end(), colour.begin(), colour.end());
                        averager.AddRow(y, bgr.data(), x, 1, length);
                    } else {
                        averager.AddRun(y, x, length, colour.data());
                    }
                }
                x += length;
            }
        }
        EXPECT_EQ(averager.Finish().pixels,
                  ReferenceReduction(c.image, c.target, [&](std::uint32_t x, std::uint32_t y) {
                      return source[std::size_t{y} * c.image.width + x];
                  }));
    }
}

}  // namespace
}  // namespace tessik::testing
