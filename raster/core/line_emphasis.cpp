#include "raster/core/line_emphasis.h"

#include <cstring>

namespace raster {
namespace {

constexpr std::uint32_t kPaperThreshold = 61440;

std::uint16_t LoadSample(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void StoreSample(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

void ApplyLineEmphasis(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       std::uint32_t stride) {
    if (!pixels || width == 0 || height == 0) return;
    std::uint32_t low = 65535, high = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + std::size_t{y} * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t s = LoadSample(row + 2 * x);
            if (s < low) low = s;
            if (s > high) high = s;
        }
    }
    const bool stretch = low != high && !(low == 0 && high == 65535);
    const std::uint64_t span = high - low;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::size_t{y} * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint64_t v = LoadSample(row + 2 * x);
            // Stretched to the full range and rounded half up, as plain rounding does.
            if (stretch) v = (2 * 65535 * (v - low) + span) / (2 * span);
            StoreSample(row + 2 * x, v < kPaperThreshold ? 0u : static_cast<std::uint32_t>(16 * (v - kPaperThreshold) + 15));
        }
    }
}

}  // namespace raster
