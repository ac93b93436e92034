// Tessik.dll as an outside caller uses it: loaded by name, both exports called
// on metafiles made with GDI and on real files; the document is released with
// the C runtime's free.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "emf_xml/tests/message_box_watcher.h"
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
    MessageBoxWatcher watcher;
    char* xml = reinterpret_cast<char*>(1);
    EXPECT_EQ(file_to_xml_(path.c_str(), &xml), 0);
    EXPECT_EQ(xml, reinterpret_cast<char*>(1));
    Sleep(100);
    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text.substr(0, seen[0].text.find_last_not_of("\r\n") + 1),
              "Unable to load " + path + " (unsupported file type)");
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
// scratch folder marked as ours (see CMakeLists.txt); elsewhere this is skipped.
TEST_F(TessikExports, RecordLogGoesToDriveD) {
    if (GetFileAttributesA("D:\\tessik-drive-marker") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no scratch D:";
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

// Where there is no drive d: the log is passed over.
TEST_F(TessikExports, WithoutDriveDTheLogIsSkipped) {
    if (GetDriveTypeA("D:\\") != DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "drive D: exists";
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    SaveDC(dc);
    support::unique_henhmetafile metafile(CloseEnhMetaFile(dc));
    int result = 0;
    EXPECT_TRUE(Take(handle_to_xml_, metafile.get(), &result).ends_with(kEnd));
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace tessik::testing
