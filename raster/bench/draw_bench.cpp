// Timing program, run under Wine: image entities drawn into a 1280 x 1024
// view of the scriptable host (this program is the host) by the drawing
// code of Palumen, for a large 1-bit scan and a large colour photograph,
// at fit-to-view, 1:1 and 32x zoom and over 20 pans. Prints draws a
// second (wall clock and this thread's CPU time), levels built a draw,
// pixels fetched, the memory the process holds after each step and the parts
// of it in pictures kept for redrawing and in reduced copies of levels.
//   raster_draw_bench.exe [FOLDER] [--gdiplus] [--no-copies] [--pictures FOLDER]
//   (the images are written to the first folder once; --gdiplus draws
//   upright views through GDI+ as before; --no-copies resamples every view
//   from its level; --pictures saves the first draw of each zoom as a BMP)
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_control.h"
#include "raster/draw/scaled_copies.h"
#include "raster/draw/view_drawing.h"
#include "raster/draw/view_pictures.h"
#include "raster/store/image_store.h"
#include "support/win/text_encoding.h"
#include "support/win/unique_handle.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kViewWidth = 1280, kViewHeight = 1024;

double MegabytesHeld() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage / 1048576.0;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// 1-bit BMP, paper with a grid of lines and some text-like dots: a drawing scan.
void WriteScan(const std::string& path, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t stride = (width + 31) / 32 * 4;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) std::fputc((v >> (8 * i)) & 255, f);
    };
    const std::uint32_t offset = 14 + 40 + 8;
    std::fputc('B', f), std::fputc('M', f);
    put(offset + stride * height, 4), put(0, 4), put(offset, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(1, 2), put(0, 4), put(stride * height, 4);
    put(15748, 4), put(15748, 4), put(2, 4), put(0, 4);
    put(0x000000, 4), put(0xFFFFFF, 4);
    std::vector<std::uint8_t> row(stride);
    for (std::uint32_t y = 0; y < height; ++y) {
        const bool line_row = y % 400 < 3;
        for (std::uint32_t x = 0; x < width; ++x) {
            const bool ink = line_row || x % 500 < 3 || ((x / 7 + y / 11) % 97 == 0 && y % 400 > 100 && y % 400 < 140);
            if (x % 8 == 0) row[x / 8] = 0;
            if (!ink) row[x / 8] |= 0x80 >> (x % 8);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

// A JPEG photograph-like picture: smooth gradients with detail.
void WritePhoto(const std::string& path, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * 3 * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>(((x / 40) ^ (y / 40)) & 1 ? 200 : 60);
        }
    Gdiplus::GpBitmap* bitmap = nullptr;
    Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, width * 3, PixelFormat24bppRGB, pixels.data(), &bitmap);
    // {557CF401-1A04-11D3-9A73-0000F81EF32E}: the JPEG encoder of GDI+.
    const CLSID jpeg = {0x557cf401, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    const std::wstring wide = support::ansi_to_wide(path);
    Gdiplus::DllExports::GdipSaveImageToFile(bitmap, wide.c_str(), &jpeg, nullptr);
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
}

class View {
public:
    View() {
        dc_.reset(CreateCompatibleDC(nullptr));
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kViewWidth, -kViewHeight, 1, 32};
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        old_ = SelectObject(dc_.get(), bitmap_.get());
        bits_ = bits;
    }
    ~View() { SelectObject(dc_.get(), old_); }
    // The view's pixels as a 32-bit BMP, for looking at what was drawn.
    void Save(const std::string& path) const {
        GdiFlush();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), kViewWidth, -kViewHeight, 1, 32};
        const DWORD size = DWORD(kViewWidth) * kViewHeight * 4;
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info;
        file.bfSize = file.bfOffBits + size;
        std::fwrite(&file, sizeof file, 1, f);
        std::fwrite(&info, sizeof info, 1, f);
        std::fwrite(bits_, 1, size, f);
        std::fclose(f);
    }
    int Draw(host::EntityName entity, palumen::ImageRecord* image) {
        RECT all{0, 0, kViewWidth, kViewHeight};
        FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        unsigned char record[140] = {};
        const std::int32_t name[2] = {entity.id, entity.kind}, pixel_unit = 1;
        const HDC dc = dc_.get();
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const std::uint32_t paper = 0xFFFFFF;
        std::memcpy(record, name, 8);
        std::memcpy(record + 8, &dc, 4);
        std::memcpy(record + 12, &image, 4);
        std::memcpy(record + 24, &pixel_unit, 4);
        std::memcpy(record + 32, identity, sizeof identity);
        std::memcpy(record + 132, &paper, 4);
        const int result = palumen::DrawImageEntity(record);
        GdiFlush();
        return result;
    }

