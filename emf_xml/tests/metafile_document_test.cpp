// Source files of every kind opened as documents under Wine: detection, pages,
// the loaders, text pages and the fonts beside a source.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emf_xml/core/emf_conversion.h"
#include "emf_xml/win/document_fonts.h"
#include "emf_xml/win/metafile_document.h"
#include "emf_xml/tests/jpeg_writer.h"
#include "emf_xml/tests/message_box_answerer.h"
#include "support/testing/dll_caller.h"

namespace tessik::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps each Show as "caption|text" and drops the third argument, so tests can compare whole
// messages as single strings.
class RecordedMessages : public SourceMessages {
public:
    void Show(const std::string& caption, const std::string& text, bool) override { shown.push_back(caption + "|" + text); }
    std::vector<std::string> shown;
};

// A file that cannot be opened reads as an empty string; CorpusFile passes that on, which is why
// callers assert that the bytes are not empty.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The placeable Windows metafile of the tests: a box 0,0-1440,720 at 1440 units
// per inch, one SETMAPMODE and one LINETO.
Bytes PlaceableMetafile(std::uint16_t units_per_inch = 1440) {
    // The 22-byte head as filled here: the key at byte 0, the box as four 16-bit values at byte 6,
    // units per inch at byte 14, and every other byte zero; at 1440 units per inch the box is 1
    // inch by half an inch.
    Bytes bytes(22, 0);
    const std::uint32_t key = 0x9AC6CDD7;
    std::memcpy(bytes.data(), &key, 4);
    const std::int16_t box[4] = {0, 0, 1440, 720};
    std::memcpy(bytes.data() + 6, box, 8);
    std::memcpy(bytes.data() + 14, &units_per_inch, 2);
    // After the 18-byte header come the records, each opening with its length in 16-bit words: the
    // LINETO's 5 words are 10 bytes (4 for the length, 2 for the function, 2 + 2 for the point),
    // and the closing record is 3 words.
    const Bytes body = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        5, 0, 0, 0, 0x13, 0x02, 100, 0, 200, 0,  // LINETO y=100 x=200
                        3, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Reads four bytes at `offset` in host order; the caller must keep offset + 4 within the bytes.
std::int32_t I32At(const Bytes& bytes, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Each test gets an empty tessik-documents folder under the temporary path and its own message
// recorder; GDI+ is started once for the whole suite.
class MetafileDocuments : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus_token_, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(gdiplus_token_); }

    void SetUp() override {
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        folder_ = std::string(temp) + "tessik-documents\\";
        // Removes whatever an earlier, interrupted run left before the folder is made again.
        Cleanup(folder_);
        CreateDirectoryA(folder_.c_str(), nullptr);
    }
    void TearDown() override { Cleanup(folder_); }

    // Deletes files and recurses into subfolders before removing the folder itself, since
    // RemoveDirectoryA fails on a folder that is not empty; `folder` must end in a backslash, as
    // names are appended to it directly.
    static void Cleanup(const std::string& folder) {
        WIN32_FIND_DATAA found{};
        HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Cleanup(folder + name + "\\");
                else
                    DeleteFileA((folder + name).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder_ + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    std::string Write(const std::string& name, const std::string& text) { return Write(name, Bytes(text.begin(), text.end())); }
    // Writes `bytes` gzip-compressed, for the cases where the compressed form must be recognised
    // by its content.
    std::string WriteGzip(const std::string& name, const Bytes& bytes) {
        const std::string path = folder_ + name;
        gzFile file = gzopen(path.c_str(), "wb");
        gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(file);
        return path;
    }

    std::string folder_;
    RecordedMessages messages_;
    static ULONG_PTR gdiplus_token_;
};
ULONG_PTR MetafileDocuments::gdiplus_token_ = 0;

// COMPANIONS_CORPUS is set by the build; a file missing from the corpus gives empty bytes.
Bytes CorpusFile(const std::string& relative) {
    const std::string text = ReadText(std::string(COMPANIONS_CORPUS) + "/" + relative);
    return Bytes(text.begin(), text.end());
}

// Detect with reporting on speaks only when the file cannot be opened: every case below, including
// those that come out 0, must leave the recorder empty.
TEST_F(MetafileDocuments, DetectionByContentThenExtension) {
    const Bytes emf = CorpusFile("emf/libemf2svg-test-007.emf");
    ASSERT_FALSE(emf.empty());
    // Type 1 at byte 0 and bytes 4 and 5 holding 0x0300, with no placeable key, are enough for
    // kind 2.
    Bytes one_0300(200, 0);
    one_0300[0] = 1;
    one_0300[4] = 0x00, one_0300[5] = 0x03;
    // The first 108 bytes of a real enhanced metafile: 108 bytes come out as kind 1 and 107 as 0,
    // which pins where the length check lies.
    Bytes head108 = Bytes(emf.begin(), emf.begin() + 108);
    const struct {
        std::string name;
        std::string path;
        std::uint32_t kind;
    } cases[] = {
        {"enhanced metafile", Write("a.emf", emf), 1},
        {"placeable", Write("p.wmf", PlaceableMetafile()), 2},
        {"1 without signature, version 0x0300", Write("one.bin", one_0300), 2},
        {"gzip enhanced metafile named .jpg", WriteGzip("photo.jpg", emf), 6},
        {"gzip Windows metafile", WriteGzip("p.wmz", PlaceableMetafile()), 7},
        {"gzip of garbage named .txt", WriteGzip("notes.txt", Bytes(300, 0x41)), 0x205},
        {"gzip of garbage, no extension row", WriteGzip("x.dat", Bytes(300, 0x41)), 0},
        {"21 bytes named .png", Write("short.png", Bytes(21, 0)), 0x114},
        {"22-byte placeable key", Write("k22.dat", Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 2},
        {"107 bytes of an enhanced header", Write("h107.dat", Bytes(head108.begin(), head108.begin() + 107)), 0},
        {"108 bytes of an enhanced header", Write("h108.dat", head108), 1},
        {"rich text", Write("r.RTF", std::string("{\\rtf1 x}")), 0x215},
        {"bundle", Write("b.ini", std::string("[General]\r\nID=bgp\r\n")), 3},
    };
    MetafileDocument document(messages_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document.Detect(c.path, true), c.kind);
    }
    EXPECT_TRUE(messages_.shown.empty());
    // With reporting off a missing file still gives 0x2000 but shows nothing.
    EXPECT_EQ(document.Detect(folder_ + "missing.emf", false), 0x2000u);
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(document.Detect(folder_ + "missing.emf", true), 0x2000u);
    ASSERT_EQ(messages_.shown.size(), 1u);
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the caption, the path and a line break, whatever follows.
    EXPECT_EQ(messages_.shown[0].rfind("Caldrix|Unable to open " + folder_ + "missing.emf\n", 0), 0u);
}

TEST_F(MetafileDocuments, PlaceableHeaderGivesThePictureSize) {
    MetafileDocument document(messages_);
    // A box of 1440 x 720 units at 1440 per inch is 25.4 x 12.7 mm, so the frame at bytes 24 to
    // 39, in hundredths of a millimetre, spans 2540 x 1270.
    ASSERT_EQ(document.Open(Write("p.wmf", PlaceableMetafile())), 2u);
    const Bytes* metafile = document.PageMetafile(0);
    ASSERT_NE(metafile, nullptr);
    // rclFrame in 0.01 mm: 2540 x 1270 (inclusive-exclusive by one at most).
    EXPECT_NEAR(I32At(*metafile, 32) - I32At(*metafile, 24), 2540, 1);
    EXPECT_NEAR(I32At(*metafile, 36) - I32At(*metafile, 28), 1270, 1);
    // The document is named after the source, in the source's folder, with the extension changed
    // to .bgp.
    EXPECT_EQ(document.name(), folder_ + "p.bgp");
    // A single Windows metafile gives one page; index 1 is past the end.
    EXPECT_EQ(document.PageMetafile(1), nullptr);
}

TEST_F(MetafileDocuments, DamagedWindowsMetafilesGiveNoPage) {
    // Byte 22 + 18 is the low byte of the LINETO's length, the first record after the placeable
    // head and the 18-byte header.
    Bytes past_end = PlaceableMetafile();
    past_end[22 + 18] = 0xFF;  // the LINETO claims 255 words
    Bytes gzip_ok = PlaceableMetafile();
    MetafileDocument document(messages_);
    ASSERT_EQ(document.Open(Write("bad.wmf", past_end)), 2u);
    // The LINETO starts at byte 40 and now claims 510 bytes, ending at byte 550 of a 56-byte file,
    // so the page is refused even though the kind was detected.
    EXPECT_EQ(document.PageMetafile(0), nullptr);
    ASSERT_EQ(document.Open(WriteGzip("ok.wmz", gzip_ok)), 7u);
    EXPECT_NE(document.PageMetafile(0), nullptr);
    Bytes compressed_emf = CorpusFile("emf/libemf2svg-test-007.emf");
    ASSERT_EQ(document.Open(WriteGzip("seven.jpg", compressed_emf)), 6u);
    const Bytes* page = document.PageMetafile(0);
    ASSERT_NE(page, nullptr);
    // The gzip enhanced metafile comes back as its decompressed bytes, unchanged.
    EXPECT_EQ(*page, compressed_emf);
}

// Slot 1 of the object table is a pattern brush whose bitmap runs past its
// record; the record selecting slot 2 must still get the blue pen.
TEST_F(MetafileDocuments, ADamagedObjectKeepsItsSlotThroughTheConversion) {
    // Byte 10 of the 18-byte header holds the number of object slots, three here.
    Bytes wmf = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};  // three objects
    const auto add = [&wmf](std::initializer_list<std::uint8_t> record) { wmf.insert(wmf.end(), record); };
    add({8, 0, 0, 0, 0xFA, 0x02, 0, 0, 3, 0, 0, 0, 255, 0, 0, 0});           // slot 0: red pen
    // 55 words is 110 bytes, so resize pads the record to exactly the length it claims, while the
    // bitmap it describes needs more than those bytes.
    Bytes brush = {55, 0, 0, 0, 0x42, 0x01, 5, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 4, 0};
    brush.resize(110, 0);                                                      // 16 colours, no pixels
    wmf.insert(wmf.end(), brush.begin(), brush.end());                        // slot 1: damaged brush
    add({8, 0, 0, 0, 0xFA, 0x02, 0, 0, 3, 0, 0, 0, 0, 0, 255, 0});           // slot 2: blue pen
    add({4, 0, 0, 0, 0x2D, 0x01, 2, 0});                                      // SELECTOBJECT 2
    add({5, 0, 0, 0, 0x13, 0x02, 50, 0, 60, 0});                              // LINETO
    add({3, 0, 0, 0, 0, 0});
    MetafileDocument document(messages_);
    ASSERT_EQ(document.Open(Write("slots.wmf", wmf)), 2u);
    const Bytes* metafile = document.PageMetafile(0);
    ASSERT_NE(metafile, nullptr);
    // Only the first createpen line of the output is searched, and both the colour and the width
    // must sit on that one line, up to the next newline.
    const XmlDocument xml = ConvertMetafile(*metafile, "slots.wmf", {});
    const std::string text(xml.text ? xml.text : "", xml.length);
    std::free(xml.text);
    const std::size_t pen = text.find("<createpen ");
    ASSERT_NE(pen, std::string::npos) << text;
    const std::string block = text.substr(pen, text.find('\n', pen) - pen);
    EXPECT_NE(block.find("red=\"0\" green=\"0\" blue=\"255\""), std::string::npos) << block;
    EXPECT_NE(block.find("width=\"3\""), std::string::npos) << block;
}

// A 48-megapixel photograph is recorded at the page's resolution: one
// stretch of the page's width (794 pixels at 96 dots per inch, no printer
// here) and the photograph's proportions, its colours kept.
TEST_F(MetafileDocuments, PhotographsLargerThanThePageAreRecordedAtThePagesSize) {
    const std::string path = folder_ + "photograph.jpg";
    // 8000 x 6000 is 48 megapixels; quality 50 keeps the file small.
    ASSERT_TRUE(WriteGradientJpeg(path, 8000, 6000, 50));
    HDC screen = GetDC(nullptr);
    const int page_width = MulDiv(794, GetDeviceCaps(screen, LOGPIXELSX), 96);
    ReleaseDC(nullptr, screen);
    MetafileDocument document(messages_);
    ASSERT_EQ(document.Open(path), 0x104u);
    const Bytes* metafile = document.PageMetafile(0);
    ASSERT_NE(metafile, nullptr);
    // EMR_STRETCHDIBITS: source and destination sizes, the bitmap after its header.
    std::size_t at = 0;
    while (at + 8 <= metafile->size() && I32At(*metafile, at) != 81) at += static_cast<std::uint32_t>(I32At(*metafile, at + 4));
    // The loop above steps from record to record by the size at +4 until it reaches type 81; in
    // that record cxSrc and cySrc sit at 40 and 44, offBitsSrc at 56, and cxDest and cyDest at 72
    // and 76.
    ASSERT_LT(at + 80, metafile->size());
    EXPECT_EQ(I32At(*metafile, at + 40), page_width);                  // cxSrc
    // The height is rounded to the nearest pixel: at 96 dots per inch page_width is 794, and (6000
    // x 794 + 4000) / 8000 = 4768000 / 8000 = 596, where 794 x 0.75 is 595.5.
    EXPECT_EQ(I32At(*metafile, at + 44), (6000 * page_width + 4000) / 8000);  // cySrc
    EXPECT_EQ(I32At(*metafile, at + 72), page_width);                  // cxDest
    // offBitsSrc counts from the record's start, hence `at` plus the offset.
    const std::size_t bits = at + static_cast<std::size_t>(I32At(*metafile, at + 56));
    ASSERT_LT(bits + 4, metafile->size());
    // DIB pixels are stored blue, green, red, so byte 0 is the blue channel; the margin of 8
    // allows for JPEG loss at quality 50.
    EXPECT_NEAR((*metafile)[bits + 0], 64, 8);  // the top left pixel: blue 64, no red or green
    EXPECT_LT((*metafile)[bits + 1], 8);
    EXPECT_LT((*metafile)[bits + 2], 8);
}

// A bitmap larger than the page is reduced to it: 2400 x 1200 pixels, left
// half red and right half blue.
TEST_F(MetafileDocuments, OtherImagesLargerThanThePageAreReducedToIt) {
    // 7200-byte rows are already a multiple of 4, so the BMP needs no row padding: 54 + 7200 x
    // 1200 = 8640054 bytes in all.
    const std::uint32_t width = 2400, height = 1200, stride = width * 3;
    Bytes bmp(54 + static_cast<std::size_t>(stride) * height, 0);
    // The fields from byte 2: file size, reserved, pixel offset 54, info header size 40, width and
    // height; planes and bit count follow at 26 and 28.
    const std::uint32_t header[] = {static_cast<std::uint32_t>(bmp.size()), 0, 54, 40, width, height};
    bmp[0] = 'B', bmp[1] = 'M';
    std::memcpy(bmp.data() + 2, header, sizeof header);
    bmp[26] = 1, bmp[28] = 24;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) bmp[54 + y * stride + x * 3 + (x < width / 2 ? 2 : 0)] = 255;
    HDC screen = GetDC(nullptr);
    const int page_width = MulDiv(794, GetDeviceCaps(screen, LOGPIXELSX), 96);
    ReleaseDC(nullptr, screen);
    MetafileDocument document(messages_);
    ASSERT_EQ(document.Open(Write("wide.bmp", bmp)), 0x124u);
    const Bytes* metafile = document.PageMetafile(0);
    ASSERT_NE(metafile, nullptr);
    std::size_t at = 0;
    while (at + 8 <= metafile->size() && I32At(*metafile, at) != 81) at += static_cast<std::uint32_t>(I32At(*metafile, at + 4));
    ASSERT_LT(at + 80, metafile->size());
    EXPECT_EQ(I32At(*metafile, at + 72), page_width);       // cxDest
    // A 2:1 image keeps its proportions: at 96 dots per inch, 794 wide gives 397 high.
    EXPECT_EQ(I32At(*metafile, at + 76), page_width / 2);   // cyDest
    const std::size_t bits = at + static_cast<std::size_t>(I32At(*metafile, at + 56));
    // With 4 bytes per pixel and rows of page_width pixels, row page_width / 4 is the middle of a
    // bitmap page_width / 2 rows high, row 198 at 96 dots per inch.
    const std::size_t row = bits + static_cast<std::size_t>(page_width / 4) * 4 * static_cast<std::size_t>(page_width);
    ASSERT_LT(row + static_cast<std::size_t>(page_width) * 4, metafile->size());
    EXPECT_EQ((*metafile)[row + 10 * 4 + 2], 255);                    // red on the left
    EXPECT_EQ((*metafile)[row + (page_width - 10) * 4 + 0], 255);     // blue on the right
}

