// Conversion speed on large synthetic metafiles, against a plain walk that only
// visits the records: input bytes per second and records per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "emf_xml/core/emf_conversion.h"
#include "emf_xml/core/emf_record_walker.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v lowest byte first, whatever the host's byte order.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Pads the record from start to a multiple of 4 bytes, then writes its final length into the size
// field that Begin left as 0 at offset 4.
void Finish(Bytes& b, std::size_t start) {
    while ((b.size() - start) % 4) b.push_back(0);
    const std::uint32_t size = static_cast<std::uint32_t>(b.size() - start);
    std::memcpy(b.data() + start + 4, &size, 4);
}
// Writes the type and a zero size placeholder; the returned offset is what Finish needs to fill
// the size in.
std::size_t Begin(Bytes& b, std::uint32_t type) {
    const std::size_t start = b.size();
    Put32(b, type);
    Put32(b, 0);
    return start;
}

struct Synthetic {
    Bytes bytes;
    std::int64_t records = 0;
};

// Each input is a header record (8 bytes plus 20 values, 88 bytes), whatever body adds, and a
// closing record of 20 bytes; records counts these two besides the body's own.
Synthetic Build(void (*body)(Bytes&, std::int64_t&)) {
    Synthetic s;
    std::size_t at = Begin(s.bytes, 1);
    for (std::uint32_t v : {0u, 0u, 20000u, 20000u, 0u, 0u, 50000u, 50000u, 0x464D4520u, 0x10000u, 0u, 0u, 1u, 0u, 0u,
                            0u, 1024u, 768u, 320u, 240u})
        Put32(s.bytes, v);
    Finish(s.bytes, at);
    s.records = 1;
    body(s.bytes, s.records);
    at = Begin(s.bytes, 14);
    Put32(s.bytes, 0), Put32(s.bytes, 16), Put32(s.bytes, 20);
    Finish(s.bytes, at);
    ++s.records;
    return s;
}

// 4000 poly-lines of 1000 points, half 32-bit, half 16-bit: about 24 MB.
void Polylines(Bytes& b, std::int64_t& records) {
    std::uint32_t seed = 1;
    // Even r writes the wide type with 32-bit coordinates, odd r the other type with 16-bit ones;
    // the 2000 values are 1000 x, y pairs after four zero values and the point count.
    for (int r = 0; r < 4000; ++r, ++records) {
        const bool wide = r % 2 == 0;
        const std::size_t at = Begin(b, wide ? 4 : 87);
        for (int i = 0; i < 4; ++i) Put32(b, 0);
        Put32(b, 1000);
        for (int i = 0; i < 2000; ++i) {
            // A fixed linear congruential sequence from seed 1, so every build gives the same
            // coordinates.
            seed = seed * 1103515245 + 12345;
            if (wide)
                Put32(b, (seed >> 8) % 200000 - 100000);
            else
                Put16(b, static_cast<std::uint16_t>((seed >> 8) % 60000 - 30000));
        }
        Finish(b, at);
    }
}

// 200000 EXTTEXTOUTW records of 24 characters with spacing: about 39 MB.
void Texts(Bytes& b, std::int64_t& records) {
    for (int r = 0; r < 200000; ++r, ++records) {
        const std::size_t at = Begin(b, 84);
        // 76 and 124 are offsets inside the record: 8 + 17 × 4 = 76 bytes come before the 24
        // characters, and 76 + 24 × 2 = 124 before the 24 spacing values.
        for (std::uint32_t v : {10u, 20u, 500u, 40u, 1u, 0x3F800000u, 0x3F800000u, 15u, 35u, 24u, 76u, 0u, 0u, 0u, 0u, 0u,
                                124u})
            Put32(b, v);
        // Every third character is é, so the text is not plain ASCII.
        for (int i = 0; i < 24; ++i) Put16(b, static_cast<std::uint16_t>(i % 3 == 0 ? u'\u00e9' : u'a' + i));
        for (int i = 0; i < 24; ++i) Put32(b, 9);
        Finish(b, at);
    }
}

// 2000000 small records (colours, moves, selections, state): about 28 MB.
void SmallRecords(Bytes& b, std::int64_t& records) {
    for (int r = 0; r < 2000000; ++r, ++records) {
        // Four record kinds in turn, each 12 or 16 bytes once finished.
        switch (r % 4) {
            case 0: { const std::size_t at = Begin(b, 24); Put32(b, 0x00112233); Finish(b, at); break; }
            case 1: { const std::size_t at = Begin(b, 27); Put32(b, r); Put32(b, -r); Finish(b, at); break; }
            case 2: { const std::size_t at = Begin(b, 37); Put32(b, r % 8); Finish(b, at); break; }
            default: { const std::size_t at = Begin(b, 18); Put32(b, 1); Finish(b, at); break; }
        }
    }
}

const Synthetic& Input(int which) {
    // All three inputs are built together on first use and kept for the rest of the run; which
    // must be 0, 1 or 2, as DenseRange(0, 2) gives.
    static const Synthetic inputs[] = {Build(Polylines), Build(Texts), Build(SmallRecords)};
    return inputs[which];
}

void Report(benchmark::State& state, const Synthetic& input) {
    // Bytes of one iteration times the iterations, which the library reports as bytes per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.bytes.size()));
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(input.records), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = static_cast<double>(input.bytes.size()) / 1e6;
}

void Conversion(benchmark::State& state) {
    const Synthetic& input = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tessik::XmlDocument document = tessik::ConvertMetafile(input.bytes, "bench.emf", {});
        benchmark::DoNotOptimize(document.text);
        // The text is released every iteration so memory does not build up across them.
        std::free(document.text);
    }
    Report(state, input);
}

// The walk alone: every record visited and dispatched, nothing translated.
void PlainWalk(benchmark::State& state) {
    const Synthetic& input = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tessik::EmfRecordWalker walker(nullptr);
        benchmark::DoNotOptimize(walker.Walk(input.bytes));
    }
    Report(state, input);
}

// Arguments: 0 poly-lines, 1 text, 2 small records.
BENCHMARK(Conversion)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same three inputs as Conversion, so the two rows of each argument compare directly.
BENCHMARK(PlainWalk)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
