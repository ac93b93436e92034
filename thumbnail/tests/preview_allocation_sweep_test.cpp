// The drawing library's reading of a preview, with the n-th allocation failing
// for n = 1, 2, 3 ... on every corpus drawing: running out of memory is raised
// as such (never taken for "no preview" or a damaged drawing), the file is
// closed on the way out, and the sanitizers see no leak.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <new>

#include "support/testing/allocation_faults.h"
#include "thumbnail/drawing_library/od_database.h"
#include "thumbnail/streams/read_file_stream.h"
#include "thumbnail/tests/counting_file_layer.h"

namespace vespari {
namespace {

class ClosingFileLayer : public testing::CountingFileLayer {
public:
    void close(std::FILE* file) override {
        ++closes;
        CountingFileLayer::close(file);
    }
    int closes = 0;
};

enum class Outcome { read, out_of_memory, library_error };

struct Reading {
    Outcome outcome = Outcome::read;
    PreviewThumbnail thumbnail;
};

Reading ReadPreview(const std::string& path, ClosingFileLayer& files) {
    Reading reading;
    try {
        SharedRef<ReadFileStream> stream(new ReadFileStream(files));
        stream->open(path.c_str(), file_modes::kShareDenyNo);
        odDbGetPreviewBitmap(stream.get(), &reading.thumbnail);
    } catch (const std::bad_alloc&) {
        reading.outcome = Outcome::out_of_memory;
    } catch (const OdError&) {
        reading.outcome = Outcome::library_error;
    }
    return reading;
}

bool SameParts(const PreviewThumbnail& a, const PreviewThumbnail& b) {
    return a.header == b.header && a.bitmap == b.bitmap && a.metafile == b.metafile && a.png == b.png;
}

TEST(vespari_drawing_library, EveryAllocationFailureWhileReadingAPreviewIsRaised) {
    long drawings = 0, points = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(COMPANIONS_CORPUS) + "/dwg")) {
        if (entry.path().extension() != ".dwg") continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(entry.path().filename().string());
        ClosingFileLayer clean_files;
        const Reading clean = ReadPreview(path, clean_files);
        ASSERT_NE(clean.outcome, Outcome::out_of_memory);
        ++drawings;
        const long swept = support::testing::SweepAllocationFailures(
            support::testing::AllocationFaultControl{},
            [&] {
                ClosingFileLayer files;
                Reading reading = ReadPreview(path, files);
                EXPECT_EQ(files.closes, files.opens) << "the drawing stays open";
                return reading;
            },
            [&](long nth, const Reading& reading) {
                SCOPED_TRACE("allocation " + std::to_string(nth) + " failing");
                if (reading.outcome == Outcome::out_of_memory) return;
                // Only a reading that came through whole may have recovered.
                EXPECT_EQ(reading.outcome, clean.outcome);
                EXPECT_TRUE(SameParts(reading.thumbnail, clean.thumbnail)) << "out of memory taken for a preview";
            });
        ASSERT_GE(swept, 0) << "the sweep did not end";
        points += swept;
    }
    EXPECT_GT(drawings, 20);
    std::printf("%ld drawings, %ld failure points swept\n", drawings, points);
}

}  // namespace
}  // namespace vespari
