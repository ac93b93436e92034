// Ostavel: start-up with the resource library, the start-up root and the
// single-copy rule, then the main window until it closes.
#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/store/registry_keys.h"
#include "profile_manager/ui/main_window.h"
#include "profile_manager/ui/resources.h"

#include "support/core/guarded_call.h"
#include "support/win/unique_handle.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using ostavel::ui::Resources;

// The root to start with: the default one, or the one the argument names.
std::optional<std::string> StartUpRoot(const ostavel::ProfileStore& store, int argc, char** argv) {
    std::string default_root = Resources::String(IDS_DEFAULT_ROOT);
    // The default root always exists, so that the program has something to show.
    ostavel::CreateKey(HKEY_CURRENT_USER, default_root);
    std::string path;
    if (argc < 2) {
        // Spelled as the registry spells it, like a typed root: the key may
        // exist in another letter case than the library's text, and exported
        // files name it the registry's way.
        if (store.NormalizeRootPath(default_root, path)) return path;
        return ostavel::ActualKeyPath(HKEY_CURRENT_USER, default_root).value_or(default_root);
    }
    if (store.NormalizeRootPath(argv[1], path)) return path;
    Resources::Message(nullptr, Resources::Format(IDS_NO_SUCH_ROOT_ARGUMENT, argv[1]), MB_OK);
    return std::nullopt;
}

// True when another copy shows its window; that window is brought forward.
bool BringOtherCopyForward() {
    HWND other = FindWindowA(nullptr, Resources::String(IDS_PROGRAM_TITLE).c_str());
    if (!other) return false;
    if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
    SetForegroundWindow(GetLastActivePopup(other));
    return true;
}

int RunProgram() {
    support::unique_hmodule library(LoadLibraryA("KaltremRes.dll"));
    if (!library) {
        MessageBoxA(nullptr, "Can't load KaltremRes.dll", "Ostavel", MB_OK | MB_ICONERROR);
        return 1;
    }
    Resources::Use(library.get());

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    ostavel::RootPathRules rules{Resources::String(IDS_ROOT_PREFIX), Resources::String(IDS_ROOT_SUFFIX)};
    std::optional<std::string> root = StartUpRoot(ostavel::ProfileStore(rules), __argc, __argv);
    if (!root) return 1;

    support::unique_handle_t mutex(CreateMutexA(nullptr, FALSE, "kaltrem_"));
    if (GetLastError() == ERROR_ALREADY_EXISTS && BringOtherCopyForward()) return 0;

    ostavel::ui::MainWindow main_window(rules, *root);
    main_window.Run();
    return 0;
}

}  // namespace

// A failure nothing inside caught (out of memory while the main window is
// being made, say) ends the program with 1, as a failed start does.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return support::GuardedCall(1, [] { return RunProgram(); }); }
