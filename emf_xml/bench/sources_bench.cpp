// Sources beyond plain metafiles, on fixed synthetic inputs:
//  * a gzip-compressed metafile of 50 MB (random polyline points, so that it
//    hardly compresses): decompression alone, and decompression with the
//    conversion of its records, with the peak resident memory of the run;
//  * a 5 MB plain text: reading it and laying out the first page only, which
//    is all a conversion needs (measured with a fixed-width stand-in for fonts).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "emf_xml/core/emf_conversion.h"
#include "emf_xml/core/gzip_source.h"
#include "emf_xml/core/text_document.h"
#include "emf_xml/core/text_layout.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Header, POLYLINE16 records of 1000 random points each, end of file: `target` bytes or a little more.
Bytes RandomMetafile(std::size_t target) {
    Bytes b;
    // The header's offset, kept so its size field can be written once all records are known.
    const std::size_t header = b.size();
    // Type 1 and a header of 88 bytes: the 2 + 8 + 4 + 4 + 4 values written here are 22 words of 4
    // bytes.
    Put32(b, 1), Put32(b, 88);
    for (int v : {0, 0, 32767, 32767, 0, 0, 100000, 100000}) Put32(b, static_cast<std::uint32_t>(v));
    Put32(b, 0x464D4520), Put32(b, 0x10000), Put32(b, 0), Put32(b, 0);
    Put32(b, 1), Put32(b, 0), Put32(b, 0), Put32(b, 0);
    for (int v : {1024, 768, 320, 240}) Put32(b, static_cast<std::uint32_t>(v));
    std::mt19937 random(12345);
    while (b.size() < target) {
        // Each record is 28 + 4000 = 4028 bytes: type, size, four zero values and the count, then
        // 1000 random 32-bit words, each one point of two 16-bit coordinates.
        Put32(b, 87), Put32(b, 28 + 4000);
        for (int i = 0; i < 4; ++i) Put32(b, 0);
        Put32(b, 1000);
        for (int i = 0; i < 1000; ++i) Put32(b, random());
    }
    // A closing record of 20 bytes.
    Put32(b, 14), Put32(b, 20), Put32(b, 0), Put32(b, 16), Put32(b, 20);
    const std::uint32_t total = static_cast<std::uint32_t>(b.size());
    // The header field at offset 48 takes the byte count of the whole metafile, known only once
    // the loop has ended.
    std::memcpy(b.data() + header + 48, &total, 4);
    return b;
}

const std::string& CompressedMetafile() {
    // Computed once per run; the file is written again only when it is missing or under 50,000,000
    // bytes, such as one cut short by an earlier run.
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "tessik-bench-50mb.emz").string();
        if (!std::filesystem::exists(file) || std::filesystem::file_size(file) < 50'000'000) {
            // 52 MiB of random points, written at compression level 1 by the "wb1" mode.
            const Bytes metafile = RandomMetafile(std::size_t{52} << 20);
            gzFile out = gzopen(file.c_str(), "wb1");
            gzwrite(out, metafile.data(), static_cast<unsigned>(metafile.size()));
            gzclose(out);
        }
        return file;
    }();
    return path;
}

// Peak resident memory since the last reset, in MB (Linux).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    // 0 when the line is absent, as on systems without /proc.
    return 0;
}

void BM_GzipMetafileDecompress(benchmark::State& state) {
    const std::string& path = CompressedMetafile();
    std::size_t bytes = 0;
    // Reset before the loop, so peak_MB covers this benchmark's iterations only.
    ResetPeakMemory();
    for (auto _ : state) {
        Bytes content;
        if (tessik::ReadGzipFile(path, content) != tessik::GzipStatus::kComplete) state.SkipWithError("read failed");
        bytes = content.size();
        benchmark::DoNotOptimize(content.data());
    }
    state.counters["content_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["peak_MB"] = PeakMemoryMb();
    // Counts the decompressed bytes, not the compressed file's.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
// Three iterations only, since each one inflates the whole file.
BENCHMARK(BM_GzipMetafileDecompress)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GzipMetafileToXml(benchmark::State& state) {
    const std::string& path = CompressedMetafile();
    std::size_t xml = 0;
    ResetPeakMemory();
    for (auto _ : state) {
        Bytes content;
        if (tessik::ReadGzipFile(path, content) != tessik::GzipStatus::kComplete) state.SkipWithError("read failed");
        tessik::XmlDocument document = tessik::ConvertMetafile(content, "bench.emz", {});
        // Only the XML length of the last iteration is reported.
        xml = document.length;
        std::free(document.text);
    }
    state.counters["xml_MB"] = static_cast<double>(xml) / (1 << 20);
    state.counters["peak_MB"] = PeakMemoryMb();
}
BENCHMARK(BM_GzipMetafileToXml)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every style gets the same metrics, and text is 6 units per UTF-16 unit, so "quick" is 30 wide;
// the time measured is then the paginator's, not a font's.
class FixedMeasurer : public tessik::TextMeasurer {
public:
    tessik::FontMetrics Metrics(const tessik::TextStyle&) override { return {11, 3}; }
    std::int32_t Width(const tessik::TextStyle&, std::u16string_view text) override {
        return static_cast<std::int32_t>(text.size()) * 6;
    }
};

void BM_TextFirstPage(benchmark::State& state) {
    std::string text;
    std::mt19937 random(7);
    static const char* const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "page", "layout"};
    // About 5 MiB of lines of twelve words from a fixed seed, built outside the timed loop.
    while (text.size() < (std::size_t{5} << 20)) {
        for (int i = 0; i < 12; ++i) (text += kWords[random() % 10]) += ' ';
        text += "\r\n";
    }
    for (auto _ : state) {
        // The whole text is read each iteration, though only its first page is laid out.
        const tessik::TextDocument document = tessik::ReadPlainText(text, {}, nullptr);
        FixedMeasurer measurer;
        tessik::TextPaginator paginator(document, measurer, tessik::LayoutFrame{94, 94, 700, 1029, 48});
        tessik::TextPage page;
        paginator.NextPage(page);
        benchmark::DoNotOptimize(page.pieces.data());
    }
    // The rate is over the whole text, not over the one page laid out.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