TEST_F(MetafileDocuments, ImagesAreRecordedAsOneStretchOfTheirPixels) {
    for (const char* name : {"images/png-rgba32.png", "images/gif-hopper.gif", "images/bmp-rgb24.bmp", "images/jpeg-gray.jpg"}) {
        SCOPED_TRACE(name);
        MetafileDocument document(messages_);
        const std::string path = std::string(COMPANIONS_CORPUS) + "/" + name;
        // Only the low four bits are compared, as the formats differ in the bits above: 0x104 for
        // the JPEG and 0x124 for the BMP in the tests above.
        EXPECT_EQ(document.Open(path) & 0xF, 4u);
        const Bytes* metafile = document.PageMetafile(0);
        ASSERT_NE(metafile, nullptr);
        const XmlDocument xml = ConvertMetafile(*metafile, path, {});
        const std::string text(xml.text ? xml.text : "", xml.length);
        std::free(xml.text);
        std::size_t stretches = 0;
        // Counts every marker, searching again from one past each find so that the same marker is
        // not counted twice.
        for (std::size_t at = text.find("<!-- STRETCHDIBITS -->"); at != std::string::npos;
             at = text.find("<!-- STRETCHDIBITS -->", at + 1))
            ++stretches;
        EXPECT_EQ(stretches, 1u) << text;
    }
}

