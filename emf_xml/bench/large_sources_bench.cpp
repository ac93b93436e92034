// Sources that claim or hold more than a page needs, with the time of one read
// and the most memory it holds at once (counted by the allocation functions of
// this program; the JPEG library's own memory is counted by its limit):
//  * the pages of a crafted bundle: 80 bytes that claim 2147483647 pages and
//    name only "File3000000";
//  * a 48-megapixel photograph (8000 x 6000) decoded at the size of an A4 page
//    at 96 dots per inch (794 x 1123);
//  * 48-megapixel PNG (RGB, plain and interlaced) and 24-bit BMP images
//    decoded at the same page's size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <new>
#include <string>

#include "emf_xml/core/bmp_reduction.h"
#include "emf_xml/core/bundle_file.h"
#include "emf_xml/core/jpeg_reduction.h"
#include "emf_xml/core/png_reduction.h"
#include "emf_xml/tests/jpeg_writer.h"
#include "emf_xml/tests/png_writer.h"

namespace {

std::atomic<std::size_t> g_live{0}, g_peak{0};

void Count(std::size_t size) {
    const std::size_t live = g_live.fetch_add(size) + size;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace

// Each block remembers its size in front of it, so that its release can be counted.
void* operator new(std::size_t size) {
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = size;
    Count(size);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    g_live.fetch_sub(*block);
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

const std::string kCraftedBundle =
    "[General]\r\nID=BGP\r\nNbFiles=2147483647\r\n[Files]\r\nFile3000000=drawing.emf\r\n;  80\r\n";

void BM_CraftedBundlePages(benchmark::State& state) {
    std::size_t pages = 0, peak = 0;
    for (auto _ : state) {
        g_peak = g_live.load();
        const std::size_t before = g_live.load();
        const tessik::IniText ini(kCraftedBundle);
        const auto read = tessik::ReadBundlePages(ini, "c:\\bundles\\");
        pages = read.size();
        benchmark::DoNotOptimize(read.data());
        peak = g_peak.load() - before;
    }
    state.counters["bundle_bytes"] = static_cast<double>(kCraftedBundle.size());
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_CraftedBundlePages)->Unit(benchmark::kMicrosecond);

void BM_PhotographAtThePagesSize(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "tessik-bench-48mp.jpg").string();
    if (!std::filesystem::exists(path)) tessik::testing::WriteGradientJpeg(path, 8000, 6000, 85);
    std::size_t peak = 0;
    tessik::ImageSize size;
    for (auto _ : state) {
        g_peak = g_live.load();
        const std::size_t before = g_live.load();
        tessik::ReducedImage image;
        if (tessik::ReadJpegReduced(path, {794, 1123}, image) != tessik::JpegReduction::kReduced)
            state.SkipWithError("not reduced");
        size = image.size;
        peak = g_peak.load() - before;
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["width"] = size.width;
    state.counters["height"] = size.height;
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}
BENCHMARK(BM_PhotographAtThePagesSize)->Unit(benchmark::kMillisecond);

// A picture for the lossless formats: gradients, with a grid of dark lines.
std::uint8_t PictureChannel(std::uint32_t x, std::uint32_t y, unsigned channel) {
    if (x % 400 < 8 || y % 400 < 8) return 20;
    return static_cast<std::uint8_t>(channel == 0 ? x * 255 / 8000 : channel == 1 ? y * 255 / 6000 : (x + y) % 256);
}

std::string LargePng(bool interlaced) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              (interlaced ? "tessik-bench-48mp-interlaced.png" : "tessik-bench-48mp.png")).string();
    if (std::filesystem::exists(path)) return path;
    tessik::testing::PngPlan plan;
    plan.width = 8000, plan.height = 6000, plan.level = 1, plan.interlaced = interlaced;
    tessik::testing::WritePng(path, plan, [](std::uint32_t x, std::uint32_t y, unsigned c) -> std::uint16_t {
        return PictureChannel(x, y, c);
    });
    return path;
}

std::string LargeBmp() {
    const std::string path = (std::filesystem::temp_directory_path() / "tessik-bench-48mp.bmp").string();
    if (std::filesystem::exists(path)) return path;
    const std::uint32_t width = 8000, height = 6000, stride = width * 3;
    const std::uint32_t fields[] = {54 + stride * height, 0, 54, 40, width, height, 0x180001, 0, 0, 0, 0, 0, 0};
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    out.write(reinterpret_cast<const char*>(fields), 52);
    std::string row(stride, '\0');
    for (std::uint32_t i = 0; i < height; ++i) {
        const std::uint32_t y = height - 1 - i;
        for (std::uint32_t x = 0; x < width; ++x)
            for (unsigned c = 0; c < 3; ++c) row[3 * x + c] = static_cast<char>(PictureChannel(x, y, 2 - c));
        out.write(row.data(), stride);
    }
    return path;
}

template <typename Read>
void ReduceLargeImage(benchmark::State& state, const std::string& path, Read read) {
    std::size_t peak = 0;
    tessik::ImageSize size;
    for (auto _ : state) {
        g_peak = g_live.load();
        const std::size_t before = g_live.load();
        tessik::ReducedImage image;
        if (read(path, {794, 1123}, image) != tessik::ImageReduction::kReduced) state.SkipWithError("not reduced");
        size = image.size;
        peak = g_peak.load() - before;
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["width"] = size.width;
    state.counters["height"] = size.height;
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

void BM_PngAtThePagesSize(benchmark::State& state) {
    ReduceLargeImage(state, LargePng(state.range(0) != 0), tessik::ReadPngReduced);
}
BENCHMARK(BM_PngAtThePagesSize)->Arg(0)->Arg(1)->ArgName("interlaced")->Unit(benchmark::kMillisecond);

void BM_BmpAtThePagesSize(benchmark::State& state) { ReduceLargeImage(state, LargeBmp(), tessik::ReadBmpReduced); }
BENCHMARK(BM_BmpAtThePagesSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
