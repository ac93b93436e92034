// The image reducers read bytes in memory exactly as they read a file: the
// same result and the same pixels, damaged input included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "emf_xml/core/bmp_reduction.h"
#include "emf_xml/core/gif_reduction.h"
#include "emf_xml/core/jpeg_reduction.h"
#include "emf_xml/core/png_reduction.h"
#include "emf_xml/tests/gif_writer.h"
#include "emf_xml/tests/jpeg_writer.h"
#include "emf_xml/tests/png_writer.h"
#include "emf_xml/tests/reduced_image_reference.h"

namespace tessik::testing {
namespace {

using Reader = std::function<ImageReduction(const ImageSource&, ImageSize, ReducedImage&)>;

// Lets the JPEG reader stand in the same Reader table as the other formats by mapping its results
// onto ImageReduction; kDamaged leaves the switch and returns kDamaged, as does any value the
// switch does not list.
ImageReduction JpegAsImage(const ImageSource& source, ImageSize page, ReducedImage& out) {
    switch (ReadJpegReduced(source, page, out)) {
        case JpegReduction::kNotJpeg: return ImageReduction::kNotThisFormat;
        case JpegReduction::kFitsThePage: return ImageReduction::kFitsThePage;
        case JpegReduction::kReduced: return ImageReduction::kReduced;
        case JpegReduction::kDamaged: break;
    }
    return ImageReduction::kDamaged;
}

// Reads the whole file as binary, so the written PNG and JPEG can be fed again from memory and
// from a fresh file.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the low `bytes` bytes of value, little-endian: Put(out, 0x1234, 2) appends 0x34 then
// 0x12.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A bottom-up packed bitmap of 8 bits (with a palette) or 24 bits (with
// `table_entries` colours counted before its pixels).
std::vector<std::uint8_t> PackedDib(std::uint32_t width, std::uint32_t height, unsigned bits, std::uint32_t table_entries) {
    std::vector<std::uint8_t> dib;
    // Header size 40, width, a positive height (so rows run bottom-up), 1 plane, the bit count and
    // no compression.
    Put(dib, 40, 4), Put(dib, width, 4), Put(dib, height, 4), Put(dib, 1, 2), Put(dib, bits, 2), Put(dib, 0, 4);
    // Image size left 0, equal horizontal and vertical resolutions, then the colours-used field
    // set to table_entries, which tells the reader how many 4-byte entries come before the pixels.
    Put(dib, 0, 4), Put(dib, 2835, 4), Put(dib, 2835, 4), Put(dib, table_entries, 4), Put(dib, 0, 4);
    // Each entry differs with i, so a reader that misplaces the table gives different pixels.
    for (std::uint32_t i = 0; i < table_entries; ++i) Put(dib, (i * 0x010305u) ^ 0x804020u, 4);
    // Rows are padded to a multiple of 4 bytes: 53 pixels of 24 bits are 1272 bits, (1272 + 31) /
    // 32 * 4 = 160 bytes; at 8 bits, 56 bytes.
    const std::uint32_t stride = (width * bits + 31) / 32 * 4;
    // Padding bytes get the pattern too; at 8 bits these bytes are palette indexes.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < stride; ++x) dib.push_back(static_cast<std::uint8_t>(x * 7 + y * 13));
    return dib;
}

// pixel_offset counts from the start of the DIB, so the file header's offset adds its own 14
// bytes; callers pass 40 plus 4 bytes for each table entry.
std::vector<std::uint8_t> AsBmpFile(const std::vector<std::uint8_t>& dib, std::uint32_t pixel_offset) {
    std::vector<std::uint8_t> file = {'B', 'M'};
    Put(file, static_cast<std::uint32_t>(14 + dib.size()), 4), Put(file, 0, 4), Put(file, 14 + pixel_offset, 4);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

TEST(ImageSources, MemoryGivesWhatTheFileGives) {
    TemporaryFiles files;
    // One path is written twice: the plain PNG is read into memory before the interlaced one
    // overwrites it.
    const std::string png_path = (std::filesystem::temp_directory_path() / "tessik-source-case.png").string();
    PngPlan png;
    png.width = 90, png.height = 61;
    ASSERT_TRUE(WritePng(png_path, png, [](std::uint32_t x, std::uint32_t y, unsigned c) {
        return static_cast<std::uint16_t>((x * 3 + y * 5 + c * 70) & 0xFF);
    }));
    const std::vector<std::uint8_t> png_bytes = FileBytes(png_path);
    png.interlaced = true;
    ASSERT_TRUE(WritePng(png_path, png, [](std::uint32_t x, std::uint32_t y, unsigned c) {
        return static_cast<std::uint16_t>((x * 7 ^ y * 3) + c * 40 & 0xFF);
    }));
    const std::vector<std::uint8_t> interlaced_png = FileBytes(png_path);
    const std::string jpeg_path = (std::filesystem::temp_directory_path() / "tessik-source-case.jpg").string();
    // 200 x 130 is larger than the 24 x 24 page, so the JPEG is reduced rather than left to the
    // library.
    ASSERT_TRUE(WriteGradientJpeg(jpeg_path, 200, 130));
    const std::vector<std::uint8_t> jpeg_bytes = FileBytes(jpeg_path);
    // Both images are held in memory by now; their files are not needed again.
    std::remove(png_path.c_str());
    std::remove(jpeg_path.c_str());
    GifPlan gif;
    // A frame filling a 70 x 50 screen with 16 colours (48 bytes), so GifFile writes a global
    // table.
    gif.screen_width = gif.width = 70, gif.screen_height = gif.height = 50;
    for (unsigned i = 0; i < 16 * 3; ++i) gif.colours.push_back(static_cast<std::uint8_t>(i * 5));
    std::vector<std::uint8_t> indexes(70 * 50);
    for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<std::uint8_t>((i * 7 + i / 70) % 16);
    const std::vector<std::uint8_t> gif_bytes = GifFile(gif, indexes);
    // 53 x 41 exceeds the 24 x 24 page used below, so every bitmap case must reduce.
    const std::vector<std::uint8_t> dib8 = PackedDib(53, 41, 8, 256), dib24 = PackedDib(53, 41, 24, 3);

    // Keeps the first two thirds, e.g. 300 bytes become 200: enough to pass the header checks, too
    // few for all the pixels.
    auto cut = [](std::vector<std::uint8_t> bytes) {
        bytes.resize(bytes.size() * 2 / 3);
        return bytes;
    };
    const struct {
        const char* name;
        Reader read;
        std::vector<std::uint8_t> bytes;
        ImageReduction result;
    } cases[] = {
        {"png", ReadPngReduced, png_bytes, ImageReduction::kReduced},
        {"interlaced png", ReadPngReduced, interlaced_png, ImageReduction::kReduced},
        {"cut png", ReadPngReduced, cut(png_bytes), ImageReduction::kDamaged},
        {"jpeg", JpegAsImage, jpeg_bytes, ImageReduction::kReduced},
        {"cut jpeg", JpegAsImage, cut(jpeg_bytes), ImageReduction::kReduced},  // the decoder fills in the rest
        {"gif", ReadGifReduced, gif_bytes, ImageReduction::kReduced},
        {"bmp of 8 bits", ReadBmpReduced, AsBmpFile(dib8, 40 + 256 * 4), ImageReduction::kReduced},
        {"bmp of 24 bits", ReadBmpReduced, AsBmpFile(dib24, 40 + 3 * 4), ImageReduction::kReduced},
        {"cut bmp", ReadBmpReduced, cut(AsBmpFile(dib24, 40 + 3 * 4)), ImageReduction::kDamaged},
        {"png is no bmp", ReadBmpReduced, png_bytes, ImageReduction::kNotThisFormat},
    };
    // Each case's bytes go both to a file and into an ImageSource over memory; both reads must
    // give the expected result and then the same size and pixels, damaged cases included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReducedImage from_file, from_memory;
        const std::string path = files.Write("tessik-source-case", c.bytes);
        // The path converts to an ImageSource, so the same Reader serves both reads.
        EXPECT_EQ(c.read(path, {24, 24}, from_file), c.result);
        EXPECT_EQ(c.read(ImageSource(c.bytes.data(), c.bytes.size()), {24, 24}, from_memory), c.result);
        EXPECT_EQ(from_memory.size.width, from_file.size.width);
        EXPECT_EQ(from_memory.size.height, from_file.size.height);
        EXPECT_EQ(from_memory.pixels, from_file.pixels);
    }
}

// A packed bitmap gives the pixels of the same bitmap as a file; its colour
// table, counted or implied, lies between the headers and the pixels.
TEST(ImageSources, PackedBitmapReadsLikeItsFile) {
    // pixel_offset is the 40-byte header plus 4 bytes an entry: 256 entries for the palette, 3
    // counted colours, none at 32 bits.
    const struct {
        const char* name;
        std::vector<std::uint8_t> dib;
        std::uint32_t pixel_offset;
    } cases[] = {
        {"8 bits with palette", PackedDib(53, 41, 8, 256), 40 + 256 * 4},
        {"24 bits with counted colours", PackedDib(53, 41, 24, 3), 40 + 3 * 4},
        {"32 bits", PackedDib(53, 41, 32, 0), 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = AsBmpFile(c.dib, c.pixel_offset);
        ReducedImage from_dib, from_file;
        // The DIB has no file header, so the reader must find the pixels after the header and
        // table by itself.
        const ImageReduction dib_result = ReadPackedDibReduced(ImageSource(c.dib.data(), c.dib.size()), {24, 24}, from_dib);
        EXPECT_EQ(ReadBmpReduced(ImageSource(file.data(), file.size()), {24, 24}, from_file), ImageReduction::kReduced);
        EXPECT_EQ(dib_result, ImageReduction::kReduced);
        EXPECT_EQ(from_dib.pixels, from_file.pixels);
        // 53 x 41 is wider than tall, so the width is the side that meets the page.
        EXPECT_EQ(from_dib.size.width, 24u);
    }
    // 20 x 10 already lies within 24 x 24, so nothing is reduced.
    const std::vector<std::uint8_t> small = PackedDib(20, 10, 24, 0);
    ReducedImage image;
    EXPECT_EQ(ReadPackedDibReduced(ImageSource(small.data(), small.size()), {24, 24}, image), ImageReduction::kFitsThePage);
    // 20 bytes cannot hold the 40-byte header, so the bytes are not taken as a bitmap.
    const std::vector<std::uint8_t> cut(small.begin(), small.begin() + 20);
    EXPECT_EQ(ReadPackedDibReduced(ImageSource(cut.data(), cut.size()), {24, 24}, image), ImageReduction::kNotThisFormat);
}

}  // namespace
}  // namespace tessik::testing
