// Previews read per second from the corpus drawings, and what the block cache
// saves: the library's read requests against the reads that reach the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "thumbnail/drawing_library/od_database.h"
#include "thumbnail/streams/read_file_stream.h"
#include "thumbnail/tests/counting_file_layer.h"

namespace {

// Only the top level of the corpus dwg directory is listed, in whatever order the directory
// iterator yields.
std::vector<std::string> corpus_drawings() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(COMPANIONS_CORPUS) + "/dwg"))
        if (entry.path().extension() == ".dwg") paths.push_back(entry.path().string());
    return paths;
}

// Counts the library's requests on top of the cached stream.
class CountingReadStream : public vespari::ReadFileStream {
public:
    using ReadFileStream::ReadFileStream;
    void getBytes(void* buffer, std::uint32_t count) override {
        // Counted before the base stream's cache, so the number includes requests that the cache
        // serves.
        ++requests;
        ReadFileStream::getBytes(buffer, count);
    }
    long requests = 0;
};

void BM_PreviewsFromCorpus(benchmark::State& state) {
    const std::vector<std::string> drawings = corpus_drawings();
    vespari::testing::CountingFileLayer files;
    long previews = 0, requests = 0, bitmaps = 0;
    for (auto _ : state) {
        for (const std::string& path : drawings) {
            // SharedRef takes the first reference to the new stream, so the stream is destroyed
            // when this drawing's pass ends.
            SharedRef<CountingReadStream> stream(new CountingReadStream(files));
            stream->open(path.c_str(), file_modes::kShareDenyNo);
            PreviewThumbnail thumbnail;
            try {
                odDbGetPreviewBitmap(stream.get(), &thumbnail);
            } catch (const OdError&) {
            }
            benchmark::DoNotOptimize(thumbnail.bitmap.data());
            bitmaps += !thumbnail.bitmap.empty();
            requests += stream->requests;
            ++previews;
        }
    }
    state.SetItemsProcessed(previews);
    // The file counts and previews add up across every benchmark iteration, so these ratios are
    // averages per preview over the whole run.
    state.counters["file_reads_per_preview"] = double(files.reads) / double(previews);
    state.counters["requests_per_preview"] = double(requests) / double(previews);
    state.counters["seeks_per_preview"] = double(files.seeks) / double(previews);
    // The average number of bitmaps found per pass over the corpus. Example: 3 passes over 10
    // drawings, with 8 bitmaps in each pass, give 24 / 30 * 10 = 8.
    state.counters["bitmaps_per_pass"] = double(bitmaps) / double(previews) * double(drawings.size());
}
BENCHMARK(BM_PreviewsFromCorpus)->Unit(benchmark::kMillisecond);

// The pattern the cache is for: small reads hopping between a few places.
void BM_SmallReadsAcrossThreePlaces(benchmark::State& state) {
    const std::string path = std::string(COMPANIONS_CORPUS) + "/dwg/AC1024_libredwg_2010_Leader.dwg";
    vespari::testing::CountingFileLayer files;
    SharedRef<vespari::ReadFileStream> stream(new vespari::ReadFileStream(files));
    stream->open(path.c_str(), file_modes::kShareDenyNo);
    const std::int64_t places[] = {13, 150000, 300000};
    long reads_asked = 0;
    // The counts are cleared after open, so only the timed reads are counted.
    files.reset_counts();
    for (auto _ : state) {
        // Each iteration reads 16 bytes at three far-apart offsets; comparing file_reads with the
        // items processed (3 per iteration) shows how many reads reached the file.
        for (std::int64_t p : places) {
            stream->seek(p, kSeekFromStart);
            std::uint8_t bytes[16];
            stream->getBytes(bytes, sizeof bytes);
            benchmark::DoNotOptimize(bytes[0]);
            ++reads_asked;
        }
    }
    state.SetItemsProcessed(reads_asked);
    state.counters["file_reads"] = files.reads;
}
BENCHMARK(BM_SmallReadsAcrossThreePlaces);

}  // namespace

BENCHMARK_MAIN();
