// Palumen.dll loaded into the host the way the host loads it, its exports
// called by name: opening and sharing images, the messages, the image
// information record over the shared corpus of image files.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_control.h"
#include "host/host_test_fixture.h"
#include "raster/store/image_info.h"
#include "raster/tests/raster_fixtures.h"
#include "support/testing/dll_caller.h"
#include "support/win/text_encoding.h"

namespace {

using raster_testing::ScratchFolder;
using AllocFn = void*(__cdecl*)(const char*);
using FreeFn = int(__cdecl*)(void*);
using FreeAllFn = int(__cdecl*)();
using InfoFn = int(__cdecl*)(const char*, void*);
using DrawFn = int(__cdecl*)(void*);

// Fixture that loads Palumen.dll, resolves four exports by name and points SAVENAME at a drawing
// in a scratch folder, which also holds a 16 by 8 site.bmp, so every test starts with a known
// drawing folder and one image in it.
class PalumenExportsTest : public host::HostTest {
protected:
    // A failed ASSERT ends SetUp early and leaves the later function pointers null, which is why
    // TearDown checks free_all_ before calling it.
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(dll_.loaded());
        alloc_ = dll_.get<AllocFn>("RasterAlloc");
        free_ = dll_.get<FreeFn>("RasterFree");
        free_all_ = dll_.get<FreeAllFn>("RasterFreeAllImages");
        info_ = dll_.get<InfoFn>("RasterGetImageInfo");
        ASSERT_TRUE(alloc_ && free_ && free_all_ && info_);
        // Relative image names are resolved against the folder of the drawing named here, as the
        // "Using ... for site.bmp" message below shows, so site.bmp is found beside plan.dwg.
        host::set_variable("SAVENAME", folder_.file("plan.dwg"));
        // x * 16 runs from 0 to 240 across the 16 columns, so only the low, blue byte of
        // 0x00RRGGBB varies and red and green stay 0.
        raster_testing::WriteBmp24(folder_.file("site.bmp"), 16, 8, [](std::uint32_t x, std::uint32_t) { return x * 16; });
    }
    void TearDown() override {
        // Releases whatever a test left in the image store and expects 0; it is skipped when SetUp
        // failed before the export was resolved.
        if (free_all_) EXPECT_EQ(free_all_(), 0);
        HostTest::TearDown();
    }
    ScratchFolder folder_{"palumen"};
    // Members are built in declaration order, so the scratch folder exists before the DLL is
    // loaded, and both are ready before SetUp runs.
    support::testing::LoadedDll dll_{support::testing::dist_path("Palumen.dll")};
    AllocFn alloc_ = nullptr;
    FreeFn free_ = nullptr;
    FreeAllFn free_all_ = nullptr;
    InfoFn info_ = nullptr;
};

