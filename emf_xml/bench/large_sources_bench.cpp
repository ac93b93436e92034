// Sources that claim or hold more than a page needs, with the time of one read
// and the most memory it holds at once (counted by the allocation functions of
// this program; the JPEG library's own memory is counted by its limit):
//  * the pages of a crafted bundle: 80 bytes that claim 2147483647 pages and
//    name only "File3000000";
//  * a 48-megapixel photograph (8000 x 6000) decoded at the size of an A4 page
//    at 96 dots per inch (794 x 1123).
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <new>
#include <string>

#include "emf_xml/core/bundle_file.h"
#include "emf_xml/core/jpeg_reduction.h"
#include "emf_xml/tests/jpeg_writer.h"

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

}  // namespace

BENCHMARK_MAIN();
