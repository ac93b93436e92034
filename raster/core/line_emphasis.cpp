#include "raster/core/line_emphasis.h"

#include <cstring>
#include <vector>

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
    // The result of every sample in [low, high], made once: stretched to the
    // full range and rounded half up, as plain rounding does, then the paper
    // threshold. The quotient of the stretch moves by a fixed step and
    // remainder from one sample to the next (no division a pixel: 64-bit
    // division is a library call on 32-bit x86).
    std::vector<std::uint16_t> result(high - low + 1);
    const std::uint32_t divisor = 2 * (high - low), numerator_step = 2 * 65535;
    std::uint32_t quotient = 0, remainder = high - low;
    for (std::uint32_t v = low; v <= high; ++v) {
        const std::uint32_t stretched = stretch ? quotient : v;
        result[v - low] = static_cast<std::uint16_t>(
            stretched < kPaperThreshold ? 0u : 16 * (stretched - kPaperThreshold) + 15);
        if (stretch) {
            quotient += numerator_step / divisor;
            remainder += numerator_step % divisor;
            if (remainder >= divisor) remainder -= divisor, ++quotient;
        }
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::size_t{y} * stride;
        for (std::uint32_t x = 0; x < width; ++x) StoreSample(row + 2 * x, result[LoadSample(row + 2 * x) - low]);
    }
}

}  // namespace raster
