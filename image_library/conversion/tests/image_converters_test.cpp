/*
 * Drives the three converters end to end on files in a per-test scratch folder and checks what
 * they print, whether they write a destination, and what that destination holds. RunConverter is
 * the common path: it writes the source bytes, deletes any old destination, captures standard
 * output and error around the call, then reads back whatever file appeared. BMP inputs are built
 * with MakeBmp and JPEGs with MakeJpeg. JPEG outputs are checked by decoding them with DecodeJpeg,
 * so sample comparisons allow a small tolerance for lossy coding. Within one test the same source
 * and destination names are reused from case to case.
 */
#include "image_library/conversion/core/image_converters.h"

#include <gtest/gtest.h>

#include "image_library/conversion/tests/conversion_fixtures.h"

using namespace zandor;
using namespace zandor::testing;

namespace {

using Converter = void (*)(const char*, const char*);

// One converter run: the captured standard output and error, whether the destination exists
// afterwards, and its bytes when it does (empty otherwise).
struct ConvertOutcome {
    std::string out, err;
    bool destination_written;
    Bytes destination;
};

// Every call reuses dir/source and dir/destination, so a test's cases overwrite each other's
// files. Deleting the destination first keeps a file from an earlier case from counting as this
// run's output. Both streams are captured only around the converter call, so writing and reading
// the files adds nothing to them.
ConvertOutcome RunConverter(Converter convert, const std::string& dir, const Bytes& source) {
    const std::string src = dir + "/source", dst = dir + "/destination";
    std::remove(dst.c_str());
    WriteFileBytes(src, source);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    convert(src.c_str(), dst.c_str());
    ConvertOutcome o;
    o.out = ::testing::internal::GetCapturedStdout();
    o.err = ::testing::internal::GetCapturedStderr();
    o.destination_written = FileExists(dst);
    if (o.destination_written) o.destination = ReadFileBytes(dst);
    return o;
}

// Builds height rows of width * bytes_per_pixel copies of value with no row padding; e.g.
// SolidRows(4, 2, 3, 9) is two rows of twelve 9s.
std::vector<Bytes> SolidRows(int width, int height, int bytes_per_pixel, std::uint8_t value) {
    return std::vector<Bytes>(height, Bytes(static_cast<std::size_t>(width) * bytes_per_pixel, value));
}

std::vector<std::uint32_t> ColourPalette() {
    std::vector<std::uint32_t> palette(256);
    // Gives each index a colour whose channels differ from the index, so a grey output can be told
    // from a palette lookup: for index 200, red is 200 * 37 & 255 = 232, green is 200 * 91 & 255 =
    // 24 and blue is 255 - 200 = 55, packed as 0x00RRGGBB.
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = (i * 37 & 255) << 16 | (i * 91 & 255) << 8 | (255 - i);
    return palette;
}

}  // namespace

