// ostavel-shot: the showcase's hands and camera. Starts Ostavel.exe, opens its
// main window, name dialog, root dialog and restore dialog in turn and saves a picture of each
// as a BMP file, then closes the program.
//
//   ostavel-shot OSTAVEL_EXE OUT_DIR
//
// Run it on the same desktop as the windows it pictures (under Wine: inside
// `explorer /desktop=...`, which gives the windows their frames).
#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/tests/program_driver.h"
#include "support/win/dib_info.h"
#include "support/testing/window_capture.h"
#include "support/win/unique_handle.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using ostavel::testing::Click;
using ostavel::testing::ProgramRun;

// The window as it shows on the screen, frame and caption included.
bool SaveWindowPicture(HWND window, const std::string& path) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    support::window_dc screen(nullptr);
    support::unique_hdc memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info = support::top_down_32bit_info(width, height);
    void* bits = nullptr;
    support::unique_hbitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap || !bits) return false;
    {
        support::select_object chosen(memory.get(), bitmap.get());
        if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY)) return false;
    }
    GdiFlush();
    support::testing::CapturedPixels pixels;
    pixels.width = width;
    pixels.height = height;
    const auto* source = static_cast<const std::uint32_t*>(bits);
    pixels.pixels.assign(source, source + static_cast<std::size_t>(width) * height);
    for (std::uint32_t& pixel : pixels.pixels) pixel &= 0x00FFFFFF;
    return pixels.save_bmp(path);
}

std::string ResourceString(const std::string& library_path, int id) {
    support::unique_hmodule library(LoadLibraryExA(library_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    char text[512] = {};
    int length = library ? LoadStringA(library.get(), static_cast<UINT>(id), text, sizeof(text)) : 0;
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool Picture(HWND window, const std::string& path) {
    Sleep(700);  // let it finish painting
    bool saved = window && SaveWindowPicture(window, path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", path.c_str());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: ostavel-shot OSTAVEL_EXE OUT_DIR\n", stderr);
        return 2;
    }
    std::string program = argv[1];
    std::string out = argv[2];
    std::string folder = program.substr(0, program.find_last_of("\\/") + 1);
    std::string title = ResourceString(folder + "KaltremRes.dll", IDS_PROGRAM_TITLE);
    std::string new_title = ResourceString(folder + "KaltremRes.dll", IDS_TITLE_NEW);

    ProgramRun run(program, "");
    HWND main_window = run.started() ? run.WaitForWindow(title) : nullptr;
    if (!main_window) {
        std::fputs("Ostavel's main window did not show\n", stderr);
        return 1;
    }
    bool ok = true;
    // The third profile, so that its description shows.
    ostavel::testing::SelectListItem(GetDlgItem(main_window, IDC_PROFILE_LIST), run.id(), 2);
    ok &= Picture(main_window, out + "\\ostavel-main-window.bmp");

    Click(main_window, IDC_NEW);
    HWND name_dialog = run.WaitForWindow(new_title);
    ostavel::testing::SetItemText(name_dialog, IDC_NAME, "Site plans");
    ostavel::testing::SetItemText(name_dialog, IDC_DESCRIPTION_EDIT, "Plans for the site office,\r\nscale 1:200");
    ok &= Picture(name_dialog, out + "\\ostavel-name-dialog.bmp");
    Click(name_dialog, IDCANCEL);
    ostavel::testing::WaitGone(name_dialog);

    Click(main_window, IDC_CHOOSE_ROOT);
    HWND root_dialog = run.WaitForWindow("Profile Root");
    ok &= Picture(root_dialog, out + "\\ostavel-root-dialog.bmp");
    Click(root_dialog, IDCANCEL);
    ostavel::testing::WaitGone(root_dialog);

    // A profile deleted and offered back: the confirmation answered, then the restore dialog.
    ostavel::testing::SelectListItem(GetDlgItem(main_window, IDC_PROFILE_LIST), run.id(), 1);
    Click(main_window, IDC_DELETE);
    if (HWND confirm = run.WaitForWindow(title, {main_window})) {
        Click(confirm, IDYES);
        ostavel::testing::WaitGone(confirm);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(main_window, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &ignored);
    }
    Click(main_window, IDC_RESTORE_DELETED);
    HWND restore_dialog = run.WaitForWindow("Restore Deleted Profile");
    ok &= Picture(restore_dialog, out + "\\ostavel-restore-dialog.bmp");
    if (restore_dialog) {
        Click(restore_dialog, IDOK);
        ostavel::testing::WaitGone(restore_dialog);
    }

    Click(main_window, IDOK);
    run.WaitForExit(10000);
    return ok ? 0 : 1;
}
