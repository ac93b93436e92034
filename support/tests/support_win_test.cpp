/*
 * Tests Windows support pieces: ANSI and UTF-8 text conversion, closing of handle wrappers,
 * calling DLL exports by name, and reading back the pixels of a painted window.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "support/testing/dll_caller.h"
#include "support/testing/window_capture.h"
#include "support/win/text_encoding.h"
#include "support/win/unique_handle.h"

using namespace support;

TEST(TextEncoding, AnsiRoundTripAndUnmappableCharacters) {
    // The expected values assume ANSI code page 1252, where 0xE9 is e-acute and 0x80 is the euro
    // sign.
    EXPECT_EQ(ansi_to_wide("Caf\xE9"), L"Caf\u00E9");  // code page 1252
    EXPECT_EQ(wide_to_ansi(L"Caf\u00E9 \u20AC"), "Caf\xE9 \x80");
    EXPECT_EQ(wide_to_ansi(L"\u4E2D\u0100"), "??");  // no best-fit: A-macron is not turned into A
    EXPECT_EQ(wide_to_utf8(utf8_to_wide("\xE2\x82\xAC")), "\xE2\x82\xAC");
    EXPECT_EQ(ansi_to_wide(""), L"");
}

TEST(UniqueHandle, ClosesOnceAndKeepsLastError) {
    unique_hkey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\CompanionsTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.put(), nullptr),
              ERROR_SUCCESS);
    // Checks that reset() leaves the thread's last error as it was set just before.
    SetLastError(1234);
    key.reset();
    EXPECT_EQ(GetLastError(), 1234u);
    EXPECT_FALSE(key);
    // Removes the key created above so the test leaves the registry as it found it.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\CompanionsTest");
}

TEST(DllCaller, CallsAnExportByName) {
    support::testing::LoadedDll kernel("kernel32.dll");
    ASSERT_TRUE(kernel.loaded());
    // Calling the export through the loaded module must give the same id as the direct call.
    DWORD id = kernel.call<DWORD(WINAPI*)()>("GetCurrentProcessId");
    EXPECT_EQ(id, GetCurrentProcessId());
    EXPECT_THROW(kernel.call<DWORD(WINAPI*)()>("NoSuchExport"), std::runtime_error);
    EXPECT_FALSE(support::testing::LoadedDll("no_such_library.dll").loaded());
}

TEST(WindowCapture, PaintedPixelsComeBack) {
    support::testing::TestWindow window(200, 120, [](HDC dc, const RECT& client) {
        unique_hbrush red(CreateSolidBrush(RGB(255, 0, 0)));
        unique_hbrush blue(CreateSolidBrush(RGB(0, 0, 255)));
        RECT left = client, right = client;
        // The split is at x = 100, so pixel (5, 5) is red, 0xFF0000, and pixel (150, 100) is blue,
        // 0x0000FF.
        left.right = 100;
        right.left = 100;
        FillRect(dc, &left, red.get());
        FillRect(dc, &right, blue.get());
    });
    ASSERT_TRUE(window.created()) << "no display: is Xvfb running and DISPLAY set?";
    window.show_and_paint();
    support::testing::CapturedPixels pixels = window.capture();
    ASSERT_EQ(pixels.width, 200);
    ASSERT_EQ(pixels.height, 120);
    EXPECT_EQ(pixels.at(5, 5), 0xFF0000u);
    EXPECT_EQ(pixels.at(150, 100), 0x0000FFu);
}
