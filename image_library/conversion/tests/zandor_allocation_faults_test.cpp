// Allocation failures under Wine, through the fault-injecting copies of the
// deliverables: Zandor.dll's exports (loaded and armed through the copy's own
// exports) and the converters on real files through zandor-convert.exe
// (armed from the environment, one process per failure point). After each
// failing run: the documented outcome (the exports print at most their open
// error and return 0; the tool reports no destination), no destination file,
// and the process that ran it still alive.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/testing/allocation_faults.h"
#include "support/testing/dll_caller.h"
#include "support/testing/test_files.h"
#include "support/win/unique_handle.h"

namespace {

using Entry = void(__cdecl*)();
using InitDeviceFn = std::int32_t(__cdecl*)(std::uint32_t);
using Bytes = std::vector<std::uint8_t>;

const std::string kFaultFolder = COMPANIONS_FAULT_INJECTION;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 24-bit bottom-up BMP with a gradient, 21 x 9 pixels.
Bytes GradientBmp() {
    const std::uint32_t width = 21, height = 9, row = (width * 3 + 3) & ~3u, size = row * height;
    Bytes b(54 + size, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, 54 + size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    b[26] = 1;
    b[28] = 24;
    put32(34, size);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width * 3; ++x) b[54 + y * row + x] = static_cast<std::uint8_t>(x * 11 + y * 23);
    return b;
}

// Runs a zandor-convert.exe with the n-th allocation failing (0: none); its exit status.
DWORD RunConvert(const std::string& program, const std::string& command, const std::string& source,
                 const std::string& destination, long fail_allocation) {
    SetEnvironmentVariableA("COMPANIONS_FAIL_ALLOCATION",
                            fail_allocation > 0 ? std::to_string(fail_allocation).c_str() : nullptr);
    std::string line = "\"" + program + "\" " + command + " \"" + source + "\" \"" + destination + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    SetEnvironmentVariableA("COMPANIONS_FAIL_ALLOCATION", nullptr);
    if (!started) return 0xFFFFFFFFu;
    support::unique_handle_t process_handle(process.hProcess), thread_handle(process.hThread);
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0xFFFFFFFFu;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
}

}  // namespace

TEST(ZandorAllocationFailures, ExportsThroughTheFaultInjectingCopy) {
    support::testing::LoadedDll dll(kFaultFolder + "\\Zandor.dll");
    ASSERT_TRUE(dll.loaded()) << GetLastError();
    support::testing::AllocationFaultControl control;
    control.fail_allocation = dll.get<void (*)(long)>("CompanionsFailAllocation");
    control.failure_injected = dll.get<int (*)()>("CompanionsAllocationFailureInjected");
    ASSERT_NE(control.fail_allocation, nullptr);
    ASSERT_NE(control.failure_injected, nullptr);
    auto init = dll.get<InitDeviceFn>("InitDevice");
    ASSERT_NE(init, nullptr);
    // Every selector that converts, and one that does nothing.
    for (std::uint32_t selector : {0u, 1u, 3u, 4u, 5u, 2u}) {
        SCOPED_TRACE(selector);
        const long points = support::testing::SweepAllocationFailures(
            control, [&] { return init(selector); }, [&](long nth, std::int32_t result) {
                EXPECT_EQ(result, 0) << "allocation " << nth;
            });
        // The entries hand empty paths to the converters, which stop at opening
        // the source before they allocate anything of their own.
        EXPECT_EQ(points, 0);
    }
    for (const char* name : {"ATI_Driver_Entry", "NVidia_Driver_Entry", "Intel_Driver_Entry", "General_Driver_Entry",
                             "GDI_Direct_Screen"}) {
        SCOPED_TRACE(name);
        Entry entry = dll.get<Entry>(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(support::testing::SweepAllocationFailures(control, [&] { entry(); return 0; }, [](long, int) {}), 0);
    }
}

TEST(ZandorAllocationFailures, ConvertersOnRealFilesThroughTheFaultInjectingTool) {
    const std::string program = kFaultFolder + "\\zandor-convert.exe";
    ASSERT_TRUE(Exists(program));
    support::testing::ScratchFolder folder("zandor-faults");
    folder.write("source.bmp", GradientBmp());
    // The reference outputs, from the shipped tool.
    const std::string shipped = support::testing::dist_path("zandor-convert.exe");
    ASSERT_EQ(RunConvert(shipped, "bmp2jpg", folder.file("source.bmp"), folder.file("source.jpg"), 0), 0u);
    ASSERT_EQ(RunConvert(shipped, "jpg2bmp", folder.file("source.jpg"), folder.file("back.bmp"), 0), 0u);

    struct Case {
        const char* command;
        const char* source;
    } cases[] = {{"bmp2jpg", "source.bmp"}, {"bmp2jpg-rgb", "source.bmp"}, {"jpg2bmp", "source.jpg"}};
    // A process start costs about a second under Wine: every point is run while
    // there are few of them, every k-th beyond the first ten.
    constexpr long kAllEvery = 10, kStep = 5, kLimit = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string destination = folder.file(std::string("out-") + c.command);
        const DWORD clean = RunConvert(program, c.command, folder.file(c.source), destination, 0);
        ASSERT_EQ(clean, 0u);
        const Bytes expected = ReadAll(destination);
        DeleteFileA(destination.c_str());
        long swept = 0, nth = 1;
        for (; nth <= kLimit; nth += nth < kAllEvery ? 1 : kStep) {
            const DWORD code = RunConvert(program, c.command, folder.file(c.source), destination, nth);
            if (code == 0) break;  // past the last allocation: the run converts
            ++swept;
            EXPECT_EQ(code, 1u) << "allocation " << nth << ": the tool ends normally, reporting no destination";
            EXPECT_FALSE(Exists(destination)) << "allocation " << nth;
            DeleteFileA(destination.c_str());
        }
        EXPECT_LE(nth, kLimit);
        EXPECT_EQ(ReadAll(destination), expected) << "the run past the last failure point converts as usual";
        DeleteFileA(destination.c_str());
        std::printf("[ sweep    ] zandor-convert %s: %ld failure points run (n = 1 .. %ld)\n", c.command, swept,
                    nth - 1);
    }
}
