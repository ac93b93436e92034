// Tessik.dll's file export when memory runs out, through the fault-injecting
// copy of the library: for a source of every kind, the n-th allocation of the
// conversion fails, for n = 1, k + 1, 2k + 1, ... until a conversion runs
// without one. Each failing run must give 0, one "Unable to load" box and the
// caller's pointer untouched, and leave no GDI object behind; the heap is
// compared once the sweep is over.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "emf_xml/tests/gif_writer.h"
#include "emf_xml/tests/jpeg_writer.h"
#include "emf_xml/tests/png_writer.h"
#include "emf_xml/tests/tiff_writer.h"
#include "emf_xml/tests/message_box_answerer.h"
#include "support/testing/allocation_faults.h"
#include "support/testing/dll_caller.h"
#include "support/testing/test_files.h"

namespace tessik::testing {
namespace {

using FileToXml = int(__cdecl*)(const char*, char**);
char* const kUntouched = reinterpret_cast<char*>(static_cast<std::uintptr_t>(0x5EED));

// GDI objects of the process. Wine's GetGuiResources answers 0; its handles
// keep their table index in the low word, so every index is asked for its type.
unsigned GdiObjects() {
    unsigned count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (count == 0)
        for (UINT_PTR index = 1; index < 0x10000; ++index)
            if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
    return count;
}

std::size_t HeapBytes() {
    std::size_t bytes = 0;
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    for (DWORD i = 0; i < count && i < 256; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class ExportsWithoutMemory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(gdiplus_); }

    void SetUp() override {
        ASSERT_TRUE(dll_.loaded()) << "the fault-injecting Tessik.dll: " << GetLastError();
        convert_ = dll_.get<FileToXml>("SCEmfFile2XML");
        control_.fail_allocation = dll_.get<void (*)(long)>("CompanionsFailAllocation");
        control_.failure_injected = dll_.get<int (*)()>("CompanionsAllocationFailureInjected");
        ASSERT_NE(convert_, nullptr);
        ASSERT_NE(control_.fail_allocation, nullptr);
        ASSERT_NE(control_.failure_injected, nullptr);
        ASSERT_TRUE(boxes_.hooked());
    }

    // One conversion through the export: its result, and its text when it gave one.
    std::pair<int, std::string> Convert(const std::string& path, bool* untouched = nullptr) {
        char* xml = kUntouched;
        const int result = convert_(path.c_str(), &xml);
        if (untouched) *untouched = xml == kUntouched;
        std::string text;
        if (xml != kUntouched && xml) {
            text = xml;
            std::free(xml);
        }
        return {result, std::move(text)};
    }

    // Sweeps the conversion of `path`, sampling every `step`-th failure point;
    // returns how many points there were. A failure the conversion absorbs (a
    // shrink the library may skip) must leave the document exactly as it is.
    long Sweep(const std::string& path, long step) {
        // A clean conversion and a failing one fill the one-time caches of GDI,
        // GDI+, fonts and message boxes.
        const auto [clean_result, clean_text] = Convert(path);
        EXPECT_EQ(clean_result, 1) << path;
        EXPECT_FALSE(clean_text.empty());
        control_.fail_allocation(1);
        Convert(path);
        control_.fail_allocation(0);
        boxes_.TakeTexts();
        const unsigned objects = GdiObjects();
        const std::size_t heap = HeapBytes();
        const std::string box = "Unable to load " + path + " (unsupported file type)";
        long failing_runs = 0, absorbed = 0;
        const long swept = support::testing::SweepAllocationFailures(
            control_,
            [&] {
                bool untouched = false;
                auto run = Convert(path, &untouched);
                return std::make_tuple(run.first, std::move(run.second), untouched);
            },
            [&](long nth, const std::tuple<int, std::string, bool>& run) {
                ++failing_runs;
                SCOPED_TRACE("allocation " + std::to_string(nth) + " failed");
                const std::vector<std::string> texts = boxes_.TakeTexts();
                if (std::get<0>(run) == 1) {
                    ++absorbed;
                    EXPECT_EQ(std::get<1>(run), clean_text);
                    EXPECT_TRUE(texts.empty());
                } else {
                    EXPECT_EQ(std::get<0>(run), 0);
                    EXPECT_TRUE(std::get<2>(run));
                    ASSERT_EQ(texts.size(), 1u);
                    EXPECT_EQ(texts[0].substr(0, texts[0].find_last_not_of("\r\n") + 1), box);
                }
                EXPECT_EQ(GdiObjects(), objects);
            },
            100000, step);
        EXPECT_GT(swept, 0);
        EXPECT_TRUE(boxes_.TakeTexts().empty());
        const std::size_t heap_after = HeapBytes();
        std::printf("%s: %ld failure points, %ld swept (every %ld), %ld absorbed; heap %zu -> %zu bytes\n",
                    path.c_str(), swept, failing_runs, step, absorbed, heap, heap_after);
        EXPECT_LE(heap_after, heap + 16 * 1024);
        return swept;
    }

    support::testing::LoadedDll dll_{std::string(COMPANIONS_FAULT_INJECTION) + "\\Tessik.dll"};
    FileToXml convert_ = nullptr;
    support::testing::AllocationFaultControl control_{nullptr, nullptr};  // the loaded copy's
    MessageBoxAnswerer boxes_;
    support::testing::ScratchFolder folder_{"tessik-oom"};
    static inline ULONG_PTR gdiplus_ = 0;
};

std::string Corpus(const char* relative) { return std::string(COMPANIONS_CORPUS) + "/" + relative; }

TEST_F(ExportsWithoutMemory, EnhancedMetafile) { Sweep(Corpus("emf/libemf2svg-test-065.emf"), 1); }

TEST_F(ExportsWithoutMemory, WindowsMetafile) { Sweep(Corpus("wmf/pillow-drawing.wmf"), 1); }

TEST_F(ExportsWithoutMemory, GzipMetafile) {
    const std::vector<std::uint8_t> emf = ReadFileBytes(Corpus("emf/libemf2svg-test-065.emf"));
    const std::string path = folder_.file("drawing.emz");
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, emf.data(), static_cast<unsigned>(emf.size()));
    gzclose(file);
    Sweep(path, 1);
}

TEST_F(ExportsWithoutMemory, Image) { Sweep(Corpus("images/libgdiplus-test-gsa.png"), 1); }

TEST_F(ExportsWithoutMemory, PhotographLargerThanThePage) {
    const std::string path = folder_.file("photograph.jpg");
    ASSERT_TRUE(WriteGradientJpeg(path, 2000, 1500));
    Sweep(path, 1);
}

// Images larger than the page, read a row or a band at a time: an interlaced
// PNG (page-sized sums), a GIF and a TIFF in strips (through WIC).
TEST_F(ExportsWithoutMemory, ImagesLargerThanThePage) {
    const std::string png = folder_.file("large.png");
    PngPlan plan;
    plan.width = 1200, plan.height = 900, plan.interlaced = true;
    ASSERT_TRUE(WritePng(png, plan, [](std::uint32_t x, std::uint32_t y, unsigned c) {
        return static_cast<std::uint16_t>((x + y + c * 40) & 0xFF);
    }));
    GifPlan gif{1200, 900, 100, 100, 1000, 700};
    gif.colours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    gif.minimum_code_size = 2;
    std::vector<std::uint8_t> indexes;
    for (std::uint32_t y = 0; y < gif.height; ++y)
        for (std::uint32_t x = 0; x < gif.width; ++x) indexes.push_back(static_cast<std::uint8_t>((x / 50 + y / 50) % 4));
    const std::vector<std::uint8_t> gif_bytes = GifFile(gif, indexes);
    const std::string gif_path = folder_.file("large.gif");
    std::ofstream(gif_path, std::ios::binary).write(reinterpret_cast<const char*>(gif_bytes.data()),
                                                    static_cast<std::streamsize>(gif_bytes.size()));
    const std::string tiff = folder_.file("large.tif");
    ASSERT_TRUE(WriteSplitRgbTiff(tiff, 1200, 900));
    for (const std::string& path : {png, gif_path, tiff}) {
        SCOPED_TRACE(path);
        Sweep(path, 1);
    }
}

TEST_F(ExportsWithoutMemory, Text) {
    const std::string path = folder_.file("words.txt");
    WriteText(path, "Two lines\r\nof words.\r\n");
    Sweep(path, 1);
}

TEST_F(ExportsWithoutMemory, RichText) {
    const std::string path = folder_.file("words.rtf");
    WriteText(path, "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 Plain \\b bold\\b0  words.\\par}");
    Sweep(path, 1);
}

TEST_F(ExportsWithoutMemory, Bundle) {
    folder_.write("first.emf", ReadFileBytes(Corpus("emf/libemf2svg-test-065.emf")));
    const std::string path = folder_.file("pages.bgp");
    WriteText(path, "[General]\r\nID=BGP\r\nNbFiles=2\r\n[Files]\r\nFile0=first.emf\r\nFile1=second.wmf\r\n");
    Sweep(path, 1);
}

// The handle export has no failure of its own: running out of memory gives the
// file export's 0, stores nothing and shows no box.
TEST_F(ExportsWithoutMemory, MetafileHandle) {
    using HandleToXml = int(__cdecl*)(HENHMETAFILE, char**);
    const auto handle_to_xml = dll_.get<HandleToXml>("SCEmfHandle2XML");
    ASSERT_NE(handle_to_xml, nullptr);
    HENHMETAFILE metafile = GetEnhMetaFileA(Corpus("emf/libemf2svg-test-065.emf").c_str());
    ASSERT_NE(metafile, nullptr);
    const unsigned objects = GdiObjects();
    long failing_runs = 0;
    const long swept = support::testing::SweepAllocationFailures(
        control_,
        [&] {
            char* xml = kUntouched;
            const int result = handle_to_xml(metafile, &xml);
            if (result == 1 && xml != kUntouched) std::free(xml);
            return std::make_pair(result, xml == kUntouched);
        },
        [&](long nth, std::pair<int, bool> run) {
            ++failing_runs;
            SCOPED_TRACE("allocation " + std::to_string(nth) + " failed");
            EXPECT_EQ(run.first, 0);
            EXPECT_TRUE(run.second);
            EXPECT_EQ(GdiObjects(), objects);
        });
    EXPECT_GT(swept, 0);
    EXPECT_TRUE(boxes_.TakeTexts().empty());
    std::printf("SCEmfHandle2XML: %ld failure points, %ld swept\n", swept, failing_runs);
    DeleteEnhMetaFile(metafile);
}

}  // namespace
}  // namespace tessik::testing