TEST_F(MetafileDocuments, BundlesTakeTheirFilesFromTheirOwnFolder) {
    Write("first.emf", CorpusFile("emf/libemf2svg-test-007.emf"));
    Write("second.txt", std::string("page two"));
    // File0 names a folder that does not exist, yet the page is found by its file name in the
    // bundle's own folder; URL, Credit and Comment are given for Page0 only.
    const std::string bundle = Write("pages.bgp", std::string(
        "[General]\r\nID=BGP\r\nNbFiles=2\r\n[Files]\r\nFile0=c:\\elsewhere\\first.emf\r\nFile1=second.txt\r\n"
        "[Page0]\r\nURL=http://example.invalid/\r\nCredit=me\r\nComment=first page\r\n"));
    MetafileDocument document(messages_);
    EXPECT_EQ(document.Open(bundle), 3u);
    ASSERT_EQ(document.PageCount(), 2u);
    EXPECT_EQ(document.Page(0)->path, folder_ + "first.emf");
    EXPECT_EQ(document.Page(0)->kind, 1u);
    EXPECT_EQ(document.Page(0)->url, "http://example.invalid/");
    EXPECT_EQ(document.Page(0)->comment, "first page");
    EXPECT_EQ(document.Page(1)->kind, 0x1000u);  // detected at first use
    EXPECT_NE(document.PageMetafile(0), nullptr);
    // A text inside a bundle gives no metafile.
    EXPECT_EQ(document.PageMetafile(1), nullptr);
    // Asking for the metafile detected the page: its low bits now match the 5 of a text file's
    // 0x205, and bit 0x4000 is set.
    EXPECT_EQ(document.Page(1)->kind & 0xF00F, 0x4005u);

    // A page of no known kind is reported when it is asked for.
    Write("third.dat", std::string("nothing"));
    // Lines here end in a bare \n rather than \r\n, and the bundle still opens.
    const std::string other = Write("other.bgp", std::string("[General]\nID=BGP\nNbFiles=2\n[Files]\nFile0=first.emf\nFile1=third.dat\n"));
    ASSERT_EQ(document.Open(other), 3u);
    EXPECT_EQ(document.PageMetafile(1), nullptr);
    ASSERT_EQ(messages_.shown.size(), 1u);
    // The caption differs from the one for a file that cannot be opened, and the whole message is
    // matched exactly.
    EXPECT_EQ(messages_.shown[0], "Tessik|File type not supported:\n" + folder_ + "third.dat");

    // A relative bundle path is made absolute before its strings are read.
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    SetCurrentDirectoryA(folder_.c_str());
    const std::uint32_t relative = document.Open("pages.bgp");
    // The working folder is put back before any check, so a failing expectation cannot leave later
    // tests in the wrong folder.
    SetCurrentDirectoryA(current);
    EXPECT_EQ(relative, 3u);
    EXPECT_EQ(document.name(), folder_ + "pages.bgp");
    EXPECT_EQ(document.PageCount(), 2u);
}

