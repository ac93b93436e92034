// Source megapixels per second of each resampler, single thread, reduction
// only (the source is made once, outside the timing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/core/area_resampler.h"
#include "raster/core/line_emphasis.h"
#include "raster/core/view_resampler.h"

namespace {

struct Source {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> palette;
    raster::SourcePixels view;
};

Source MakeSource(raster::SourceLayout layout, std::uint32_t w, std::uint32_t h, bool noise) {
    Source s;
    const std::uint32_t stride = (*raster::RowBytes(layout, w) + 3) / 4 * 4;
    s.bytes.resize(std::size_t{stride} * h);
    std::mt19937 rng(7);
    if (layout == raster::SourceLayout::Coverage1 && !noise) {
        // A drawing scan: paper (set bits) with a line every few dozen pixels each way.
        std::fill(s.bytes.begin(), s.bytes.end(), 0xFF);
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* row = s.bytes.data() + std::size_t{y} * stride;
            if (y % 37 < 2) std::fill(row, row + w / 8, 0);
            for (std::uint32_t x = (y * 7) % 53; x < w; x += 53) row[x / 8] &= ~(0x80 >> (x % 8));
        }
    } else {
        for (auto& b : s.bytes) b = static_cast<std::uint8_t>(rng());
    }
    s.palette.resize(256);
    for (auto& c : s.palette) c = rng();
    s.view = raster::SourcePixels{s.bytes.data(), static_cast<std::ptrdiff_t>(stride), w, h, layout,
                                  s.palette.data(), 256};
    return s;
}

void Reduce(benchmark::State& state, raster::SourceLayout layout, std::uint32_t w, std::uint32_t h,
            std::uint32_t tw, std::uint32_t th, bool emphasis, bool noise = false) {
    const Source source = MakeSource(layout, w, h, noise);
    const auto geometry = *raster::LevelBufferGeometry(raster::LevelLayoutFor(layout), tw, th);
    std::vector<std::uint8_t> target(geometry.size);
    for (auto _ : state) {
        if (!raster::ResampleArea(source.view, tw, th, target.data(), geometry.stride)) state.SkipWithError("declined");
        if (emphasis) raster::ApplyLineEmphasis(target.data(), tw, th, geometry.stride);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["source_MP/s"] =
        benchmark::Counter(double(w) * h / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

using L = raster::SourceLayout;
BENCHMARK_CAPTURE(Reduce, bgr24_8000x6000_to_1000x750, L::Bgr24, 8000, 6000, 1000, 750, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(Reduce, bgr24_8000x6000_to_1234x925, L::Bgr24, 8000, 6000, 1234, 925, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(Reduce, coverage1_20000x14000_to_2000x1400, L::Coverage1, 20000, 14000, 2000, 1400, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(Reduce, coverage1_20000x14000_to_2000x1400_emphasis, L::Coverage1, 20000, 14000, 2000, 1400, true)->Unit(benchmark::kMillisecond);
// Random bits: the worst case for a scan (every word has clear bits).
BENCHMARK_CAPTURE(Reduce, coverage1_noise_20000x14000_to_2000x1400, L::Coverage1, 20000, 14000, 2000, 1400, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, bgra32_8000x6000_to_1234x925, L::Bgra32, 8000, 6000, 1234, 925, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, grey16_8000x6000_to_1234x925, L::Grey16, 8000, 6000, 1234, 925, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, indexed8_8000x6000_to_1234x925, L::Indexed8, 8000, 6000, 1234, 925, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, indexed4_8000x6000_to_1234x925, L::Indexed4, 8000, 6000, 1234, 925, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, argb1555_8000x6000_to_1234x925, L::Argb1555, 8000, 6000, 1234, 925, false)->Unit(benchmark::kMillisecond);

// What a changed view costs after its samples are made: line emphasis of a
// 1280 x 1024 grey view (a stretched range, as a reduced scan gives), and a
// pan of a kept copy at its own scale (one source pixel a view pixel).
void EmphasiseView(benchmark::State& state) {
    constexpr std::uint32_t kWidth = 1280, kHeight = 1024;
    std::vector<std::uint8_t> view(std::size_t{kWidth} * kHeight * 2), samples(view.size());
    std::mt19937 rng(11);
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        const std::uint32_t v = rng() % 8 == 0 ? 3000 + rng() % 60000 : 63000;
        samples[i] = static_cast<std::uint8_t>(v), samples[i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    for (auto _ : state) {
        state.PauseTiming();
        view = samples;
        state.ResumeTiming();
        raster::ApplyLineEmphasis(view.data(), kWidth, kHeight, kWidth * 2);
        benchmark::DoNotOptimize(view.data());
    }
}
BENCHMARK(EmphasiseView)->Unit(benchmark::kMillisecond);

void PanOfAKeptCopy(benchmark::State& state, raster::SourceLayout layout) {
    constexpr std::uint32_t kWidth = 1280, kHeight = 1024;
    const Source copy = MakeSource(layout, 1920, 1536, true);
    std::vector<std::uint8_t> view(std::size_t{kWidth} * kHeight * 4);
    // View pixel d shows copy pixel 300 + d: whole pixels, as a pan by whole view pixels gives.
    const raster::UprightMapping at_its_scale{300, 200, kWidth, kHeight, 0, 0, kWidth, kHeight};
    const bool grey = layout == raster::SourceLayout::Grey16;
    for (auto _ : state) {
        raster::ResampleToView(copy.view, at_its_scale, {0, 0, kWidth, kHeight}, raster::ViewFilter::kSmooth, view.data(),
                               kWidth * (grey ? 2 : 4));
        benchmark::DoNotOptimize(view.data());
    }
}
BENCHMARK_CAPTURE(PanOfAKeptCopy, grey16, L::Grey16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PanOfAKeptCopy, bgr24, L::Bgr24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