// Two opens of one full path return one handle held twice. The first two frees release it, and the
// third finds nothing and still returns 0.
TEST_F(PalumenExportsTest, SamePathSharesTheHandle) {
    const std::string path = folder_.file("site.bmp");
    void* first = alloc_(path.c_str());
    void* second = alloc_(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The second open only shares: nothing is loaded, nothing printed.
    EXPECT_EQ(host::messages(), (std::vector<std::string>{"\n\"" + path + "\"  is loaded"}));
    EXPECT_EQ(free_(first), 0);
    EXPECT_EQ(free_(second), 0);
    EXPECT_EQ(free_(second), 0);  // no longer in the store: ignored
}

// Each case opens one name and compares the exact host messages, including the leading newline and
// the two spaces before "is loaded".
TEST_F(PalumenExportsTest, NamesAndTheirMessages) {
    const std::string folder = folder_.file("");
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> messages;
    };
    // This folder does not exist, yet no "not found" message is expected, because site.bmp is
    // found in the drawing's folder.
    const std::string elsewhere = "Z:\\no-such-folder\\site.bmp";
    const std::string missing = folder + "missing.bmp";
    // The last name is the folder plus 304 characters, past the MAX_PATH of 260. Like the missing
    // file, it is reported as not found and still opened.
    const Case cases[] = {
        {"relative, found at once", "site.bmp",
         {"\nUsing \"" + folder + "site.bmp\"  for \"site.bmp\"", "\n\"site.bmp\"  is loaded"}},
        {"absolute, found in the drawing's folder", elsewhere, {"\n\"" + elsewhere + "\"  is loaded"}},
        {"absolute, missing", missing, {"\n" + missing + " is not found.", "\n\"" + missing + "\"  is loaded"}},
        {"longer than a path", folder + std::string(300, 'x') + ".bmp",
         {"\n" + folder + std::string(300, 'x') + ".bmp is not found.",
          "\n\"" + folder + std::string(300, 'x') + ".bmp\"  is loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host is reset for each case so that messages do not pile up, and SAVENAME is set
        // again so every case resolves against the scratch folder.
        host::reset();
        host::set_variable("SAVENAME", folder_.file("plan.dwg"));
        // Handles are not freed here; TearDown's free-all releases them.
        EXPECT_NE(alloc_(c.name.c_str()), nullptr);  // a missing file still gives a handle
        EXPECT_EQ(host::messages(), c.messages) << host::transcript_text();
    }
}

TEST_F(PalumenExportsTest, RelativeNameNeverMatchesTheStoredPath) {
    // Two opens of the bare name give two handles. Lookup compares the name as given with each
    // record's resolved path, and "site.bmp" never equals a full path.
    void* first = alloc_("site.bmp");
    void* second = alloc_("site.bmp");
    EXPECT_NE(first, second);
    // The resolved path is what a record keeps, so the full name finds the first of them.
    EXPECT_EQ(alloc_(folder_.file("site.bmp").c_str()), first);
    EXPECT_EQ(alloc_(folder_.file("SITE.BMP").c_str()), first);  // names compare without case
}

// Two opens of one path give one handle held twice. Free-all drops it whatever the count, so the
// single free that follows finds nothing.
TEST_F(PalumenExportsTest, FreeAllImagesEmptiesTheStore) {
    void* kept = alloc_(folder_.file("site.bmp").c_str());
    alloc_(folder_.file("site.bmp").c_str());
    EXPECT_EQ(free_all_(), 0);
    EXPECT_EQ(free_(kept), 0);  // gone: ignored
    EXPECT_EQ(free_all_(), 0);  // no store: nothing to do
    // After free-all the store can be built again: a fresh open after a host reset still returns a
    // handle.
    host::reset();
    EXPECT_NE(alloc_(folder_.file("site.bmp").c_str()), nullptr);
}

TEST_F(PalumenExportsTest, BadArgumentsAreHarmless) {
    EXPECT_EQ(alloc_(nullptr), nullptr);
    int not_a_handle = 0;
    // An address the DLL never handed out is looked up, ignored and answered with 0, like a real
    // free.
    EXPECT_EQ(free_(&not_a_handle), 0);
    EXPECT_EQ(free_(nullptr), 0);
    // A drawing folder so deep that folder and name exceed a path: refused, not cut.
    const std::string deep = "Z:\\" + std::string(240, 'd') + "\\plan.dwg";
    host::set_variable("SAVENAME", deep);
    // The 0xCD fill shows any byte the call writes, so byte 140 still holding 0xCD means nothing
    // was written there.
    std::vector<std::uint8_t> info(512, 0xCD);
    EXPECT_EQ(info_("a-rather-long-image-name.bmp", info.data()), 0);
    EXPECT_EQ(info[140], 0xCD);
}

TEST_F(PalumenExportsTest, DrawWithoutRecordOrDeviceContextDrawsNothing) {
    auto draw = dll_.get<DrawFn>("RasterDraw");
    ASSERT_NE(draw, nullptr);
    // A null record and an all-zero 16-word record with no device context both return the same
    // code, 5100.
    EXPECT_EQ(draw(nullptr), 5100);
    unsigned record[16] = {};
    EXPECT_EQ(draw(record), 5100);
}

// What GDI+ itself reports for a file.
struct GdiplusView {
    // format stays 0 when GDI+ cannot open the file; the corpus test reads that as "no pixels".
    Gdiplus::PixelFormat format = 0;
    UINT width = 0, height = 0;
    float dpi_x = 0, dpi_y = 0;
    // raw means something only when raw_known is true.
    GUID raw{};
    bool raw_known = false;
};

// Opens the file through the GDI+ flat API after converting the ANSI path to wide characters, then
// reads format, size, resolution and container GUID. Any failure to open returns the zeroed view.
// GdiplusStartup must have run first.
GdiplusView ReadWithGdiplus(const std::string& path) {
    namespace gdip = Gdiplus::DllExports;
    GdiplusView view;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gdip::GdipCreateBitmapFromFile(support::ansi_to_wide(path).c_str(), &bitmap) != Gdiplus::Ok || !bitmap)
        return view;
    gdip::GdipGetImagePixelFormat(bitmap, &view.format);
    gdip::GdipGetImageWidth(bitmap, &view.width);
    gdip::GdipGetImageHeight(bitmap, &view.height);
    gdip::GdipGetImageHorizontalResolution(bitmap, &view.dpi_x);
    gdip::GdipGetImageVerticalResolution(bitmap, &view.dpi_y);
    // Records whether the container GUID came back, so callers can tell a real GUID from the
    // zeroed one.
    view.raw_known = gdip::GdipGetImageRawFormat(bitmap, &view.raw) == Gdiplus::Ok;
    gdip::GdipDisposeImage(bitmap);
    return view;
}

// Reads a T from the byte buffer at a field offset. memcpy into a local makes offsets that are not
// aligned for T read correctly without breaking aliasing rules. There is no bounds check, so
// offset plus sizeof(T) must lie inside info.
template <typename T>
T At(const std::vector<std::uint8_t>& info, std::size_t offset) {
    T value;
    std::memcpy(&value, info.data() + offset, sizeof value);
    return value;
}

// Compares the image information record with what GDI+ reports, for every regular file under the
// corpus images folder and its subfolders.
TEST_F(PalumenExportsTest, ImageInfoOfEveryCorpusImage) {
    namespace layout = palumen::image_info_layout;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // GDI+ must be started before ReadWithGdiplus calls the flat API; the token is kept for the
    // shutdown at the end.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(COMPANIONS_CORPUS "/images")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // The path handed to the DLL is this Windows form of the corpus path, and the record's
        // path field must equal this exact string.
        const std::string path = raster_testing::windows_path(entry.path().generic_string());
        SCOPED_TRACE(path);
        // The 0xCD fill makes any field the DLL leaves unwritten visible.
        std::vector<std::uint8_t> info(1024, 0xCD);
        ASSERT_EQ(info_(path.c_str(), info.data()), 1);
        const GdiplusView gdiplus = ReadWithGdiplus(path);
        // Bits and colour kind are both expected from one classification of the GDI+ pixel format;
        // a file GDI+ cannot open gives the classification of format 0.
        const palumen::PixelFormatClass kind = palumen::ClassifyPixelFormat(gdiplus.format);
        EXPECT_EQ(At<std::int32_t>(info, layout::kBits), kind.bits);
        EXPECT_EQ(At<std::int32_t>(info, layout::kColourKind), kind.colour_kind);
        std::int32_t code = 0;
        // The format code is checked only when GDI+ named the container and FormatCodeOf maps it.
        // Otherwise the DLL must leave those four bytes at the fill value.
        if (gdiplus.raw_known && palumen::FormatCodeOf(gdiplus.raw, code))
            EXPECT_EQ(At<std::int32_t>(info, layout::kFormatCode), code);
        else
            EXPECT_EQ(At<std::uint32_t>(info, layout::kFormatCode), 0xCDCDCDCDu);  // untouched
        EXPECT_EQ(At<std::uint32_t>(info, layout::kWidth), gdiplus.width);
        EXPECT_EQ(At<std::uint32_t>(info, layout::kHeight), gdiplus.height);
        // Exact equality of doubles holds because a float resolution widens to double without
        // rounding.
        EXPECT_EQ(At<double>(info, layout::kHorizontalResolution), double(gdiplus.dpi_x));
        EXPECT_EQ(At<double>(info, layout::kVerticalResolution), double(gdiplus.dpi_y));
        EXPECT_EQ(At<std::uint32_t>(info, layout::kFileSize), std::filesystem::file_size(entry.path()));
        const char* created = reinterpret_cast<const char*>(info.data() + layout::kCreated);
        // The creation text must be non-empty and end with a NUL within its first 100 bytes.
        EXPECT_GT(strnlen(created, 100), 0u);
        EXPECT_LT(strnlen(created, 100), 100u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data() + layout::kPath)), path);
        EXPECT_EQ(info[layout::kPath + 256], 0xCD);  // nothing past the path field
        if (entry.path().parent_path().filename() == "malformed") {
            // Damaged files may decode partly or not at all, but never give a size without pixels.
            if (gdiplus.format == 0) EXPECT_EQ(At<std::uint32_t>(info, layout::kWidth), 0u);
        }
        // Prints one line per file as a table to read the corpus results by eye; it checks
        // nothing.
        std::printf("%-40s bits %2d kind %d code %2d %5u x %-5u %4.0f dpi  %s\n",
                    entry.path().filename().string().c_str(), At<std::int32_t>(info, layout::kBits),
                    At<std::int32_t>(info, layout::kColourKind), At<std::int32_t>(info, layout::kFormatCode),
                    At<std::uint32_t>(info, layout::kWidth), At<std::uint32_t>(info, layout::kHeight),
                    At<double>(info, layout::kHorizontalResolution), created);
    }
    // More than 20 files shows the corpus folder was really found; an empty or wrong folder would
    // otherwise pass with no checks at all.
    EXPECT_GT(files, 20);
    Gdiplus::GdiplusShutdown(token);
}

