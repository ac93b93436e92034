// Zandor.dll as its outside callers use it: loaded by name, entry points looked up.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "support/testing/dll_caller.h"

namespace {

using Entry = void(__cdecl*)();
using InitDeviceFn = std::int32_t(__cdecl*)(std::uint32_t);

// Loads Zandor.dll from the distribution folder when the fixture is constructed; SetUp stops each
// test early if loading failed, reporting the Windows error code.
class ZandorExports : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dll_.loaded()) << GetLastError(); }

    // Runs call with standard output captured; the flush pushes anything still buffered into the
    // capture before it is read back.
    std::string Capture(const std::function<void()>& call) {
        ::testing::internal::CaptureStdout();
        call();
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
    // Counts the entries in the current working directory, so a test can check that calling the
    // entries creates no files there.
    std::size_t FilesInWorkingDir() {
        std::size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(std::filesystem::current_path())) (void)e, ++n;
        return n;
    }

    support::testing::LoadedDll dll_{support::testing::dist_path("Zandor.dll")};
};

}  // namespace

// The five converting entries each print the open error once, the S3 and LabD3 entries print
// nothing, and the working directory gains no files.
TEST_F(ZandorExports, ConvertingEntriesReportTheOpenErrorOnce) {
    const std::size_t before = FilesInWorkingDir();
    for (const char* name :
         {"ATI_Driver_Entry", "NVidia_Driver_Entry", "Intel_Driver_Entry", "General_Driver_Entry", "GDI_Direct_Screen"}) {
        SCOPED_TRACE(name);
        Entry entry = dll_.get<Entry>(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Capture(entry), "Open file error!\n");
    }
    for (const char* name : {"S3_Driver_Entry", "LabD3_Driver_Entry"}) EXPECT_EQ(Capture(dll_.get<Entry>(name)), "");
    EXPECT_EQ(FilesInWorkingDir(), before);
}

TEST_F(ZandorExports, LabD3IsTheS3Entry) {
    // One entry under two names: the same address in the export table.
    Entry s3 = dll_.get<Entry>("S3_Driver_Entry");
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(dll_.get<Entry>("LabD3_Driver_Entry"), s3);
}

// Selectors 0, 1, 3, 4 and 5 print the open error, while 2, 6 and large values print nothing;
// InitDevice returns 0 for every one.
TEST_F(ZandorExports, InitDeviceSelectors) {
    auto init = dll_.get<InitDeviceFn>("InitDevice");
    ASSERT_NE(init, nullptr);
    struct Case {
        std::uint32_t selector;
        const char* printed;
    } cases[] = {
        {0, "Open file error!\n"}, {1, "Open file error!\n"}, {2, ""}, {3, "Open file error!\n"},
        {4, "Open file error!\n"}, {5, "Open file error!\n"}, {6, ""}, {0xFFFFFFFFu, ""}, {0x80000000u, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        // Starts at -1, so a call that never stores its result fails the check.
        std::int32_t result = -1;
        EXPECT_EQ(Capture([&] { result = init(c.selector); }), c.printed);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(ZandorExports, VersionResource) {
    char path[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(dll_.module(), path, MAX_PATH), 0u);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The fixed file version is compared as its two 32-bit halves.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    auto text = [&](const char* key) {
        char* value = nullptr;
        UINT n = 0;
        // Looks up a string in the language and code page block 040904B0; a key that is absent
        // yields an empty string.
        std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
        return VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &n) ? std::string(value)
                                                                                              : std::string();
    };
    EXPECT_EQ(text("ProductName"), "Dravik High Speed Disp Driver");
    EXPECT_EQ(text("FileDescription"), "Zandor DLL");
}
