/*
 * Tests the drawing library's preview reader over ReadFileStream. Every corpus drawing must give
 * its preview within a bound on file reads, and damaged or foreign input must raise the library's
 * own error code. Metafile-only drawings must leave the bitmap empty, and odInitialize and
 * odUninitialize must nest by count. preview_of opens a stream through a CountingFileLayer and
 * hands it to odDbGetPreviewBitmap; error_reading turns a thrown OdError into its code.
 */
#include "thumbnail/drawing_library/od_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "drawing_preview/core/packed_dib.h"
#include "thumbnail/streams/read_file_stream.h"
#include "thumbnail/tests/counting_file_layer.h"
#include "drawing_preview/tests/drawing_fixtures.h"

namespace vespari {
namespace {

// An error from open or from odDbGetPreviewBitmap reaches the caller as an OdError, and the
// SharedRef keeps the stream alive across the call.
PreviewThumbnail preview_of(const std::string& path, testing::CountingFileLayer& files) {
    SharedRef<ReadFileStream> stream(new ReadFileStream(files));
    stream->open(path.c_str(), file_modes::kShareDenyNo);
    PreviewThumbnail thumbnail;
    odDbGetPreviewBitmap(stream.get(), &thumbnail);
    return thumbnail;
}

TEST(vespari_drawing_library, EveryCorpusDrawingGivesItsPreviewInFewReads) {
    int drawings = 0, reads = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(COMPANIONS_CORPUS) + "/dwg")) {
        if (entry.path().extension() != ".dwg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        testing::CountingFileLayer files;
        PreviewThumbnail thumbnail;
        ASSERT_NO_THROW(thumbnail = preview_of(entry.path().string(), files));
        ++drawings;
        // The reads are summed for the average printed at the end.
        reads += files.reads;
        // The file start, the section head and end, and the entries' blocks: nothing read twice.
        const std::size_t entry_bytes =
            thumbnail.header.size() + thumbnail.png.size() + thumbnail.metafile.size() + thumbnail.bitmap.size();
        // The integer division allows one extra read per whole 8192-byte block of entry data. For
        // example, entries totalling 20000 bytes allow 4 + 2 = 6 reads.
        EXPECT_LE(static_cast<std::size_t>(files.reads), 4 + entry_bytes / ReadFileStream::kBlockSize);
        // Drawings with no bitmap entry skip the DIB checks.
        if (thumbnail.bitmap.empty()) continue;
        DibLayout layout;
        ASSERT_EQ(describe_packed_dib(thumbnail.bitmap, layout), DibProblem::none);
        // The header must be the 40-byte BITMAPINFOHEADER, and a positive height means rows are
        // stored bottom-up.
        EXPECT_EQ(layout.header_size, 40u);
        EXPECT_GT(layout.height, 0);
        // The pixels must start where plain_pixel_offset places them for these same bytes.
        EXPECT_EQ(layout.pixel_offset, plain_pixel_offset(thumbnail.bitmap));
    }
    // Requiring more than 20 drawings makes an empty or wrong corpus folder fail instead of
    // passing with nothing checked.
    EXPECT_GT(drawings, 20);
    std::printf("%d drawings, %.2f file reads per preview\n", drawings, double(reads) / drawings);
}

LibraryResult error_reading(const testing::Bytes& bytes) {
    // The name carries the run's random seed, so runs with different seeds write different files.
    const std::string path = "/tmp/vespari-library-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    testing::write_file(path, bytes);
    testing::CountingFileLayer files;
    LibraryResult code = eOk;
    // Only OdError is caught, so eOk means the preview was read without one.
    try {
        preview_of(path, files);
    } catch (const OdError& e) {
        code = e.code();
    }
    // The file is removed whether or not the read threw.
    std::remove(path.c_str());
    return code;
}

TEST(vespari_drawing_library, FailuresAreTheLibrarysErrors) {
    const testing::Bytes good_dib = testing::make_dib24(3, 3, testing::coordinate_colour);
    testing::Bytes bad_dib = good_dib;
    // Dropping the final byte cuts the DIB's pixel data short, which must give eInvalidPreview.
    bad_dib.resize(bad_dib.size() - 1);
    testing::Bytes damaged = testing::make_drawing({{2, good_dib}});
    // Inverting the byte at kFixtureSectionAddress must make the reader report a damaged preview
    // section.
    damaged[testing::kFixtureSectionAddress] ^= 0xFF;

    EXPECT_EQ(error_reading(testing::make_drawing({{2, good_dib}})), eOk);
    EXPECT_EQ(error_reading(testing::make_drawing({{3, testing::Bytes(30, 1)}})), eOk);  // metafile only
    // Bytes that do not start like a drawing give eInvalidDrawing, not a section error.
    EXPECT_EQ(error_reading(testing::Bytes{'%', 'P', 'D', 'F'}), eInvalidDrawing);
    EXPECT_EQ(error_reading(damaged), eDamagedPreviewSection);
    EXPECT_EQ(error_reading(testing::make_drawing({{2, bad_dib}})), eInvalidPreview);
}

TEST(vespari_drawing_library, MetafileOnlyDrawingsHaveAnEmptyBitmapPart) {
    testing::CountingFileLayer files;
    const std::string path = "/tmp/vespari-library-wmf";
    testing::write_file(path, testing::make_drawing({{1, testing::Bytes(80, 0)}, {3, testing::Bytes(30, 1)}}));
    const PreviewThumbnail thumbnail = preview_of(path, files);
    std::remove(path.c_str());
    EXPECT_TRUE(thumbnail.bitmap.empty());
    EXPECT_EQ(thumbnail.metafile.size(), 30u);
    // The fixture's drawings report the version string AC1015.
    EXPECT_EQ(thumbnail.version.str(), "AC1015");
}

TEST(vespari_drawing_library, InitialisationNests) {
    // These services do nothing with files; the test observes only the reference count and which
    // services are installed.
    struct NoServices : OdDbSystemServices {
        int refs = 0;
        void addRef() override { ++refs; }
        void release() override { --refs; }
        SharedObjectRef createFile(const OdString&, std::uint32_t, std::uint32_t, std::uint32_t) override { return {}; }
        bool accessFile(const OdString&, int) override { return true; }
        std::int64_t getFileCTime(const OdString&) override { return -1; }
        std::int64_t getFileMTime(const OdString&) override { return 0; }
        std::int64_t getFileSize(const OdString&) override { return -1; }
        OdString formatMessage(unsigned, va_list*) override { return {}; }
        int systemCodePage() const override { return 0; }
        OdString findFile(const OdString&) override { return {}; }
    } services;
    odInitialize(&services);
    // The second initialisation only deepens the nesting and takes no second reference.
    odInitialize(&services);
    EXPECT_EQ(odrxSystemServices(), &services);
    EXPECT_EQ(services.refs, 1);
    // The first uninitialise leaves the services installed; only the one matching the first
    // initialise clears them and drops the reference.
    odUninitialize();
    EXPECT_EQ(odrxSystemServices(), &services);
    odUninitialize();
    EXPECT_EQ(odrxSystemServices(), nullptr);
    EXPECT_EQ(services.refs, 0);
    odUninitialize();  // unmatched: harmless
}

}  // namespace
}  // namespace vespari