// Pins bits, colour kind and format code for six corpus files to fixed numbers. Then it checks
// that refused calls return 0, write nothing and print nothing.
TEST_F(PalumenExportsTest, ImageInfoKnownValuesAndRefusals) {
    namespace layout = palumen::image_info_layout;
    const std::string images = raster_testing::windows_path(COMPANIONS_CORPUS "/images/");
    struct Case {
        const char* file;
        std::int32_t bits, kind, code;
    };
    const Case cases[] = {
        {"bmp-pal1.bmp", 1, 1, 1},  {"bmp-pal8.bmp", 8, 1, 1},     {"bmp-rgb24.bmp", 24, 6, 1},
        {"png-rgba32.png", 32, 7, 8}, {"gif-hopper.gif", 8, 1, 4}, {"jpeg-gray.jpg", 8, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A zero fill is enough here, since every value checked is compared with a fixed number.
        std::vector<std::uint8_t> info(512, 0);
        ASSERT_EQ(info_((images + c.file).c_str(), info.data()), 1);
        EXPECT_EQ(At<std::int32_t>(info, layout::kBits), c.bits);
        EXPECT_EQ(At<std::int32_t>(info, layout::kColourKind), c.kind);
        EXPECT_EQ(At<std::int32_t>(info, layout::kFormatCode), c.code);
    }
    // Missing files, over-long names and null names leave the record untouched.
    std::vector<std::uint8_t> info(512, 0xCD);
    // This copy of the 0xCD-filled buffer is compared after all three refusals, to show that not
    // one byte changed.
    const std::vector<std::uint8_t> untouched = info;
    EXPECT_EQ(info_((images + "no-such-image.png").c_str(), info.data()), 0);
    // 300 'x' characters after the folder put the name past MAX_PATH.
    EXPECT_EQ(info_((images + std::string(300, 'x')).c_str(), info.data()), 0);
    EXPECT_EQ(info_(nullptr, info.data()), 0);
    EXPECT_EQ(info, untouched);
    EXPECT_TRUE(host::messages().empty());  // no messages from the information call
    // A null record pointer is refused with 0, even for a file that opened in the cases above.
    EXPECT_EQ(info_((images + "bmp-rgb24.bmp").c_str(), nullptr), 0);
}

}  // namespace