private:
    support::unique_hdc dc_;
    support::unique_hbitmap bitmap_;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

std::string g_pictures;  // folder for pictures of the first draws, or empty

struct Row {
    const char* what;
    int draws;
    double milliseconds_each;
    double levels_each;
    double megapixels_fetched_each;
    double megabytes_held;
    double cpu_milliseconds_each;
    double picture_megabytes;
    double copy_megabytes;
};

// User and kernel time of this thread: on a shared, busy machine it moves
// far less than the wall clock.
double ThreadCpuMilliseconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    auto ms = [](const FILETIME& t) { return ((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

void Print(const Row& r) {
    std::printf("  %-28s %4d draws  %9.2f ms/draw  %7.1f draws/s  %8.2f cpu ms/draw  %5.2f levels/draw  %8.3f Mpx fetched/draw  %7.1f MB held  %5.1f MB in pictures  %5.1f MB in copies\n",
                r.what, r.draws, r.milliseconds_each, r.milliseconds_each > 0 ? 1000 / r.milliseconds_each : 0,
                r.cpu_milliseconds_each, r.levels_each, r.megapixels_fetched_each, r.megabytes_held, r.picture_megabytes,
                r.copy_megabytes);
}

template <typename Setup>
Row Measure(const char* what, int draws, View& view, host::EntityName entity, palumen::ImageRecord* image, Setup setup) {
    const std::uint64_t levels = palumen::g_levels_built, fetched = palumen::g_pixels_fetched;
    const auto start = Clock::now();
    const double cpu_start = ThreadCpuMilliseconds();
    for (int i = 0; i < draws; ++i) {
        setup(i);
        view.Draw(entity, image);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpu = ThreadCpuMilliseconds() - cpu_start;
    return {what, draws, ms / draws, double(palumen::g_levels_built - levels) / draws,
            double(palumen::g_pixels_fetched - fetched) / draws / 1e6, MegabytesHeld(), cpu / draws,
            palumen::ViewPictureBytes() / 1048576.0, palumen::ScaledCopyBytes() / 1048576.0};
}

host::EntityName MakeEntity(const std::string& path, double w, double h, double degrees) {
    auto definition = host::make_object({{0, std::string("IMAGEDEF")}, {1, path}});
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    // Turned about the image's centre, which stays at (w / 2, h / 2).
    const host::Point origin{w / 2 - (c * w / 2 - s * h / 2), h / 2 - (s * w / 2 + c * h / 2), 0};
    return *host::make_object({{0, std::string("IMAGE")}, {10, origin}, {11, host::Point{c, s, 0}},
                               {12, host::Point{-s, c, 0}}, {13, host::Point{w, h, 0}}, {340, *definition},
                               {70, short{7}}, {280, short{0}}, {281, short{50}}, {282, short{50}}, {283, short{0}},
                               {71, short{1}}, {91, std::int32_t{2}}, {14, host::Point{-0.5, -0.5, 0}},
                               {14, host::Point{w - 0.5, h - 0.5, 0}}});
}

void Run(const char* title, const std::string& path, std::uint32_t width, std::uint32_t height, double degrees = 0) {
    const std::string picture_prefix = g_pictures.empty() ? std::string()
                                                          : g_pictures + "\\" + (width == 20000 ? "scan" : "photo") +
                                                                (degrees ? "-turned" : "") +
                                                                (palumen::g_own_view_pixels ? "-own-" : "-gdiplus-");
    auto picture = [&](View& view, const char* name) {
        if (!picture_prefix.empty()) view.Save(picture_prefix + name + ".bmp");
    };
    std::printf("%s: %u x %u, %s%s\n", title, width, height, path.c_str(), degrees ? ", turned 30 degrees" : "");
    host::reset();
    // Fit to view: the image's height fills the view's 1024 pixels, in drawing units of one image pixel.
    const double fit_height = height * 1.0;
    const double cx = width / 2.0, cy = height / 2.0;
    auto look = [&](double x, double y, double view_height) {
        host::set_view({{x, y, 0}, view_height, kViewWidth, kViewHeight});
    };
    look(cx, cy, fit_height);
    auto entity = MakeEntity(path, width, height, degrees);
    View view;
    const auto open_start = Clock::now();
    palumen::ImageRecord* image = palumen::OpenImage(path.c_str());
    std::printf("  open (decode, permanent preview): %.0f ms, %.1f MB held\n",
                std::chrono::duration<double, std::milli>(Clock::now() - open_start).count(), MegabytesHeld());
    auto none = [](int) {};
    Print(Measure("fit to view, first draw", 1, view, entity, image, none));
    picture(view, "fit");
    Print(Measure("fit to view, unchanged", 20, view, entity, image, none));
    Print(Measure("fit to view, 20 pans of 37 px", 20, view, entity, image,
                  [&](int i) { look(cx + 37.0 * fit_height / kViewHeight * (i + 1), cy, fit_height); }));
    look(cx, cy, kViewHeight);
    Print(Measure("1:1, first draw", 1, view, entity, image, none));
    picture(view, "1to1");
    Print(Measure("1:1, unchanged", 20, view, entity, image, none));
    Print(Measure("1:1, 20 pans of 200 px", 20, view, entity, image,
                  [&](int i) { look(cx + 200.0 * (i + 1), cy + 100.0 * (i + 1), kViewHeight); }));
    // On a crossing of the scan's grid lines (a spot of the photograph).
    const double zoom_x = 6501.5, zoom_y = 4801.5;
    look(zoom_x, zoom_y, kViewHeight / 32.0);
    Print(Measure("32x zoom, first draw", 1, view, entity, image, none));
    picture(view, "32x");
    Print(Measure("32x zoom, unchanged", 20, view, entity, image, none));
    Print(Measure("32x zoom, 20 pans of 200 px", 20, view, entity, image,
                  [&](int i) { look(zoom_x + 6.25 * (i + 1), zoom_y, kViewHeight / 32.0); }));
    look(cx, cy, fit_height);
    Print(Measure("fit to view again", 20, view, entity, image, none));
    // Ten zoom steps of 1.25x in from fit to view, ten out again; the first
    // round builds the levels it needs, the second finds them built.
    auto zoom = [&](int i) {
        const int step = i < 10 ? i + 1 : 19 - i;
        look(cx + 0.1 * width * step / 10, cy, fit_height / std::pow(1.25, step));
    };
    Print(Measure("20 zoom steps, first round", 20, view, entity, image, zoom));
    Print(Measure("20 zoom steps, levels built", 20, view, entity, image, zoom));
    // A zoom range not seen before (a third of fit to view's reduction),
    // away from the others: its first draw makes its copy; then pans there.
    const double third_x = width * 0.3, third_y = height * 0.6;
    look(third_x, third_y, fit_height / 3);
    Print(Measure("new zoom range, first draw", 1, view, entity, image, none));
    picture(view, "third");
    Print(Measure("new zoom range, 20 pans of 37 px", 20, view, entity, image,
                  [&](int i) { look(third_x + 37.0 * fit_height / 3 / kViewHeight * (i + 1), third_y, fit_height / 3); }));
    palumen::FreeAllImages();
    std::printf("  store freed: %.1f MB held\n", MegabytesHeld());
}

}  // namespace

int main(int argc, char** argv) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = argc > 1 && argv[1][0] != '-' ? std::string(argv[1]) + "\\" : std::string(temp);
    const std::string scan = folder + "palumen-bench-scan-20000x14000.bmp";
    const std::string photo = folder + "palumen-bench-photo-8000x6000.jpg";
    if (!Exists(scan)) WriteScan(scan, 20000, 14000);
    if (!Exists(photo)) WritePhoto(photo, 8000, 6000);
    // --gdiplus: upright views drawn by GDI+ as well, the drawing of before.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gdiplus") == 0) palumen::g_own_view_pixels = false;
        else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) g_pictures = argv[++i];
        // --no-copies: every view resampled from its level, as before the reduced copies.
        else if (std::strcmp(argv[i], "--no-copies") == 0) palumen::g_scaled_copies = false;
    std::printf("view %d x %d, %.1f MB held at the start, upright views drawn by %s%s\n", kViewWidth, kViewHeight,
                MegabytesHeld(), palumen::g_own_view_pixels ? "our own pixels" : "GDI+",
                palumen::g_scaled_copies ? "" : ", no reduced copies");
    Run("1-bit scan", scan, 20000, 14000);
    Run("colour photograph", photo, 8000, 6000);
    Run("colour photograph", photo, 8000, 6000, 30);
    return 0;
}