TEST_F(MetafileDocuments, ThreePagesOfTextAndAnA4Header) {
    std::string text;
    // Lines of the default GUI font are 11 to 13 pixels high: 200 lines fill two pages and part of a third.
    for (int i = 1; i <= 200; ++i) text += "Line " + std::to_string(i) + " of a text long enough for three pages.\r\n";
    MetafileDocument document(messages_);
    ASSERT_EQ(document.Open(Write("long.txt", text)), 0x205u);
    // Only the first page is laid out until more are asked for.
    EXPECT_NE(document.Page(0), nullptr);
    EXPECT_EQ(document.Page(1), nullptr);
    // Page names come from the source's name with its dot made an underscore, then _p and the page
    // number, counted from 1.
    EXPECT_EQ(document.Page(0)->path, "long_txt_p1.emf");
    // A text document has no name of its own, unlike the placeable metafile's .bgp name.
    EXPECT_TRUE(document.name().empty());
    // PageCount lays out the remaining pages, after which page 3 exists.
    ASSERT_EQ(document.PageCount(), 3u);
    EXPECT_EQ(document.Page(2)->path, "long_txt_p3.emf");
    const Bytes* first = document.PageMetafile(0);
    ASSERT_NE(first, nullptr);
    // No default printer here: the page is 794 x 1123 pixels at 96 dots per
    // inch, A4 in millimetres.
    HDC screen = GetDC(nullptr);
    const int dpi_x = GetDeviceCaps(screen, LOGPIXELSX), dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The device size is in pixels at bytes 72 and 76 and in millimetres at 80 and 84; 1123 pixels
    // at 96 dots per inch is 297 mm.
    EXPECT_EQ(I32At(*first, 72), MulDiv(794, dpi_x, 96));
    EXPECT_EQ(I32At(*first, 76), MulDiv(1123, dpi_y, 96));
    EXPECT_EQ(I32At(*first, 80), 210);
    EXPECT_EQ(I32At(*first, 84), 297);
    // The frame is the page in 0.01 mm.
    EXPECT_NEAR(I32At(*first, 32), 21000, 30);
    const XmlDocument xml = ConvertMetafile(*first, "long.txt", {});
    const std::string converted(xml.text ? xml.text : "", xml.length);
    std::free(xml.text);
    EXPECT_NE(converted.find("value=\"Line 1 of a text"), std::string::npos);
    EXPECT_EQ(converted.find("value=\"Line 200 of"), std::string::npos);
}

