// Images far larger than the page, converted through the export: PNG, BMP,
// GIF and TIFF (in strips) come out at the page's size while the process's
// memory grows by little more than the page's pixels (decoded whole, each
// would take 120 MB); a TIFF whose one strip is too large to decode is refused.
// Likewise a PNG and a JPEG of that size inside rich text, drawn into their
// boxes on the page.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emf_xml/tests/gif_writer.h"
#include "emf_xml/tests/jpeg_writer.h"
#include "emf_xml/tests/message_box_watcher.h"
#include "emf_xml/tests/refused_file_check.h"
#include "emf_xml/tests/png_writer.h"
#include "emf_xml/tests/tiff_writer.h"
#include "emf_xml/win/text_pages.h"
#include "support/testing/dll_caller.h"

namespace tessik::testing {
namespace {

using FileToXml = int(__cdecl*)(const char*, char**);

constexpr std::uint32_t kWidth = 6000, kHeight = 5000;

// Committed private pages of the process: what decoded pixels take.
std::size_t PrivateBytes() {
    std::size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (UINT_PTR at = 0x10000; at < 0x7FFF0000u;) {
        if (!VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region)) {
            at += 0x10000;
            continue;
        }
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const UINT_PTR next = reinterpret_cast<UINT_PTR>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

// The most the process held while a call ran, sampled from a thread of its own.
class PeakPrivateBytes {
public:
    PeakPrivateBytes() : thread_([this] {
        while (!stop_) {
            const std::size_t now = PrivateBytes();
            if (now > peak_) peak_ = now;
            Sleep(1);
        }
    }) {}
    std::size_t Stop() {
        stop_ = true;
        thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> peak_{0};
    std::thread thread_;
};

// Left half red, right half blue: rows that compress to almost nothing, so
// that the files are quick to write.
bool WriteSplitPng(const std::string& path) {
    PngPlan plan;
    plan.width = kWidth, plan.height = kHeight, plan.level = 1;
    return WritePng(path, plan, [](std::uint32_t x, std::uint32_t, unsigned channel) -> std::uint16_t {
        return (x < kWidth / 2) == (channel == 0) && channel != 1 ? 255 : 0;
    });
}

bool WriteSplitBmp(const std::string& path) {
    const std::uint32_t stride = kWidth * 3;
    std::vector<std::uint8_t> head(54, 0), row(stride, 0);
    const std::uint32_t fields[] = {54 + stride * kHeight, 0, 54, 40, kWidth, kHeight};
    head[0] = 'B', head[1] = 'M';
    std::memcpy(head.data() + 2, fields, sizeof fields);
    head[26] = 1, head[28] = 24;
    for (std::uint32_t x = 0; x < kWidth; ++x) row[3 * x + (x < kWidth / 2 ? 2 : 0)] = 255;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), 54);
    for (std::uint32_t y = 0; y < kHeight; ++y) out.write(reinterpret_cast<const char*>(row.data()), stride);
    return static_cast<bool>(out);
}

// A 600 x 400 frame, left half red and right half blue, in the middle of a
// 6000 x 5000 screen (white around it).
bool WriteFramedGif(const std::string& path) {
    GifPlan plan{kWidth, kHeight, 2700, 2300, 600, 400};
    plan.colours = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0};
    plan.minimum_code_size = 2;
    std::vector<std::uint8_t> indexes;
    for (std::uint32_t y = 0; y < plan.height; ++y)
        for (std::uint32_t x = 0; x < plan.width; ++x) indexes.push_back(x < plan.width / 2 ? 0 : 1);
    const std::vector<std::uint8_t> bytes = GifFile(plan, indexes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteSplitTiff(const std::string& path) { return WriteSplitRgbTiff(path, kWidth, kHeight); }

class LargeImages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dll_.loaded()) << GetLastError();
        file_to_xml_ = dll_.get<FileToXml>("SCEmfFile2XML");
        ASSERT_NE(file_to_xml_, nullptr);
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override {
        if (gdiplus_) Gdiplus::GdiplusShutdown(gdiplus_);
        for (const std::string& path : written_) std::remove(path.c_str());
    }
    std::string Path(const char* name) {
        written_.push_back((std::filesystem::temp_directory_path() / name).string());
        return written_.back();
    }

