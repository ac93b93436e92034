// Tessik.dll as an outside caller uses it: loaded by name, both exports called
// on metafiles made with GDI and on real files; the document is released with
// the C runtime's free.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emf_xml/core/emf_conversion.h"
#include "emf_xml/core/windows_metafile.h"
#include "emf_xml/tests/metafile_builder.h"
#include "emf_xml/tests/message_box_watcher.h"
#include "emf_xml/tests/refused_file_check.h"
#include "emf_xml/win/record_log_file.h"
#include "support/testing/dll_caller.h"
#include "support/win/unique_handle.h"

namespace tessik::testing {
namespace {

using HandleToXml = int(__cdecl*)(HENHMETAFILE, char**);
using FileToXml = int(__cdecl*)(const char*, char**);

const char kDeclaration[] = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<document>\n";
const char kEnd[] = "</document>\n<!-- EOF -->\n\n";

class TessikExports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dll_.loaded()) << GetLastError();
        handle_to_xml_ = dll_.get<HandleToXml>("SCEmfHandle2XML");
        file_to_xml_ = dll_.get<FileToXml>("SCEmfFile2XML");
        ASSERT_NE(handle_to_xml_, nullptr);
        ASSERT_NE(file_to_xml_, nullptr);
    }

    // Runs an export and takes its text (the caller finds the end at the zero byte).
    template <typename Fn, typename Source>
    std::string Take(Fn fn, Source source, int* result = nullptr, bool* got_null = nullptr) {
        char* xml = reinterpret_cast<char*>(1);  // must be overwritten
        const int r = fn(source, &xml);
        if (result) *result = r;
        if (got_null) *got_null = xml == nullptr;
        if (!xml || xml == reinterpret_cast<char*>(1)) return {};
        std::string text(xml);
        std::free(xml);
        return text;
    }

    // The file converts to nothing: 0, nothing stored, one "Unable to load" box.
    void ExpectRefusedAsUnsupported(const char* name, const std::string& content);

    support::testing::LoadedDll dll_{support::testing::dist_path("Tessik.dll")};
    HandleToXml handle_to_xml_ = nullptr;
    FileToXml file_to_xml_ = nullptr;
};

support::unique_henhmetafile DrawnMetafile() {
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    MoveToEx(dc, 10, 20, nullptr);
    LineTo(dc, 30, 40);
    SetTextColor(dc, RGB(1, 2, 3));
    SetTextAlign(dc, TA_BASELINE | TA_CENTER);
    SaveDC(dc);
    const INT spacing[] = {10, 12, 9};
    ExtTextOutW(dc, 5, 6, 0, nullptr, L"A\"<", 3, spacing);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    return support::unique_henhmetafile(CloseEnhMetaFile(dc));
}