// Each converter, given a path that does not exist or an empty path, prints the open error exactly
// once on standard output and leaves no destination.
TEST(Converters, MissingSourcePrintsOpenErrorOnceAndWritesNothing) {
    const std::string dir = ScratchDir("missing");
    for (Converter convert : {ConvertBmpToJpeg, ConvertBmpToJpegExpanded, ConvertJpegToBmp}) {
        const std::string dst = dir + "/out";
        ::testing::internal::CaptureStdout();
        convert((dir + "/no-such-file").c_str(), dst.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Open file error!\n");
        EXPECT_FALSE(FileExists(dst));
        ::testing::internal::CaptureStdout();
        // The empty path takes the same route as a missing file.
        convert("", dst.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Open file error!\n");
    }
}

// Every BMP here must give nothing on standard output and no destination, from either BMP
// converter: depths 4, 16 and 32, an 8-bit file with only 16 palette entries, a negative height,
// zero or huge dimensions, and files cut inside the rows, the headers or the palette.
TEST(Converters, RefusedBmpSourcesAreSilentAndWriteNothing) {
    const std::string dir = ScratchDir("refused");
    Bytes good24 = MakeBmp(4, 2, 24, SolidRows(4, 2, 3, 9));
    // Dropping the last 5 bytes leaves the pixel data shorter than the headers announce.
    Bytes truncated_rows(good24.begin(), good24.end() - 5);
    // Only the first 40 bytes remain, fewer than the 54 header bytes that precede the palette in
    // the 8-bit tests below.
    Bytes truncated_headers(good24.begin(), good24.begin() + 40);
    Bytes pal8 = MakeBmp(4, 2, 8, SolidRows(4, 2, 1, 3), ColourPalette());
    // 600 bytes ends partway through the 1024-byte palette of 256 four-byte entries that follows
    // the headers.
    Bytes truncated_palette(pal8.begin(), pal8.begin() + 600);
    struct Case {
        const char* what;
        Bytes bmp;
    } cases[] = {
        {"4-bit", MakeBmp(4, 2, 4, SolidRows(2, 2, 1, 0), std::vector<std::uint32_t>(16))},
        {"16-bit", MakeBmp(4, 2, 16, SolidRows(4, 2, 2, 0))},
        {"32-bit", MakeBmp(4, 2, 32, SolidRows(4, 2, 4, 0))},
        {"8-bit with a 16-entry palette", MakeBmp(4, 2, 8, SolidRows(4, 2, 1, 0), std::vector<std::uint32_t>(16))},
        {"top-down", MakeBmp(4, -2, 24, SolidRows(4, 2, 3, 0))},
        {"zero width", MakeBmp(0, 2, 24, {})},
        {"absurd size", MakeBmp(0x7FFFFFFF, 0x7FFFFFFF, 24, {})},
        {"rows cut short", truncated_rows},
        {"headers cut short", truncated_headers},
        {"palette cut short", truncated_palette},
        {"empty file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Converter convert : {ConvertBmpToJpeg, ConvertBmpToJpegExpanded}) {
            ConvertOutcome o = RunConverter(convert, dir, c.bmp);
            EXPECT_EQ(o.out, "");
            EXPECT_FALSE(o.destination_written);
        }
    }
}

// An 8-bit BMP becomes a one-component JPEG of the raw indices through ConvertBmpToJpeg, and a
// three-component JPEG of the palette colours through ConvertBmpToJpegExpanded.
TEST(Converters, EightBitBmpGreyIndicesOrPaletteColours) {
    const std::string dir = ScratchDir("pal8");
    Bytes bmp = MakeBmp(16, 8, 8, SolidRows(16, 8, 1, 200), ColourPalette());

    ConvertOutcome grey = RunConverter(ConvertBmpToJpeg, dir, bmp);
    ASSERT_TRUE(grey.destination_written);
    DecodedJpeg g = DecodeJpeg(grey.destination);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.components, 1);
    EXPECT_NEAR(g.samples[0], 200, 1);  // the raw index, not the palette colour

    ConvertOutcome rgb = RunConverter(ConvertBmpToJpegExpanded, dir, bmp);
    ASSERT_TRUE(rgb.destination_written);
    DecodedJpeg c = DecodeJpeg(rgb.destination);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.components, 3);
    // Index 200 maps to red 232, green 24, blue 55; the tolerance of 3 absorbs JPEG rounding of a
    // solid block.
    const std::uint32_t colour = ColourPalette()[200];
    EXPECT_NEAR(c.samples[0], colour >> 16 & 255, 3);
    EXPECT_NEAR(c.samples[1], colour >> 8 & 255, 3);
    EXPECT_NEAR(c.samples[2], colour & 255, 3);
}