    support::testing::LoadedDll dll_{support::testing::dist_path("Tessik.dll")};
    FileToXml file_to_xml_ = nullptr;
    ULONG_PTR gdiplus_ = 0;
    std::vector<std::string> written_;
};

TEST_F(LargeImages, AreRecordedAtThePagesSizeInBoundedMemory) {
    const struct {
        const char* name;
        bool (*write)(const std::string&);
    } cases[] = {{"tessik-large.png", WriteSplitPng}, {"tessik-large.bmp", WriteSplitBmp},
                 {"tessik-large.gif", WriteFramedGif}, {"tessik-large.tif", WriteSplitTiff}};
    HDC screen = GetDC(nullptr);
    const int page_width = MulDiv(794, GetDeviceCaps(screen, LOGPIXELSX), 96);
    ReleaseDC(nullptr, screen);
    const std::string bounds = "<bounds left=\"0\" top=\"0\" right=\"" + std::to_string(page_width - 1) +
                               "\" bottom=\"" + std::to_string((kHeight * page_width + kWidth / 2) / kWidth - 1) + "\" />";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        ASSERT_TRUE(c.write(path));
        char* xml = nullptr;
        const std::size_t before = PrivateBytes();
        PeakPrivateBytes peak;
        const int result = file_to_xml_(path.c_str(), &xml);
        const std::size_t most = peak.Stop();
        const std::string text = xml ? xml : "";
        std::free(xml);
        std::printf("%s: private bytes %zu before, at most %zu during the conversion\n", c.name, before, most);
        EXPECT_EQ(result, 1);
        EXPECT_NE(text.find(bounds), std::string::npos) << text;
        EXPECT_NE(text.find("<!-- STRETCHDIBITS -->"), std::string::npos) << text;
        // The page's pixels, its metafile and the XML, with room to spare:
        // far below the 120 MB of the whole image.
        EXPECT_LT(most > before ? most - before : 0, std::size_t{32} << 20);
    }
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture of 4500 x 3750 twips (scaled by half across, kept down) holding `bytes` as hex.
std::string PictureGroup(const char* kind, const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string group = std::string("{\\pict\\") + kind + "\\picw6000\\pich5000\\picwgoal9000\\pichgoal3750"
                        "\\picscalex50\\picscaley100\n";
    group.reserve(group.size() + bytes.size() * 2 + bytes.size() / 64 + 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        group += kDigits[b >> 4];
        group += kDigits[b & 15];
        if (i % 64 == 63) group += '\n';
    }
    return group + "}";
}

TEST_F(LargeImages, RichTextPicturesAreDrawnAtTheirBoxesInBoundedMemory) {
    const std::string png_path = Path("tessik-large-picture.png"), jpeg_path = Path("tessik-large-picture.jpg");
    ASSERT_TRUE(WriteSplitPng(png_path));
    ASSERT_TRUE(WriteGradientJpeg(jpeg_path, kWidth, kHeight, 50));
    const std::string rtf = Path("tessik-large-pictures.rtf");
    {
        std::ofstream out(rtf, std::ios::binary);
        out << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Before\\par\n"
            << PictureGroup("pngblip", FileBytes(png_path)) << "\\par\n"
            << PictureGroup("jpegblip", FileBytes(jpeg_path)) << "\\par After\\par}";
        ASSERT_TRUE(static_cast<bool>(out));
    }
    HDC screen = GetDC(nullptr);
    const int box_width = MulDiv(4500, GetDeviceCaps(screen, LOGPIXELSX), 1440);
    const int box_height = MulDiv(3750, GetDeviceCaps(screen, LOGPIXELSY), 1440);
    ReleaseDC(nullptr, screen);

    const std::size_t before = PrivateBytes();
    PeakPrivateBytes peak;
    std::optional<std::vector<std::uint8_t>> page;
    if (const std::unique_ptr<TextPageSource> source = TextPageSource::Open(rtf, true)) page = source->NextPage();
    const std::size_t most = peak.Stop();
    std::printf("rich text of %zu bytes: private bytes %zu before, at most %zu during the page\n",
                static_cast<std::size_t>(std::filesystem::file_size(rtf)), before, most);
    ASSERT_TRUE(page.has_value());
    // Each picture is one bitmap no larger than its box, stretched to the box.
    int bitmaps = 0;
    for (std::size_t offset = 0; offset + 80 <= page->size();) {
        std::uint32_t record[20];
        std::memcpy(record, page->data() + offset, sizeof record);
        if (record[1] < 8 || record[1] > page->size() - offset) break;
        if (record[0] == EMR_STRETCHDIBITS) {
            ++bitmaps;
            const auto source_width = static_cast<std::int32_t>(record[10]), source_height = static_cast<std::int32_t>(record[11]);
            const auto width = static_cast<std::int32_t>(record[18]), height = static_cast<std::int32_t>(record[19]);
            EXPECT_NEAR(width, box_width, 1);
            EXPECT_NEAR(height, box_height, 1);
            EXPECT_LE(source_width, width);
            EXPECT_LE(source_height, height);
        }
        offset += record[1];
    }
    EXPECT_EQ(bitmaps, 2);
    // The document's bytes and the pictures' results, with room to spare: far
    // below the 120 MB either picture takes decoded whole.
    EXPECT_LT(most > before ? most - before : 0, std::size_t{32} << 20);
}

// A claim read from the headers alone: a 40000 x 30000 TIFF in one strip
// (4.8 GB decoded), with no pixel data behind it.
TEST_F(LargeImages, TiffWhoseStripIsTooLargeToDecodeIsRefused) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"tessik-large.tif", std::string("II*\0\x08\0\0\0\x02\0"
                                         "\x00\x01\x04\0\x01\0\0\0\x40\x9C\0\0"
                                         "\x01\x01\x04\0\x01\0\0\0\x30\x75\0\0\0\0\0\0", 38)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        ExpectFileRefusedAsUnsupported(file_to_xml_, path);
    }
}

}  // namespace
}  // namespace tessik::testing
