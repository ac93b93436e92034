// Under Wine: how long the block browser takes to open on a folder of 1,000
// drawings (the same mix as the native benchmark, PNG previews decoded with
// GDI+), from the command's start until the dialog is shown with every
// thumbnail built. This program is dravik.exe, so that Grimbal.dll binds to it.
//   dravik.exe [RUNS]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing_preview/tests/drawing_fixtures.h"
#include "host/application_link.h"
#include "host/host_control.h"
#include "host/plugin_dialogs.h"

namespace {

using drawing_preview::testing::Bytes;

std::string make_folder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "grimbal-listing-timing";
    CreateDirectoryA(folder.c_str(), nullptr);
    const Bytes eight_bit = drawing_preview::testing::make_drawing(
        {{1, Bytes(80, 1)},
         {2, drawing_preview::testing::make_dib8(216, 140, 0, [](int x, int y) { return std::uint8_t(x ^ y); },
                                                 [](int i) { return std::uint32_t(i * 0x010101); })},
         {3, Bytes(20000, 7)}});
    Bytes deep = drawing_preview::testing::make_dib24(704, 448, drawing_preview::testing::coordinate_colour);
    deep.resize(40 + 704 * 448 * 4);
    deep[14] = 32;
    const Bytes large = drawing_preview::testing::make_drawing({{2, deep}});
    const Bytes png = drawing_preview::testing::make_drawing({{6, drawing_preview::testing::make_grey_png(256, 160, 90)}});
    const Bytes none = drawing_preview::testing::make_drawing({{1, Bytes(80, 1)}});
    Bytes damaged = eight_bit;
    damaged[drawing_preview::testing::kFixtureSectionAddress + 1] ^= 0xFF;
    const Bytes* kinds[10] = {&eight_bit, &eight_bit, &eight_bit, &eight_bit, &large, &large, &png, &png, &none, &damaged};
    for (int i = 0; i < 1000; ++i) {
        const std::string file = folder + "\\drawing" + std::to_string(i) + (i % 50 == 49 ? ".dxf" : ".dwg");
        if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) drawing_preview::testing::write_file(file, *kinds[i % 10]);
    }
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::string folder = make_folder();
    // Settings left by an earlier run (a remembered folder to reopen) would list another folder.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Veltrana\\Dravik\\Grimbal");
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Veltrana\\Dravik\\Grimbal\\DV_BLKGETDIR", 0, nullptr, 0, KEY_WRITE,
                    nullptr, &key, nullptr);
    RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);

    std::string error;
    host::Application* grimbal = host::load_application(std::string(COMPANIONS_DIST) + "/Grimbal.dll", &error);
    if (!grimbal) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        host::reset();
        LARGE_INTEGER frequency{}, start{}, shown{};
        QueryPerformanceFrequency(&frequency);
        // The machine may be shared: the process's processor time is told beside the wall time.
        FILETIME created{}, ended{}, kernel_start{}, user_start{}, kernel_shown{}, user_shown{};
        int items = 0;
        host::DialogAction look;
        look.caption = "*";
        look.kind = host::DialogAction::Kind::inspect;
        look.check = [&](HWND browser) {
            QueryPerformanceCounter(&shown);
            GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel_shown, &user_shown);
            items = static_cast<int>(SendMessageA(GetDlgItem(browser, 1003), 0x1004 /* LVM_GETITEMCOUNT */, 0, 0));
        };
        host::queue_dialog_action(look);
        host::DialogAction cancel;
        cancel.caption = "*";
        cancel.kind = host::DialogAction::Kind::press;
        cancel.control = IDCANCEL;
        host::queue_dialog_action(cancel);
        GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel_start, &user_start);
        QueryPerformanceCounter(&start);
        grimbal->invoke("c:InsBlk");
        auto ticks = [](const FILETIME& t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        const double processor_ms = double(ticks(kernel_shown) - ticks(kernel_start) + ticks(user_shown) - ticks(user_start)) / 1e4;
        std::printf("run %d: browser open with %d thumbnails after %.0f ms (processor time %.0f ms)\n", run + 1, items,
                    1000.0 * double(shown.QuadPart - start.QuadPart) / double(frequency.QuadPart), processor_ms);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Veltrana\\Dravik\\Grimbal");
    return 0;
}