namespace vespari {
namespace {

// Inputs kept because they once stood for a way to break the reader: each gives exactly this.
TEST(vespari_drawing_library, RegressionFilesGiveTheirExactResult) {
    // Each file must give exactly its listed code, so a change that fails in a different way still
    // fails the test.
    const std::pair<const char*, LibraryResult> cases[] = {
        {"valid-bitmap.dwg", eOk},
        {"valid-8bit.dwg", eOk},
        {"bitmap-top-down.dwg", eOk},
        {"old-release.dwg", eOk},
        {"address-past-end.dwg", eDamagedPreviewSection},
        {"contents-size-past-end.dwg", eDamagedPreviewSection},
        {"entry-count-beyond-contents.dwg", eDamagedPreviewSection},
        {"end-sentinel-wrong.dwg", eDamagedPreviewSection},
        {"entry-start-past-end.dwg", eDamagedPreviewSection},
        {"file-cut-in-section.dwg", eDamagedPreviewSection},
        {"bitmap-smallest-height.dwg", eInvalidPreview},
        {"bitmap-pixels-cut.dwg", eInvalidPreview},
        {"not-a-drawing.bin", eInvalidDrawing},
    };
    for (auto [file, expected] : cases) {
        const testing::Bytes bytes =
            testing::read_file(std::string(COMPANIONS_SOURCE_ROOT) + "/drawing_preview/fuzz/regressions/" + file);
        // An empty read means the file is missing, and that is reported instead of being tested as
        // input.
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(error_reading(bytes), expected) << file;
    }
}

}  // namespace
}  // namespace vespari