TEST(Converters, EightBitPaletteEndsAtThePixelOffset) {
    // 100 bytes of something else between the headers and the palette: the
    // palette is the 1024 bytes just before the pixels, wherever they are.
    const std::string dir = ScratchDir("pal8offset");
    Bytes bmp = MakeBmp(16, 8, 8, SolidRows(16, 8, 1, 200), ColourPalette());
    // Inserting after the 54 header bytes moves the palette and the pixels 100 bytes later, so
    // both header fields that locate them are rewritten below.
    bmp.insert(bmp.begin() + 54, 100, 0xEE);
    // 1078 is where the pixels start with no gap, 54 header bytes plus 1024 palette bytes; the
    // file size is the grown buffer's length.
    const std::uint32_t offset = 1078 + 100, size = static_cast<std::uint32_t>(bmp.size());
    for (int i = 0; i < 4; ++i) {
        // The field at 10 is the pixel offset and the field at 2 the file size, both
        // little-endian; e.g. 1178 is written as 0x9A, 0x04, 0x00, 0x00.
        bmp[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
        bmp[2 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    ConvertOutcome rgb = RunConverter(ConvertBmpToJpegExpanded, dir, bmp);
    ASSERT_TRUE(rgb.destination_written);
    DecodedJpeg c = DecodeJpeg(rgb.destination);
    ASSERT_TRUE(c.ok);
    const std::uint32_t colour = ColourPalette()[200];
    EXPECT_NEAR(c.samples[0], colour >> 16 & 255, 3);
    EXPECT_NEAR(c.samples[1], colour >> 8 & 255, 3);
    EXPECT_NEAR(c.samples[2], colour & 255, 3);
    // The grey converter must still find the pixel bytes and read index 200, not a byte of the
    // inserted filler.
    ConvertOutcome grey = RunConverter(ConvertBmpToJpeg, dir, bmp);
    ASSERT_TRUE(grey.destination_written);
    DecodedJpeg g = DecodeJpeg(grey.destination);
    ASSERT_TRUE(g.ok);
    EXPECT_NEAR(g.samples[0], 200, 1);
}

// BMP rows are stored bottom-up, so rows[0] is the bottom of the picture and must come out as the
// JPEG's last scanline, while the first scanline shows the top half.
TEST(Converters, BottomRowOfBmpBecomesLastScanline) {
    const std::string dir = ScratchDir("orientation");
    const int w = 8, h = 16;
    std::vector<Bytes> rows;
    for (int y = 0; y < h; ++y) {
        Bytes row;
        for (int x = 0; x < w; ++x) {
            if (y < h / 2) row.insert(row.end(), {255, 0, 0});  // bottom half blue (B, G, R)
            else row.insert(row.end(), {0, 0, 255});            // top half red
        }
        rows.push_back(row);
    }
    for (Converter convert : {ConvertBmpToJpeg, ConvertBmpToJpegExpanded}) {
        ConvertOutcome o = RunConverter(convert, dir, MakeBmp(w, h, 24, rows));
        DecodedJpeg d = DecodeJpeg(o.destination);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.height, h);
        const std::uint8_t* first = d.samples.data();
        // The last scanline starts (h - 1) * w * 3 samples in, three samples a pixel, as both
        // converters produce for a 24-bit source.
        const std::uint8_t* last = d.samples.data() + static_cast<std::size_t>(h - 1) * w * 3;
        // Decoded samples are red, green, blue: the first scanline must be red (high red, low
        // blue) and the last blue.
        EXPECT_GT(first[0], 200);
        EXPECT_LT(first[2], 60);
        EXPECT_LT(last[0], 60);
        EXPECT_GT(last[2], 200);
    }
}

// Checks every header field and every byte of the BMP that ConvertJpegToBmp writes, for grey,
// three- and four-component JPEGs of several widths.
TEST(Converters, JpegToBmpLayouts) {
    const std::string dir = ScratchDir("jpeg2bmp");
    struct Case {
        // row_length is a stored row rounded up to four bytes: width 3 grey gives 3 to 4, width 5
        // colour 15 to 16, width 5 with four components 20 with no padding. offset is the 54
        // header bytes, plus 1024 for the 256-entry grey palette when there is one component.
        int width, components;
        std::uint32_t offset, row_length;
        std::uint16_t bits;
    } cases[] = {
        {3, 1, 1078, 4, 8},   // one zero pad byte a row, grey palette
        {4, 3, 54, 12, 24},   // blue, green, red
        {5, 3, 54, 16, 24},   // one zero pad byte a row
        {5, 4, 54, 20, 32},   // four components as delivered, no palette
        {3, 4, 54, 12, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const int height = 6;
        ConvertOutcome o = RunConverter(ConvertJpegToBmp, dir, MakeJpeg(c.width, height, c.components, 128));
        ASSERT_TRUE(o.destination_written);
        const Bytes& b = o.destination;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Le32(b, 10), c.offset);
        // File size is the pixel offset plus every padded row, e.g. 1078 + 4 * 6 = 1102 for the
        // grey case.
        EXPECT_EQ(Le32(b, 2), c.offset + c.row_length * height);
        EXPECT_EQ(Le32(b, 34), c.row_length * height);
        // 40 is the info header size; the field at 26 is the plane count, always 1.
        EXPECT_EQ(Le32(b, 14), 40u);
        EXPECT_EQ(Le32(b, 18), static_cast<std::uint32_t>(c.width));
        // The height is stored positive, so rows are bottom-up, as the row check below confirms.
        EXPECT_EQ(Le32(b, 22), static_cast<std::uint32_t>(height));
        EXPECT_EQ(Le16(b, 26), 1);
        EXPECT_EQ(Le16(b, 28), c.bits);
        EXPECT_EQ(b.size(), c.offset + c.row_length * height);
        // Reserved, compression, resolution and colour counts: all zero.
        EXPECT_EQ(Le16(b, 6), 0);
        EXPECT_EQ(Le16(b, 8), 0);
        for (std::size_t at : {30u, 38u, 42u, 46u, 50u}) EXPECT_EQ(Le32(b, at), 0u) << "field at " << at;
        // Entry i of the grey palette holds i in blue, green and red with a zero fourth byte, e.g.
        // entry 5 is 0x00050505.
        if (c.components == 1)
            for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(Le32(b, 54 + 4 * i), i * 0x010101u) << "grey entry " << i;
        // Each row: the decoder's samples (red and blue swapped for colour), then zero padding.
        DecodedJpeg d = DecodeJpeg(MakeJpeg(c.width, height, c.components, 128));
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.components, c.components);
        const std::size_t samples = static_cast<std::size_t>(c.width) * c.components;
        for (int y = 0; y < height; ++y) {
            // Decoded row y is stored at row height - 1 - y from the pixel offset, so the first
            // decoded row ends up last in the file.
            const std::uint8_t* stored = b.data() + c.offset + static_cast<std::size_t>(height - 1 - y) * c.row_length;
            const std::uint8_t* decoded = d.samples.data() + y * samples;
            for (std::size_t x = 0; x < samples; ++x) {
                std::size_t from = x;
                // For three components each pixel's first and third samples swap: x = 0 reads
                // decoded[2], x = 1 reads decoded[1], x = 2 reads decoded[0], x = 3 reads
                // decoded[5]. One and four components are compared unchanged.
                if (c.components == 3) from = x - x % 3 + (2 - x % 3);
                ASSERT_EQ(stored[x], decoded[from]) << "row " << y << " sample " << x;
            }
            // Bytes past the samples, up to row_length, must be zero.
            for (std::size_t x = samples; x < c.row_length; ++x) ASSERT_EQ(stored[x], 0) << "pad of row " << y;
        }
    }
}

// A red BMP converted to JPEG and back must keep blue near 0 and red near 255 in the first stored
// pixel, so the channel order survives both directions.
TEST(Converters, ColourJpegPixelsAreStoredBlueGreenRed) {
    const std::string dir = ScratchDir("bgr");
    // A red picture through both directions: BMP (B,G,R) -> JPEG -> BMP.
    Bytes red = MakeBmp(8, 8, 24, std::vector<Bytes>(8, [] {
                            Bytes row;
                            for (int x = 0; x < 8; ++x) row.insert(row.end(), {0, 0, 255});
                            return row;
                        }()));
    ConvertOutcome jpeg = RunConverter(ConvertBmpToJpeg, dir, red);
    ASSERT_TRUE(jpeg.destination_written);
    ConvertOutcome bmp = RunConverter(ConvertJpegToBmp, dir, jpeg.destination);
    ASSERT_TRUE(bmp.destination_written);
    // Byte 54 is the first pixel's blue and byte 56 its red: a colour BMP from this converter has
    // its pixels at offset 54 in blue, green, red order.
    EXPECT_LT(bmp.destination[54], 10);
    EXPECT_GT(bmp.destination[56], 240);
}

// A JPEG that fails to decode ends the conversion with a message on standard error, nothing on
// standard output and no destination file.
TEST(Converters, DamagedJpegReturnsWithLibraryMessageAndNoFile) {
    const std::string dir = ScratchDir("damaged");
    Bytes good = MakeJpeg(16, 16, 3, 50);
    // Keeps the first 200 bytes and appends FF D9, the JPEG end-of-image marker, so the stream
    // closes properly after a truncated body; it is run at the end of the test.
    Bytes cut(good.begin(), good.begin() + 200);
    cut.push_back(0xFF);
    cut.push_back(0xD9);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"not a JPEG", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConvertOutcome o = RunConverter(ConvertJpegToBmp, dir, c.bytes);
        EXPECT_FALSE(o.destination_written);
        EXPECT_NE(o.err, "");  // the library's own message
        EXPECT_EQ(o.out, "");
    }
    // A stream cut in the middle of its data decodes with a warning; it must not crash.
    RunConverter(ConvertJpegToBmp, dir, cut);
}

