// Makes a real top-level window (under Xvfb when run through Wine), lets the
// caller paint into it, and reads its client pixels back as 32-bit BGRA.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace support::testing {

struct CapturedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // top row first, 0x00RRGGBB
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Writes the pixels as a 24-bit BMP file (for looking at a test's picture).
    bool save_bmp(const std::string& path) const;
};

// Reads the client area of `window` through its DC.
CapturedPixels capture_client(HWND window);

class TestWindow {
public:
    using PaintFn = std::function<void(HDC, const RECT&)>;
    TestWindow(int client_width, int client_height, PaintFn paint);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return window_; }
    bool created() const { return window_ != nullptr; }
    // Shows the window, forces a WM_PAINT and drains the message queue.
    void show_and_paint();
    CapturedPixels capture() const { return capture_client(window_); }

private:
    static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
    HWND window_ = nullptr;
    PaintFn paint_;
};

// Pumps the calling thread's messages until none is left.
void pump_messages();

}  // namespace support::testing
