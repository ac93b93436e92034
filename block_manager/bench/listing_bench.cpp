// Listing a folder of 1,000 drawings as the block browser does: the folder
// read, the names ordered, and every drawing's preview read and made into a
// thumbnail cell. The drawings mix 8-bit previews, large 32-bit ones, PNG
// previews (their bytes are read; decoding them is the Windows side's),
// none and damaged ones. Reports the bytes read per file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "block_manager/core/drawing_names.h"
#include "block_manager/core/thumbnail_cell.h"
#include "drawing_preview/tests/drawing_fixtures.h"

namespace {

namespace fs = std::filesystem;
using drawing_preview::testing::Bytes;

// With kinds chosen by i % 10, each kind fills 100 of the 1,000 files; every i with i % 50 == 49
// also has i % 10 == 9, so the 20 .dxf files all hold the damaged drawing.
constexpr int kDrawings = 1000;

// A drawing file read with pread, counting what it reads.
class CountingFileSource : public drawing_preview::PreviewSource {
public:
    explicit CountingFileSource(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
        // The length is taken by seeking to the end; if the open failed, it stays 0 and every
        // read_at refuses.
        if (fd_ >= 0) length_ = static_cast<std::uint64_t>(lseek(fd_, 0, SEEK_END));
    }
    ~CountingFileSource() override {
        if (fd_ >= 0) close(fd_);
    }
    std::uint64_t length() override { return length_; }
    bool read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size) override {
        // Testing size against length_ - offset, after offset > length_ is ruled out, cannot wrap:
        // with length 100 and offset 90, a size of 20 is refused because 20 > 10.
        if (fd_ < 0 || offset > length_ || size > length_ - offset) return false;
        const ssize_t got = pread(fd_, out, size, static_cast<off_t>(offset));
        // A short read counts as a failure and adds nothing to bytes_read.
        if (got != static_cast<ssize_t>(size)) return false;
        // Only successful reads are counted, so the figure is the bytes actually delivered to the
        // reader.
        bytes_read += size;
        return true;
    }
    std::uint64_t bytes_read = 0;

private:
    int fd_;
    std::uint64_t length_ = 0;
};

// Builds a 32-bit bitmap from a 24-bit one's 40-byte header, with 4 zero bytes per pixel; 704 x
// 448 gives 40 + 1,261,568 bytes.
Bytes deep_dib(int width, int height) {
    const Bytes dib24 = drawing_preview::testing::make_dib24(width, height, drawing_preview::testing::coordinate_colour);
    Bytes deep(40 + static_cast<std::size_t>(width) * height * 4);
    std::copy(dib24.begin(), dib24.begin() + 40, deep.begin());
    // Byte 14 of the 40-byte bitmap header is the low byte of the bit count.
    deep[14] = 32;
    return deep;
}

// The folder, made once: every tenth drawing of each kind in turn.
const std::string& drawing_folder() {
    // A function-local static: the folder is written once per process, and every later call
    // returns the same path.
    static const std::string folder = [] {
        const fs::path path = fs::temp_directory_path() / "grimbal-listing-bench";
        fs::create_directories(path);
        const Bytes eight_bit = drawing_preview::testing::make_drawing(
            {{1, Bytes(80, 1)},
             {2, drawing_preview::testing::make_dib8(216, 140, 0, [](int x, int y) { return std::uint8_t(x ^ y); },
                                                     [](int i) { return std::uint32_t(i * 0x010101); })},
             {3, Bytes(20000, 7)}});
        const Bytes large = drawing_preview::testing::make_drawing({{2, deep_dib(704, 448)}});
        const Bytes png = drawing_preview::testing::make_drawing({{6, drawing_preview::testing::make_grey_png(256, 160, 90)}});
        const Bytes none = drawing_preview::testing::make_drawing({{1, Bytes(80, 1)}});
        Bytes damaged = eight_bit;
        damaged[drawing_preview::testing::kFixtureSectionAddress + 1] ^= 0xFF;
        const Bytes* kinds[10] = {&eight_bit, &eight_bit, &eight_bit, &eight_bit, &large, &large, &png, &png, &none, &damaged};
        for (int i = 0; i < kDrawings; ++i) {
            const fs::path file = path / ("drawing" + std::to_string(i) + (i % 50 == 49 ? ".dxf" : ".dwg"));
            // Files already there are left as they are, so a rerun reuses the folder without
            // writing it again.
            if (!fs::exists(file)) drawing_preview::testing::write_file(file.string(), *kinds[i % 10]);
        }
        return path.string();
    }();
    return folder;
}

void BM_ListFolderWithThumbnails(benchmark::State& state) {
    const std::string& folder = drawing_folder();
    std::uint64_t bytes = 0, files = 0, cells = 0, pngs = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        // Directory order is not fixed, so the names are put through order_drawing_names as the
        // browser does.
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        names = grimbal::order_drawing_names(std::move(names));
        for (const std::string& name : names) {
            // A new source per file keeps bytes_read to that one file.
            CountingFileSource source(folder + "/" + name);
            grimbal::CellPixels cell;
            std::vector<std::uint8_t> png;
            const grimbal::CellSource found = grimbal::read_thumbnail_cell(source, cell, png);
            benchmark::DoNotOptimize(cell.data());
            // Each comparison adds 1 or 0.
            cells += found == grimbal::CellSource::bitmap;
            pngs += found == grimbal::CellSource::png;
            bytes += source.bytes_read;
            ++files;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(files));
    // Averaged over every file of every iteration, so it is independent of the iteration count.
    state.counters["bytes_read_per_file"] = double(bytes) / double(files);
    // Dividing by the iterations gives the count for a single listing.
    state.counters["cells_per_listing"] = double(cells) / double(state.iterations());
    state.counters["png_previews_per_listing"] = double(pngs) / double(state.iterations());
}
BENCHMARK(BM_ListFolderWithThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