TEST_F(MetafileDocuments, EmptyTextIsNotADocument) {
    MetafileDocument document(messages_);
    EXPECT_EQ(document.Open(Write("empty.txt", std::string())), 0u);
    // A rich text whose only group is the generator holds no text, so it opens as nothing too.
    EXPECT_EQ(document.Open(Write("empty.rtf", std::string("{\\rtf1 {\\*\\generator x;}}"))), 0u);
    // After opens that fail, the document has no pages.
    EXPECT_EQ(document.PageCount(), 0u);
}

// A copy of a font the prefix has, under a face name nobody else uses.
Bytes RenamedFont() {
    // Z: is Wine's mapping of the host's root, so this reads the font Wine ships; a missing file
    // gives empty bytes, and the caller's size check then fails.
    const std::string text = ReadText("Z:\\usr\\share\\wine\\fonts\\marlett.ttf");
    Bytes font(text.begin(), text.end());
    // Both names have 7 letters, so replacing them in place changes no length or offset in the
    // font.
    const std::string from = "Marlett", to = "Tessikq";
    for (std::size_t i = 0; i + from.size() <= font.size(); ++i) {
        if (std::memcmp(font.data() + i, from.data(), from.size()) == 0) std::memcpy(font.data() + i, to.data(), to.size());
        // Also matches the name as 16-bit big-endian text, with a zero byte before each letter,
        // and rewrites only the letter bytes.
        bool wide = i + 2 * from.size() <= font.size();
        for (std::size_t k = 0; wide && k < from.size(); ++k)
            wide = font[i + 2 * k] == 0 && font[i + 2 * k + 1] == static_cast<std::uint8_t>(from[k]);
        if (wide)
            for (std::size_t k = 0; k < to.size(); ++k) font[i + 2 * k + 1] = static_cast<std::uint8_t>(to[k]);
    }
    return font;
}

