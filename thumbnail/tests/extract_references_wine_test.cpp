// Extract's pictures of every corpus drawing at the sizes a shell asks for,
// kept for the 64-bit tests: the 64-bit thumbnail provider must give the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "thumbnail/tests/com_session.h"
#include "thumbnail/tests/reference_pixels.h"

namespace vespari {
namespace {

using ReferenceTest = testing::RegisteredServerTest;

TEST_F(ReferenceTest, vespari_ExtractPicturesOfTheCorpusAreKeptForThe64BitProvider) {
    std::filesystem::create_directories(VESPARI_REFERENCE_DIR);
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(COMPANIONS_CORPUS) + "/dwg")) {
        if (entry.path().extension() != ".dwg") continue;
        const std::string name = entry.path().filename().string();
        for (int side : {96, 256}) {
            SCOPED_TRACE(name + " at " + std::to_string(side));
            support::unique_hbitmap bitmap = thumbnail_of(entry.path().string(), side, side);
            const testing::Pixels pixels = testing::pixels_of(bitmap.get());
            ASSERT_EQ(pixels.width, side);
            ASSERT_TRUE(testing::save_pixels(testing::reference_file(name, side), pixels));
            ++kept;
        }
    }
    EXPECT_GT(kept, 40);
}

}  // namespace
}  // namespace vespari
