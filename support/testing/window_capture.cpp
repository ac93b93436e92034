/*
 * Creates a top-level test window whose paint callback is held by TestWindow, shows it, and drains
 * messages so WM_PAINT runs. It then copies the client area through a memory DC into a 32-bit DIB
 * section. The class uses DefWindowProcA; after creation the window is subclassed to window_proc,
 * which finds its TestWindow through GWLP_USERDATA. Captured pixels can be written out as a
 * bottom-up 24-bit BMP.
 */
#include "support/testing/window_capture.h"

#include <cstdio>

#include "support/win/dib_info.h"
#include "support/win/unique_handle.h"

namespace support::testing {
namespace {
const char kClassName[] = "CompanionsTestWindow";

void register_class_once() {
    // The static initializer registers the class once per process. If registration fails,
    // CreateWindowExA fails later and created() reports it.
    static bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kClassName;
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
}
}  // namespace

void pump_messages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TestWindow::TestWindow(int client_width, int client_height, PaintFn paint) : paint_(std::move(paint)) {
    register_class_once();
    RECT frame{0, 0, client_width, client_height};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    // Grows the rectangle to the full frame size, so the client area comes out at the requested
    // width and height.
    AdjustWindowRect(&frame, style, FALSE);
    window_ = CreateWindowExA(0, kClassName, "test", style, 20, 20, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window_) {
        // GWLP_USERDATA is set before the procedure is swapped, so window_proc finds its object on
        // the first message routed to it. Messages sent during creation went to DefWindowProcA.
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TestWindow::window_proc));
    }
}

TestWindow::~TestWindow() {
    if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK TestWindow::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT && self) {
        paint_dc dc(hwnd);
        RECT client;
        GetClientRect(hwnd, &client);
        if (self->paint_) self->paint_(dc.get(), client);
        // Returning 0 marks WM_PAINT as handled.
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

void TestWindow::show_and_paint() {
    ShowWindow(window_, SW_SHOWNORMAL);
    // TRUE erases the background to the class's white brush before UpdateWindow sends WM_PAINT
    // directly.
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    pump_messages();
}

CapturedPixels capture_client(HWND window) {
    CapturedPixels out;
    RECT client;
    if (!GetClientRect(window, &client)) return out;
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return out;

    window_dc source(window);
    unique_hdc memory(CreateCompatibleDC(source.get()));
    BITMAPINFO info = support::top_down_32bit_info(width, height);
    void* bits = nullptr;
    unique_hbitmap section(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // A null bits pointer means there is no pixel memory to read, so an empty capture is returned.
    if (!memory || !section || !bits) return out;
    {
        select_object selected(memory.get(), section.get());
        BitBlt(memory.get(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
        // Makes sure GDI has finished the BitBlt before the section's memory is read directly.
        GdiFlush();
    }
    out.width = width;
    out.height = height;
    const auto* words = static_cast<const std::uint32_t*>(bits);
    out.pixels.assign(words, words + static_cast<std::size_t>(width) * height);
    // Clears the top byte so the pixels compare equal to plain 0x00RRGGBB values.
    for (auto& p : out.pixels) p &= 0x00FFFFFFu;
    return out;
}

bool CapturedPixels::save_bmp(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // BMP rows are padded to 4 bytes. A width of 200 gives 600 bytes per row; a width of 5 gives
    // 15 rounded up to 16.
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t image = row * static_cast<std::uint32_t>(height);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + image;
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = image;
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&ih, sizeof ih, 1, f);
    std::vector<std::uint8_t> line(row, 0);
    // A positive biHeight means a bottom-up image, so the last captured row is written first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = at(x, y);
            // BMP pixels are stored blue, then green, then red.
            line[x * 3] = p & 0xFF;
            line[x * 3 + 1] = (p >> 8) & 0xFF;
            line[x * 3 + 2] = (p >> 16) & 0xFF;
        }
        std::fwrite(line.data(), 1, row, f);
    }
    return std::fclose(f) == 0;
}

}  // namespace support::testing