// Any match sets the flag, and returning 0 stops the enumeration there.
int CALLBACK NoteFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(const char* face) {
    HDC screen = GetDC(nullptr);
    LOGFONTA wanted{};
    // DEFAULT_CHARSET asks for the face in every character set, so the face name alone decides.
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(wanted.lfFaceName, face);
    bool found = false;
    EnumFontFamiliesExA(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The face a DC actually uses for a font created by that face name: the face
// itself while it is installed, a substitute otherwise. Wine keeps recently used
// fonts in a cache keyed by their LOGFONT and hands a cached one out even after
// its resource was removed, so checks after a removal ask for a size that was
// not asked for before.
std::string FaceOfCreatedFont(const char* face, int height = -20) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    // The old font is selected back before the new one is deleted, so no DC still holds it when it
    // goes.
    HGDIOBJ old = SelectObject(dc, font);
    char used[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof used, used);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return used;
}

TEST_F(MetafileDocuments, FontsBesideTheSourceLiveAsLongAsTheDocument) {
    const Bytes font = RenamedFont();
    ASSERT_GT(font.size(), 172u);
    CreateDirectoryA((folder_ + "Fonts").c_str(), nullptr);
    Write("Fonts\\tessikq.ttf", font);
    Write("Fonts\\readme.ttf", std::string(400, 'x'));  // not a font: ignored
    Write("Fonts\\stale.efr", font);  // our own extension: never installed
    const std::string drawing = Write("drawing.emf", CorpusFile("emf/libemf2svg-test-007.emf"));
    // The face must be unknown before the document opens, or the checks below would prove nothing.
    ASSERT_FALSE(FaceInstalled("Tessikq"));
    {
        MetafileDocument document(messages_);
        ASSERT_EQ(document.Open(drawing), 1u);
        // Opening installs the fonts from the Fonts folder beside the source, for as long as the
        // document lives.
        EXPECT_TRUE(FaceInstalled("Tessikq"));
        EXPECT_EQ(FaceOfCreatedFont("Tessikq"), "Tessikq");
        // The conversion itself runs while the document is open.
        const std::vector<std::uint8_t>* page = document.PageMetafile(0);
        ASSERT_NE(page, nullptr);
        const XmlDocument xml = ConvertMetafile(*page, drawing, {});
        EXPECT_NE(xml.text, nullptr);
        std::free(xml.text);
        EXPECT_EQ(FaceOfCreatedFont("Tessikq"), "Tessikq");
        // A .efr file appears beside the font that was installed, none appears for the file that
        // is no font, and the .efr the test wrote itself stays.
        EXPECT_NE(GetFileAttributesA((folder_ + "Fonts\\tessikq.efr").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetFileAttributesA((folder_ + "Fonts\\readme.efr").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(GetFileAttributesA((folder_ + "Fonts\\stale.efr").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // Once the document is gone the face is removed along with its .efr, while the .ttf stays; -33
    // is a height not asked for before, so the font cache cannot answer.
    EXPECT_FALSE(FaceInstalled("Tessikq"));
    EXPECT_NE(FaceOfCreatedFont("Tessikq", -33), "Tessikq");
    EXPECT_EQ(GetFileAttributesA((folder_ + "Fonts\\tessikq.efr").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA((folder_ + "Fonts\\tessikq.ttf").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MetafileDocuments, AResourceThatCannotBeDeletedStaysPendingUntilALaterDocument) {
    CreateDirectoryA((folder_ + "Fonts").c_str(), nullptr);
    Write("Fonts\\tessikq.ttf", RenamedFont());
    const std::string drawing = Write("drawing.emf", CorpusFile("emf/libemf2svg-test-007.emf"));
    const std::string resource = folder_ + "Fonts\\tessikq.efr";
    HANDLE lock = INVALID_HANDLE_VALUE;
    {
        MetafileDocument document(messages_);
        ASSERT_EQ(document.Open(drawing), 1u);
        // Share mode 0 keeps anyone else from opening or deleting the file until the handle
        // closes, so the document's clean-up at the end of the scope cannot delete it.
        lock = CreateFileA(resource.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    }
    // PendingDeletions lists what could not be deleted, and the file itself is still there.
    const auto pending = PendingDeletions();
    EXPECT_NE(std::find(pending.begin(), pending.end(), resource), pending.end());
    EXPECT_NE(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);
    CloseHandle(lock);
    {
        MetafileDocument later(messages_);
        // A later document retries the pending deletions, so opening any other metafile is enough
        // to delete the resource once it is free.
        later.Open(Write("other.emf", CorpusFile("emf/libemf2svg-test-005.emf")));
    }
    EXPECT_EQ(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(PendingDeletions().empty());
}

// A resource file someone holds open when the conversion ends can be neither
// removed (here) nor deleted: it stays pending, and when the library is
// unloaded (as when the process ends) it is removed and deleted. The file is
// locked while the conversion shows a box about its page.
TEST_F(MetafileDocuments, AResourceStillHeldAtTheEndIsDeletedWhenTheLibraryGoes) {
    CreateDirectoryA((folder_ + "Fonts").c_str(), nullptr);
    Write("Fonts\\tessikq.ttf", RenamedFont());
    Write("page.dat", std::string("no known kind"));
    // page.dat is of no known kind, so the conversion shows a box about it; the answerer's
    // callback takes the lock while that box is up.
    const std::string bundle = Write("pages.bgp", std::string("[General]\r\nID=BGP\r\nNbFiles=1\r\n[Files]\r\nFile0=page.dat\r\n"));
    const std::string resource = folder_ + "Fonts\\tessikq.efr";
    // Loaded here instead of through a fixture, so that reset can unload it at a chosen moment.
    auto dll = std::make_unique<support::testing::LoadedDll>(support::testing::dist_path("Tessik.dll"));
    auto convert = dll->get<int(__cdecl*)(const char*, char**)>("SCEmfFile2XML");
    ASSERT_NE(convert, nullptr);
    HANDLE lock = INVALID_HANDLE_VALUE;
    {
        MessageBoxAnswerer boxes([&] {
            lock = CreateFileA(resource.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        });
        char* xml = nullptr;
        // The conversion returns 1 even though it gives no XML for the unsupported page, and it
        // shows exactly one box.
        EXPECT_EQ(convert(bundle.c_str(), &xml), 1);
        EXPECT_EQ(xml, nullptr);
        EXPECT_EQ(boxes.TakeTexts().size(), 1u);
    }
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // The handle is closed before unloading, so the deletion at unload can succeed.
    CloseHandle(lock);
    EXPECT_NE(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);  // still pending
    // Unloading the library removes the font and deletes the pending resource.
    dll.reset();
    EXPECT_EQ(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(FaceInstalled("Tessikq"));
}

// Sources on drives that are not fixed: the fonts are used from ".eft" copies in
// the temporary "Caldrix" folder, which go again with the document; a copy that
// is locked then stays pending until a later installation.
TEST_F(MetafileDocuments, FontsOfRemovableSourcesAreUsedFromTemporaryCopies) {
    CreateDirectoryA((folder_ + "Fonts").c_str(), nullptr);
    Write("Fonts\\tessikq.ttf", RenamedFont());
    const std::string copies = FontCopyFolder();
    // The last 9 characters are the folder's name between its two backslashes.
    ASSERT_EQ(copies.substr(copies.size() - 9), "\\Caldrix\\");
    const std::string copy = copies + "tessikq.eft", resource = copies + "tessikq.efr";
    // Clears a copy left by an earlier run.
    DeleteFileA(copy.c_str());
    {
        DocumentFonts fonts;
        fonts.Install(folder_ + "drawing.bgp", FontPlacement::kTemporaryCopies);
        EXPECT_EQ(fonts.installed(), 1u);
        EXPECT_TRUE(FaceInstalled("Tessikq"));
        EXPECT_NE(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);
        // In this placement, the source's own Fonts folder gets no resource file.
        EXPECT_EQ(GetFileAttributesA((folder_ + "Fonts\\tessikq.efr").c_str()), INVALID_FILE_ATTRIBUTES);
        SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_READONLY);  // copies of read-only media keep the attribute
    }
    EXPECT_FALSE(FaceInstalled("Tessikq"));
    // The copy is deleted along with the fonts even though it was made read-only.
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);

    HANDLE lock = INVALID_HANDLE_VALUE;
    {
        DocumentFonts fonts;
        fonts.Install(folder_ + "drawing.bgp", FontPlacement::kTemporaryCopies);
        ASSERT_EQ(fonts.installed(), 1u);
        // Held with share mode 0, so the copy cannot be deleted when `fonts` ends.
        lock = CreateFileA(copy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    }
    const auto pending = PendingDeletions();
    EXPECT_NE(std::find(pending.begin(), pending.end(), copy), pending.end());
    CloseHandle(lock);
    DocumentFonts later;
    later.Install("");  // every installation retries first
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(PendingDeletions().empty());
}

// The export tests map drive e: to a scratch folder that Wine reports as a
// floppy drive, with a marker file (tests/removable_drive.sh, run before them).
TEST_F(MetafileDocuments, SourcesOnARemovableDriveGetTheirFontsCopiedForTheConversion) {
    // Relies on the mapping made before the tests; without the marker, drive e: is something else
    // and the test stops here.
    ASSERT_NE(GetFileAttributesA("e:\\tessik-drive-marker"), INVALID_FILE_ATTRIBUTES)
        << "drive e: is not the tests' removable drive: was it mapped (tessik_drive_e_map)?";
    ASSERT_EQ(GetDriveTypeA("e:\\"), static_cast<UINT>(DRIVE_REMOVABLE));
    const std::string source = "e:\\tessik-removable\\";
    // Clears what an earlier run left on the drive.
    Cleanup(source);
    ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((source + "Fonts").c_str(), nullptr));
    const Bytes font = RenamedFont();
    std::ofstream(source + "Fonts\\tessikq.ttf", std::ios::binary).write(reinterpret_cast<const char*>(font.data()), font.size());
    const Bytes emf = CorpusFile("emf/libemf2svg-test-007.emf");
    const std::string drawing = source + "drawing.emf";
    std::ofstream(drawing, std::ios::binary).write(reinterpret_cast<const char*>(emf.data()), emf.size());
    // Both the copy and the resource go to the temporary folder, and any left from earlier runs
    // are deleted first.
    const std::string copy = FontCopyFolder() + "tessikq.eft", resource = FontCopyFolder() + "tessikq.efr";
    DeleteFileA(copy.c_str());
    DeleteFileA(resource.c_str());
    EXPECT_EQ(PlacementFor(drawing), FontPlacement::kTemporaryCopies);
    {
        MetafileDocument document(messages_);
        ASSERT_EQ(document.Open(drawing), 1u);
        EXPECT_NE(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);
        // Nothing is written to the medium itself.
        EXPECT_EQ(GetFileAttributesA((source + "Fonts\\tessikq.efr").c_str()), INVALID_FILE_ATTRIBUTES);
        // -21 is a height used nowhere else, so the answer cannot come from the font cache.
        EXPECT_EQ(FaceOfCreatedFont("Tessikq", -21), "Tessikq");
        ASSERT_NE(document.PageMetafile(0), nullptr);
    }
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(PendingDeletions().empty());
    // Heights -34 here and -35 below are new for the same reason.
    EXPECT_NE(FaceOfCreatedFont("Tessikq", -34), "Tessikq");

    // The same through the library's export, as an outside caller converts it.
    support::testing::LoadedDll dll(support::testing::dist_path("Tessik.dll"));
    auto convert = dll.get<int(__cdecl*)(const char*, char**)>("SCEmfFile2XML");
    ASSERT_NE(convert, nullptr);
    char* xml = nullptr;
    // The export opens and closes the document itself, so the copies made for it are gone again
    // when it returns.
    EXPECT_EQ(convert(drawing.c_str(), &xml), 1);
    EXPECT_NE(xml, nullptr);
    std::free(xml);
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(resource.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(FaceOfCreatedFont("Tessikq", -35), "Tessikq");
    Cleanup(source);
}

TEST_F(MetafileDocuments, FixedDrivesUseFontsInPlace) {
    // The expectation holds the temporary folder to be on a fixed drive, where fonts are used in
    // place.
    EXPECT_EQ(PlacementFor(folder_ + "drawing.bgp"), FontPlacement::kInPlace);
}

}  // namespace
}  // namespace tessik::testing
