/*
 * Opens the shell's folder browser at a given start folder and returns the chosen file-system
 * path. The start folder's text travels through the lParam of BROWSEINFOA to on_browser_event,
 * which selects it once the browser reports that it is initialized. The COM apartment object lives
 * for the whole call.
 */
#include "block_manager/ui/folder_chooser.h"

#include <objbase.h>
#include <shlobj.h>

#include "block_manager/res/grimbal_ids.h"
#include "block_manager/win/module.h"
#include "support/core/guarded_call.h"
#include "support/win/com_apartment.h"

namespace grimbal {
namespace {

int CALLBACK on_browser_event(HWND window, UINT message, LPARAM, LPARAM start) {
    return support::GuardedCall(0, [&] {
        // The start folder can be set only once the browser's window is ready.
        if (message == BFFM_INITIALIZED && start) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, start);
        return 0;
    });
}

}  // namespace

bool choose_folder(HWND owner, const std::string& start, std::string& chosen) {
    support::ComApartment apartment;
    const std::string title = load_string(IDS_FOLDER_CHOOSER_TITLE);
    char display[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = on_browser_event;
    // An empty start passes null, so the callback selects nothing and the browser opens at its own
    // default.
    info.lParam = reinterpret_cast<LPARAM>(start.empty() ? nullptr : start.c_str());
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (!item) return false;
    char path[MAX_PATH] = {};
    const bool is_folder = SHGetPathFromIDListA(item, path) != FALSE;
    CoTaskMemFree(item);  // the shell's allocator
    // An item without a file-system path, or with an empty one, counts as cancelled and leaves
    // `chosen` untouched.
    if (!is_folder || !path[0]) return false;
    chosen = path;
    return true;
}

}  // namespace grimbal
