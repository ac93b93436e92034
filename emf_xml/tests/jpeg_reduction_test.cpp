// Photographs larger than the page, decoded at the page's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "emf_xml/core/jpeg_reduction.h"
#include "emf_xml/tests/jpeg_writer.h"

namespace tessik::testing {
namespace {

// The limiting side meets the page and the other is scaled and rounded: 8000 x 6000 gives 6000 *
// 794 / 8000 = 595.5, so 596; 1000 x 100000 gives 11.23, so 11; a side of 1 stays 1.
TEST(FitWithin, KeepsProportionsAndNeverEnlarges) {
    const struct {
        ImageSize image, page, fitted;
    } cases[] = {
        {{100, 50}, {794, 1123}, {100, 50}},
        {{794, 1123}, {794, 1123}, {794, 1123}},
        {{8000, 6000}, {794, 1123}, {794, 596}},
        {{6000, 8000}, {794, 1123}, {794, 1059}},
        {{1000, 100000}, {794, 1123}, {11, 1123}},
        {{100000, 1}, {794, 1123}, {794, 1}},
    };
    for (const auto& c : cases) {
        const ImageSize fitted = FitWithin(c.image, c.page);
        EXPECT_EQ(fitted.width, c.fitted.width) << c.image.width << "x" << c.image.height;
        EXPECT_EQ(fitted.height, c.fitted.height) << c.image.width << "x" << c.image.height;
    }
}

// Every path a test names is recorded in written_ and removed in TearDown, pass or fail, including
// paths never written.
class JpegFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }
    void TearDown() override {
        for (const std::string& path : written_) std::remove(path.c_str());
    }
    // EXPECT rather than ASSERT, so a failed write is reported and the caller still gets the path.
    std::string Gradient(const char* name, std::uint32_t width, std::uint32_t height) {
        const std::string path = Path(name);
        written_.push_back(path);
        EXPECT_TRUE(WriteGradientJpeg(path, width, height));
        return path;
    }
    std::vector<std::string> written_;
};

// 2000 x 1000 into 794 x 1123: the width limits, so the height is 1000 * 794 / 2000 = 397.
TEST_F(JpegFiles, ALargePhotographIsDecodedAtThePagesSize) {
    const std::string path = Gradient("tessik-gradient-2000x1000.jpg", 2000, 1000);
    ReducedImage image;
    ASSERT_EQ(ReadJpegReduced(path, {794, 1123}, image), JpegReduction::kReduced);
    EXPECT_EQ(image.size.width, 794u);
    EXPECT_EQ(image.size.height, 397u);
    // Four bytes a pixel, rows packed with no padding.
    ASSERT_EQ(image.pixels.size(), 794u * 397 * 4);
    // Blue, green, red, 0 at the corners and the middle, within the format's loss.
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &image.pixels[(std::size_t{y} * 794 + x) * 4]; };
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{793u, 396u}, std::pair{397u, 198u}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const std::uint8_t* p = pixel(x, y);
        // The gradient's red runs with x and green with y across the reduced picture, blue stays
        // near 64; 8 allows for the format's loss.
        EXPECT_NEAR(p[2], x * 255.0 / 793, 8);
        EXPECT_NEAR(p[1], y * 255.0 / 396, 8);
        EXPECT_NEAR(p[0], 64, 8);
        EXPECT_EQ(p[3], 0);
    }
}

// 300 x 200 fits the page, so the reader declines it and leaves no pixels; a text file and a
// missing file are both reported as not JPEG.
TEST_F(JpegFiles, SmallOrOtherFilesAreLeftToTheImageLibrary) {
    ReducedImage image;
    EXPECT_EQ(ReadJpegReduced(Gradient("tessik-gradient-small.jpg", 300, 200), {794, 1123}, image),
              JpegReduction::kFitsThePage);
    EXPECT_TRUE(image.pixels.empty());
    const std::string text = Path("tessik-not-a.jpg");
    written_.push_back(text);
    std::ofstream(text) << "not a photograph";
    EXPECT_EQ(ReadJpegReduced(text, {794, 1123}, image), JpegReduction::kNotJpeg);
    EXPECT_EQ(ReadJpegReduced(Path("tessik-missing.jpg"), {794, 1123}, image), JpegReduction::kNotJpeg);
}

TEST_F(JpegFiles, DamagedPhotographsGiveNoPixelsOrAPartialPicture) {
    // 1600 x 1600 is square, so the reduced picture is 794 wide.
    const std::string whole = Gradient("tessik-gradient-cut.jpg", 1600, 1600);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The data cut off half way: the rest of the picture is filled in, never read past.
    std::ofstream(whole, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    ReducedImage image;
    EXPECT_EQ(ReadJpegReduced(whole, {794, 1123}, image), JpegReduction::kReduced);
    EXPECT_EQ(image.size.width, 794u);
    // A header that claims 65000 x 65000 pixels is no photograph to decode.
    std::string claimed = bytes.substr(0, 2000);
    // The search starts after the 2-byte start marker to find the baseline frame header.
    const std::size_t frame = claimed.find("\xFF\xC0", 2);
    ASSERT_NE(frame, std::string::npos);
    // After the marker come 2 length bytes and 1 precision byte, then height and width as
    // big-endian 16-bit values at offsets 5-6 and 7-8.
    claimed[frame + 5] = claimed[frame + 7] = '\xFD';
    claimed[frame + 6] = claimed[frame + 8] = '\xE8';
    const std::string huge = Path("tessik-claims-huge.jpg");
    written_.push_back(huge);
    std::ofstream(huge, std::ios::binary) << claimed;
    EXPECT_EQ(ReadJpegReduced(huge, {794, 1123}, image), JpegReduction::kDamaged);
}

}  // namespace
}  // namespace tessik::testing
