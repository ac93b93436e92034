// The program's own part of a copy or rename: rewriting the exported file.
#include "profile_manager/bench/profile_fixture.h"
#include "profile_manager/core/profile_file.h"

#include <benchmark/benchmark.h>

namespace {

const char kSource[] = "Software\\Veltrana\\Veltrana CAD\\Profiles\\Survey";
const char kTarget[] = "Software\\Veltrana\\Veltrana CAD\\Profiles\\Survey copy";

// Each iteration builds a fresh source and sink, so every pass reads the whole file from its
// start. DoNotOptimize keeps the outcome and the output from being discarded.
void Rewrite(benchmark::State& state, const std::string& file) {
    const ostavel::TextCodec codec = ostavel::TextCodec::Latin1();
    for (auto _ : state) {
        ostavel::MemoryByteSource source(file);
        ostavel::StringByteSink sink;
        // The reserve covers the file plus 64 KiB, room for key paths lengthened by " copy". With
        // 2,001 key lines that is about 10 KB in ANSI and 20 KB in UTF-16.
        sink.text.reserve(file.size() + 64 * 1024);
        auto outcome = ostavel::RewriteProfileText(source, sink, kSource, kTarget, codec);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(sink.text.data());
    }
    // Input bytes per iteration times the iteration count lets the library report throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void BM_RewriteAnsiProfile(benchmark::State& state) {
    // The static text is built once, on the first run, and stays outside the timed loop.
    static const std::string file = ostavel::bench::ProfileExportText(kSource);
    Rewrite(state, file);
}

void BM_RewriteUtf16Profile(benchmark::State& state) {
    // A byte-order mark, then a zero after each ASCII byte, doubles the file's size against the
    // ANSI case.
    static const std::string file = ostavel::bench::AsUtf16File(ostavel::bench::ProfileExportText(kSource));
    Rewrite(state, file);
}

void BM_ReadProfileHeader(benchmark::State& state) {
    static const std::string file = ostavel::bench::AsUtf16File(ostavel::bench::ProfileExportText(kSource));
    const ostavel::TextCodec codec = ostavel::TextCodec::Latin1();
    for (auto _ : state) {
        ostavel::MemoryByteSource source(file);
        // The path given is the profiles root, one level above the profile itself.
        auto header = ostavel::ReadProfileHeaderText(source, "Software\\Veltrana\\Veltrana CAD\\Profiles", codec);
        benchmark::DoNotOptimize(header);
    }
}

// A default value whose closing quote never comes: every following line is
// part of the description until the next key.
void BM_ReadProfileHeaderUnclosedDescription(benchmark::State& state) {
    static const std::string file = [] {
        std::string text = "[HKEY_CURRENT_USER\\Software\\Veltrana\\Veltrana CAD\\Profiles\\Survey]\r\n@=\"";
        // 40,000 lines make the unclosed description large enough to show how reading scales with
        // it.
        for (int i = 0; i < 40000; ++i) text += "a line of the description\r\n";
        return text + "[HKEY_CURRENT_USER\\Next]\r\n";
    }();
    const ostavel::TextCodec codec = ostavel::TextCodec::Latin1();
    for (auto _ : state) {
        ostavel::MemoryByteSource source(file);
        auto header = ostavel::ReadProfileHeaderText(source, "Software\\Veltrana\\Veltrana CAD\\Profiles", codec);
        benchmark::DoNotOptimize(header);
    }
}

BENCHMARK(BM_RewriteAnsiProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteUtf16Profile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProfileHeader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadProfileHeaderUnclosedDescription)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
