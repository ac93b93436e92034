/*
 * Turns 1-bit and 16-bit grey two-colour pixels into blue, green, red, alpha bytes. ForCoverage
 * gives the colour of one paper coverage. For the white-ink, black-background pair it is the
 * inverted sample. Otherwise it is a blend from background to ink by the ink fraction, or, with
 * transparency, the ink colour and alpha both scaled by that fraction. 1-bit sources need only the
 * two extreme colours; grey sources reuse the previous sample's colour while it repeats.
 */
#include "raster/core/two_colour.h"

#include <array>
#include <cmath>

namespace raster {
namespace {

struct Bgra {
    std::uint8_t b, g, r, a;
};

Bgra FromHost(std::uint32_t colour) {
    // Host colours are 0x00BBGGRR, so red sits in the low byte and blue in bits 16 to 23; alpha is
    // always opaque here.
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour), 255};
}

std::uint8_t RoundByte(double v) { return static_cast<std::uint8_t>(std::lround(v)); }

// The pixel for a paper coverage s (0 = ink, 65535 = paper).
Bgra ForCoverage(std::uint32_t s, const TwoColours& colours, bool default_pair) {
    if (default_pair) {
        // White ink on a black background: the inverted sample, which as
        // alpha makes paper transparent.
        const auto v = static_cast<std::uint8_t>(255 - (s >> 8));
        return {v, v, v, colours.transparent ? v : std::uint8_t{255}};
    }
    const Bgra ink = FromHost(colours.ink), paper = FromHost(colours.background);
    const double f = (65535.0 - s) / 65535.0;
    if (colours.transparent)
        return {RoundByte(ink.b * f), RoundByte(ink.g * f), RoundByte(ink.r * f), RoundByte(255 * f)};
    // With f 0.5, paper 0 and ink 255 give 127.5, rounded to 128.
    auto mix = [f](std::uint8_t from, std::uint8_t to) { return RoundByte(from + (to - from) * f); };
    return {mix(paper.b, ink.b), mix(paper.g, ink.g), mix(paper.r, ink.r), ink.a};
}

void Store(std::uint8_t* p, Bgra c) { p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a; }

}  // namespace

bool ConvertTwoColour(const SourcePixels& source, const TwoColours& colours, std::uint8_t* out,
                      std::uint32_t out_stride) {
    if (!source.scan0 || !out) return false;
    // Only the low 24 bits are compared, so the unused high byte of a host colour does not matter.
    const bool default_pair = (colours.ink & 0xFFFFFF) == 0xFFFFFF && (colours.background & 0xFFFFFF) == 0;
    if (source.layout == SourceLayout::Coverage1) {
        Bgra ink = ForCoverage(0, colours, default_pair), paper = ForCoverage(65535, colours, default_pair);
        if (!default_pair && colours.transparent) ink = FromHost(colours.ink), paper = {0, 0, 0, 0};
        for (std::uint32_t y = 0; y < source.height; ++y) {
            const std::uint8_t* row = source.scan0 + static_cast<std::ptrdiff_t>(y) * source.stride;
            std::uint8_t* target = out + std::size_t{y} * out_stride;
            for (std::uint32_t x = 0; x < source.width; ++x)
                Store(target + 4 * std::size_t{x}, (row[x >> 3] >> (7 - (x & 7))) & 1 ? paper : ink);
        }
        return true;
    }
    if (source.layout != SourceLayout::Grey16) return false;
    // Scans are long runs of one sample: the colour of the last one is kept.
    std::uint32_t last_sample = 0x10000;
    Bgra last{};
    for (std::uint32_t y = 0; y < source.height; ++y) {
        const std::uint8_t* row = source.scan0 + static_cast<std::ptrdiff_t>(y) * source.stride;
        std::uint8_t* target = out + std::size_t{y} * out_stride;
        for (std::uint32_t x = 0; x < source.width; ++x) {
            const std::uint32_t s = row[2 * x] | row[2 * x + 1] << 8;
            if (s != last_sample) last_sample = s, last = ForCoverage(s, colours, default_pair);
            Store(target + 4 * std::size_t{x}, last);
        }
    }
    return true;
}

}  // namespace raster