TEST_F(TessikExports, HandleOfADrawnMetafile) {
    support::unique_henhmetafile metafile = DrawnMetafile();
    ASSERT_TRUE(metafile);
    int result = 0;
    const std::string text = Take(handle_to_xml_, metafile.get(), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text.rfind(kDeclaration, 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(kEnd)) << text;
    for (const char* block :
         {"<moveto>\n\t<point x=\"10\" y=\"20\" />\n</moveto>\n<!-- MOVETOEX -->\n\n",
          "<lineto>\n\t<point x=\"30\" y=\"40\" />\n</lineto>\n<!-- LINETO -->\n\n",
          "<textcolor>\n\t<red>1</red>\n\t<green>2</green>\n\t<blue>3</blue>\n</textcolor>\n<!-- SETTEXTCOLOR -->\n\n",
          "<textalign hori=\"CENTER\" vert=\"BASELINE\" />\n<!-- SETTEXTALIGN -->\n\n",
          "<text value=\"A&quot;&lt;\" value2=\"A&quot;\" xscale=\"",
          "\" width=\"31\" height=\"",
          "<selectpen style=\"PS_SOLID\" width=\"0\" red=\"0\" green=\"0\" blue=\"0\" />\n<!-- SELECTOBJECT -->\n\n"}) {
        EXPECT_NE(text.find(block), std::string::npos) << block << "\nin\n" << text;
    }
    // The handle is still the caller's and still usable.
    EXPECT_GT(GetEnhMetaFileBits(metafile.get(), 0, nullptr), 0u);
}

TEST_F(TessikExports, InvalidHandlesGiveNullAndResultOne) {
    for (HENHMETAFILE handle : {static_cast<HENHMETAFILE>(nullptr), reinterpret_cast<HENHMETAFILE>(0x1234)}) {
        int result = 0;
        bool got_null = false;
        Take(handle_to_xml_, handle, &result, &got_null);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(got_null);
    }
}

TEST_F(TessikExports, FileAndHandleOfTheSameMetafileAgree) {
    const std::string path = std::string(COMPANIONS_CORPUS) + "/emf/libemf2svg-test-005.emf";
    support::unique_henhmetafile metafile(GetEnhMetaFileA(path.c_str()));
    ASSERT_TRUE(metafile);
    int result = 0;
    const std::string from_file = Take(file_to_xml_, path.c_str(), &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(from_file.ends_with(kEnd));
    EXPECT_EQ(Take(handle_to_xml_, metafile.get()), from_file);
}

TEST_F(TessikExports, NullPathIsRefusedQuietly) {
    MessageBoxWatcher watcher;
    char* xml = reinterpret_cast<char*>(1);
    EXPECT_EQ(file_to_xml_(nullptr, &xml), 0);
    EXPECT_EQ(xml, reinterpret_cast<char*>(1));
    Sleep(100);
    EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(TessikExports, MissingFileIsReportedOnce) {
    const std::string path = (std::filesystem::temp_directory_path() / "tessik-no-such-file.emf").string();
    MessageBoxWatcher watcher;
    char* xml = reinterpret_cast<char*>(1);
    EXPECT_EQ(file_to_xml_(path.c_str(), &xml), 0);
    EXPECT_EQ(xml, reinterpret_cast<char*>(1));  // nothing stored on 0
    Sleep(100);
    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Caldrix");
    EXPECT_EQ(seen[0].text.rfind("Unable to open " + path + "\n", 0), 0u) << seen[0].text;
    EXPECT_GT(seen[0].text.size(), ("Unable to open " + path + "\n").size());  // the platform's reason follows
    EXPECT_TRUE(seen[0].has_icon);
}

TEST_F(TessikExports, UnsupportedFileIsReported) {
    ExpectRefusedAsUnsupported("tessik-unsupported.dat", "just some words, not a drawing");
}

TEST_F(TessikExports, EmptyTextIsReportedAsUnsupported) { ExpectRefusedAsUnsupported("tessik-empty.txt", ""); }

void TessikExports::ExpectRefusedAsUnsupported(const char* name, const std::string& content) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary) << content;
    ExpectFileRefusedAsUnsupported(file_to_xml_, path);
    std::remove(path.c_str());
}

TEST_F(TessikExports, NotAMetafileInsideGivesNullWithResultOne) {
    // Recognised by its first bytes, but its header record is damaged: nothing to walk.
    const std::string path = (std::filesystem::temp_directory_path() / "tessik-damaged.emf").string();
    std::string bytes(108, '\0');
    bytes[0] = 1;
    bytes[4] = 200;  // header longer than the file
    std::memcpy(&bytes[40], " EMF", 4);
    std::ofstream(path, std::ios::binary) << bytes;
    int result = 0;
    bool got_null = false;
    Take(file_to_xml_, path.c_str(), &result, &got_null);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(got_null);
    std::remove(path.c_str());
}

TEST_F(TessikExports, BundleWithoutPagesGivesNullWithResultOne) {
    const std::string path = (std::filesystem::temp_directory_path() / "tessik-empty-bundle.bgp").string();
    std::ofstream(path, std::ios::binary) << "[General]\r\nID=BGP\r\nNbFiles=0\r\n";
    MessageBoxWatcher watcher;
    int result = 0;
    bool got_null = false;
    Take(file_to_xml_, path.c_str(), &result, &got_null);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(got_null);
    Sleep(100);
    EXPECT_TRUE(watcher.Seen().empty());
    std::remove(path.c_str());
}

// The documents of every kind of source, as the export gives them: a
// compressed metafile reads as the metafile itself, an image as one stretch of
// its pixels at its size, text and rich text as their lines in order (bold
// text a run of its own), a bundle as its first page.
TEST_F(TessikExports, DocumentsOfEverySourceKind) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "\\tessik-kinds\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + name, std::ios::binary) << bytes;
        return folder + name;
    };
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto gzip = [&](const std::string& name, const std::string& bytes) {
        gzFile file = gzopen((folder + name).c_str(), "wb");
        gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(file);
        return folder + name;
    };
    const std::string emf = std::string(COMPANIONS_CORPUS) + "/emf/libemf2svg-test-005.emf";
    const std::string wmf = std::string(COMPANIONS_CORPUS) + "/wmf/pillow-drawing.wmf";
    const std::string emf_text = Take(file_to_xml_, emf.c_str());
    const std::string wmf_text = Take(file_to_xml_, wmf.c_str());
    ASSERT_TRUE(emf_text.ends_with(kEnd));
    ASSERT_TRUE(wmf_text.ends_with(kEnd));
    write("page.emf", read(emf));
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr), Gdiplus::Ok);
    const std::string image = std::string(kDeclaration) +
                              "<bounds left=\"0\" top=\"0\" right=\"199\" bottom=\"149\" />\n<!-- HEADER -->\n\n"
                              "<!-- STRETCHDIBITS -->\n\n" + kEnd;
    const struct {
        const char* kind;
        std::string path;
        std::string expected;                // the whole document, or
        std::vector<std::string> in_order;  // blocks that follow one another
    } cases[] = {
        {"gzip enhanced metafile", gzip("drawing.emz", read(emf)), emf_text, {}},
        {"gzip Windows metafile", gzip("drawing.wmz", read(wmf)), wmf_text, {}},
        {"image", std::string(COMPANIONS_CORPUS) + "/images/png-rgba32.png", image, {}},
        {"text", write("words.txt", "First line\r\nSecond line\r\n"), {},
         {"<text value=\"First line\"", "<text value=\"Second line\"", kEnd}},
        {"rich text", write("words.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 Plain \\b bold\\b0  words.\\par Next\\par}"),
         {}, {"face=\"Arial\"", "<text value=\"Plain \"", "<text value=\"bold\"", "<text value=\" words.\"",
              "<text value=\"Next\"", kEnd}},
        {"bundle", write("pages.bgp", "[General]\r\nID=BGP\r\nNbFiles=2\r\n[Files]\r\nFile0=page.emf\r\nFile1=words.txt\r\n"),
         emf_text, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        int result = 0;
        const std::string text = Take(file_to_xml_, c.path.c_str(), &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(text.rfind(kDeclaration, 0), 0u) << text;
        if (!c.expected.empty()) EXPECT_EQ(text, c.expected);
        std::size_t at = 0;
        for (const std::string& block : c.in_order) {
            at = text.find(block, at);
            ASSERT_NE(at, std::string::npos) << block << "\nin\n" << text;
        }
    }
    Gdiplus::GdiplusShutdown(gdiplus);
    for (const char* name : {"drawing.emz", "drawing.wmz", "words.txt", "words.rtf", "pages.bgp", "page.emf"})
        DeleteFileA((folder + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

// A bundle that claims two billion pages and names one page far down its
// count: one page, read and converted at once.
TEST_F(TessikExports, BundleClaimingBillionsOfPagesGivesThePagesItNames) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "\\";
    std::ifstream emf(std::string(COMPANIONS_CORPUS) + "/emf/libemf2svg-test-065.emf", std::ios::binary);
    std::ofstream(folder + "tessik-far-page.emf", std::ios::binary) << emf.rdbuf();
    const std::string path = folder + "tessik-billions.bgp";
    std::ofstream(path, std::ios::binary) << "[General]\r\nID=BGP\r\nNbFiles=2000000000\r\n[Files]\r\n"
                                             "File1999999999=tessik-far-page.emf\r\n";
    MessageBoxWatcher watcher;
    int result = 0;
    const std::string text = Take(file_to_xml_, path.c_str(), &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(text.ends_with(kEnd)) << text;
    EXPECT_TRUE(watcher.Seen().empty());
    std::remove(path.c_str());
    std::remove((folder + "tessik-far-page.emf").c_str());
}

TEST_F(TessikExports, TextAndWindowsMetafilesConvertTheirFirstPage) {
    const std::string text_path = (std::filesystem::temp_directory_path() / "tessik-words.txt").string();
    std::ofstream(text_path, std::ios::binary) << "Words on a page\r\n";
    int result = 0;
    const std::string text = Take(file_to_xml_, text_path.c_str(), &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(text.find("<text value=\"Words on a page\""), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(kEnd));
    std::remove(text_path.c_str());
    const std::string wmf = std::string(COMPANIONS_CORPUS) + "/wmf/aspose-eye.wmf";
    const std::string drawing = Take(file_to_xml_, wmf.c_str(), &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(drawing.ends_with(kEnd));
    EXPECT_NE(drawing.find("<!-- SETMAPMODE -->"), std::string::npos);
}

// The record log goes to d:\log.txt. The test run maps d: of its own prefix to a
// scratch folder marked as ours (see CMakeLists.txt).
TEST_F(TessikExports, RecordLogGoesToDriveD) {
    ASSERT_NE(GetFileAttributesA("D:\\tessik-drive-marker"), INVALID_FILE_ATTRIBUTES)
        << "d: is not the test run's scratch drive (tessik_drive_d_map maps it)";
    DeleteFileA("D:\\log.txt");
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    SaveDC(dc);  // a record without XML
    support::unique_henhmetafile metafile(CloseEnhMetaFile(dc));
    const std::string text = Take(handle_to_xml_, metafile.get());
    std::ifstream log("D:\\log.txt", std::ios::binary);
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, "R0002: [033] EMR_SAVEDC\t(s=8)\n");
    EXPECT_TRUE(text.ends_with(kEnd));
}

// The log is written with critical-error boxes suppressed (an empty removable
// drive D: would otherwise ask for a disk) and the caller's mode is put back.
// The log goes into a pipe whose server, before it reads anything, looks at the
// process's error mode while the writer is still blocked in its write.
TEST(RecordLogFile, IsWrittenWithCriticalErrorBoxesSuppressed) {
    const char kPipe[] = "\\\\.\\pipe\\tessik-record-log-test";
    support::unique_file pipe(CreateNamedPipeA(kPipe, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0,
                                               nullptr));
    ASSERT_TRUE(pipe) << GetLastError();
    const UINT callers_mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    UINT mode_while_writing = 0;
    std::string received;
    std::thread server([&] {
        if (!ConnectNamedPipe(pipe.get(), nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
        mode_while_writing = GetErrorMode();
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(pipe.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) received.append(chunk, got);
    });
    const std::string log(256 * 1024, 'R');  // far more than the pipe holds
    const bool written = WriteRecordLogFile(kPipe, log);
    server.join();
    const UINT mode_after = SetErrorMode(callers_mode);
    EXPECT_TRUE(written);
    EXPECT_EQ(received, log);
    EXPECT_EQ(mode_while_writing, static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
    EXPECT_EQ(mode_after, static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
}

// In this 32-bit build a count of 2^30 + 1 polygons of 4 bytes each wraps
// around to 4 bytes. The record is refused as a damaged one (no XML, a log
// line), and nothing past it is read: it ends where an unreadable page begins.
TEST(PolyPolylineCounts, AWrappingPolygonCountIsADamagedRecord) {
    static_assert(sizeof(std::size_t) == 4, "the count wraps in the 32-bit build");
    const struct {
        std::int32_t type;
        std::size_t point_size;
        const char* log;
    } cases[] = {{7, 8, "R0002: [007] EMR_POLYPOLYLINE\t(s=44)\n"}, {90, 4, "R0002: [090] EMR_POLYPOLYLINE16\t(s=40)\n"}};
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    auto* pages = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old_protection = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old_protection));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        RecordBytes record(c.type);
        record.Ints({0, 0, 10, 10}).U32((1u << 30) + 1).U32(1).U32(1).Zeros(c.point_size);
        const std::vector<std::uint8_t> metafile = Metafile({record.Finish()}, false);
        std::uint8_t* at = pages + page - metafile.size();
        std::memcpy(at, metafile.data(), metafile.size());
        ConversionOptions options;
        std::string log;
        options.record_log_file = [&log](std::string_view text) {
            log.assign(text);
            return true;
        };
        const XmlDocument document = ConvertMetafile({at, metafile.size()}, "wrap.emf", options);
        const std::string text(document.text ? document.text : "", document.length);
        std::free(document.text);
        EXPECT_EQ(document.walk_result, 0);
        EXPECT_EQ(text.find("<!-- PolyPolygon"), std::string::npos) << text;
        EXPECT_EQ(log, c.log);
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

// Where there is no drive d: the log is passed over. The test run gives this
// case an entry of its own, after d: is unmapped (see CMakeLists.txt).
TEST_F(TessikExports, WithoutDriveDTheLogIsSkipped) {
    ASSERT_EQ(GetDriveTypeA("D:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR)) << "drive d: exists";
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    SaveDC(dc);
    support::unique_henhmetafile metafile(CloseEnhMetaFile(dc));
    int result = 0;
    EXPECT_TRUE(Take(handle_to_xml_, metafile.get(), &result).ends_with(kEnd));
    EXPECT_EQ(result, 1);
}

// What a process holds, for finding leaks across repeated conversions. Wine's
// GetGuiResources is a stub that answers 0; its GDI handles keep their table
// index in the low word and match any generation when the high word is 0, so
// there the objects are counted by asking every index for its type.
struct ProcessUse {
    unsigned gdi_objects = 0;
    std::size_t heap_bytes = 0;     // busy blocks of every heap of the process
    std::size_t private_bytes = 0;  // committed private pages
};

ProcessUse MeasureProcessUse() {
    ProcessUse use;
    use.gdi_objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (use.gdi_objects == 0)
        for (UINT_PTR index = 1; index < 0x10000; ++index)
            if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++use.gdi_objects;
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    for (DWORD i = 0; i < count && i < 256; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) use.heap_bytes += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    MEMORY_BASIC_INFORMATION region{};
    for (UINT_PTR at = 0x10000; at < 0x7FFF0000u;) {
        if (!VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region)) {
            at += 0x10000;
            continue;
        }
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) use.private_bytes += region.RegionSize;
        const UINT_PTR next = reinterpret_cast<UINT_PTR>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return use;
}

// The platform's own steps alone, on the same files: Wine's metafile player
// leaves some of the objects a metafile creates behind (dozens for some real
// files), and its image decoders keep memory per decoded image (some 75 KB for
// a JPEG-compressed TIFF), which no caller can reach or release.
void ConvertWithThePlatformOnly(const std::vector<std::string>& files) {
    HDC screen = GetDC(nullptr);
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (const std::optional<WindowsMetafileBits> bits = PrepareWindowsMetafile(bytes)) {
            METAFILEPICT picture{};
            if (bits->picture) {
                picture.mm = bits->picture->mapping_mode;
                picture.xExt = bits->picture->width;
                picture.yExt = bits->picture->height;
            }
            DeleteEnhMetaFile(SetWinMetaFileBits(static_cast<UINT>(bits->bytes.size()), bits->bytes.data(), screen,
                                                 bits->picture ? &picture : nullptr));
            continue;
        }
        const std::wstring wide = std::filesystem::path(file).wstring();
        Gdiplus::GpImage* image = nullptr;
        if (Gdiplus::DllExports::GdipLoadImageFromFile(wide.c_str(), &image) == Gdiplus::Ok)
            Gdiplus::DllExports::GdipDisposeImage(image);
    }
    ReleaseDC(nullptr, screen);
}

// Every Windows metafile and image of the corpus, damaged ones included, again
// and again in one process: a pass after the first (which fills the one-time
// caches of GDI, GDI+ and the font system) leaves nothing behind beyond what
// the platform's own metafile conversion and image decoding of the same files
// leave.
TEST_F(TessikExports, RepeatedCorpusConversionsLeakNothing) {
    std::vector<std::string> files;
    for (const char* folder : {"wmf", "images"})
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(COMPANIONS_CORPUS) / folder))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
    ASSERT_GT(files.size(), 20u);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr), Gdiplus::Ok);
    const auto pass = [&] {
        MessageBoxWatcher watcher;  // refused files are reported in a box
        for (const std::string& file : files) {
            char* xml = nullptr;
            file_to_xml_(file.c_str(), &xml);
            std::free(xml);
        }
    };
    pass();
    ConvertWithThePlatformOnly(files);
    const ProcessUse before = MeasureProcessUse();
    pass();
    const ProcessUse after = MeasureProcessUse();
    ConvertWithThePlatformOnly(files);
    const ProcessUse platform = MeasureProcessUse();
    Gdiplus::GdiplusShutdown(gdiplus);
    std::printf("a pass: GDI objects %u -> %u, heap %zu -> %zu, private %zu -> %zu bytes\n", before.gdi_objects,
                after.gdi_objects, before.heap_bytes, after.heap_bytes, before.private_bytes, after.private_bytes);
    std::printf("the platform alone: GDI objects +%d, heap %+d bytes\n",
                static_cast<int>(platform.gdi_objects - after.gdi_objects),
                static_cast<int>(platform.heap_bytes - after.heap_bytes));
    const unsigned platform_objects = platform.gdi_objects - after.gdi_objects;
    const std::size_t platform_heap = platform.heap_bytes > after.heap_bytes ? platform.heap_bytes - after.heap_bytes : 0;
    EXPECT_LE(after.gdi_objects, before.gdi_objects + platform_objects + 2);
    EXPECT_LE(after.heap_bytes, before.heap_bytes + platform_heap + 16 * 1024);
    EXPECT_LE(after.private_bytes, before.private_bytes + 1024 * 1024);
}

}  // namespace
}  // namespace tessik::testing