// When the destination's folder does not exist, all three converters print nothing, unlike the
// open error for a missing source, and leave no file.
TEST(Converters, DestinationThatCannotBeCreatedIsSilent) {
    const std::string dir = ScratchDir("nodest");
    WriteFileBytes(dir + "/in.bmp", MakeBmp(4, 4, 24, SolidRows(4, 4, 3, 1)));
    WriteFileBytes(dir + "/in.jpg", MakeJpeg(4, 4, 3, 1));
    const std::string bad = dir + "/no-such-folder/out";
    ::testing::internal::CaptureStdout();
    ConvertBmpToJpeg((dir + "/in.bmp").c_str(), bad.c_str());
    ConvertBmpToJpegExpanded((dir + "/in.bmp").c_str(), bad.c_str());
    ConvertJpegToBmp((dir + "/in.jpg").c_str(), bad.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(FileExists(bad));
}

// Runs real images from the corpus folder through all three converters; each case says which of
// them must produce a destination.
TEST(Converters, CorpusImages) {
    const std::string dir = ScratchDir("corpus");
    const std::string images = std::string(COMPANIONS_CORPUS) + "/images/";
    struct Case {
        const char* file;
        bool bmp_converts;   // both BMP converters write a JPEG
        bool jpeg_converts;  // the JPEG converter writes a BMP
    } cases[] = {
        {"bmp-rgb24.bmp", true, false},
        {"bmp-pal8.bmp", false, false},  // 252 palette entries: the palette must be a full 256
        {"bmp-pal8topdown.bmp", false, false},  // top-down rows are refused
        {"bmp-pal8rle.bmp", false, false},      // compressed rows are shorter than announced
        {"bmp-pal4.bmp", false, false},
        {"bmp-rgb16-565.bmp", false, false},
        {"bmp-rgb32.bmp", false, false},
        {"malformed/bmp-shortfile.bmp", false, false},
        {"jpeg-gray.jpg", false, true},
        {"jpeg-cmyk.jpg", false, true},
        {"png-rgba32.png", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes source = ReadFileBytes(images + c.file);
        // An empty read means the corpus file is missing, which would let every refusal pass for
        // the wrong reason.
        ASSERT_FALSE(source.empty());
        for (Converter convert : {ConvertBmpToJpeg, ConvertBmpToJpegExpanded})
            EXPECT_EQ(RunConverter(convert, dir, source).destination_written, c.bmp_converts);
        ConvertOutcome bmp = RunConverter(ConvertJpegToBmp, dir, source);
        EXPECT_EQ(bmp.destination_written, c.jpeg_converts);
        // The JPEG converter prints nothing on standard output for any of these, even for the BMP
        // and PNG inputs it does not convert.
        EXPECT_EQ(bmp.out, "");
    }
}
