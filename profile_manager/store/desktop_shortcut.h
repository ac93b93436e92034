// A shortcut on the user's desktop that starts the host application under a
// profile: the same executable and profile switch as the start button, with
// the executable's icon and its folder as the working folder.
#pragma once

#include "profile_manager/store/profile_store.h"

#include <windows.h>

#include <string>

namespace ostavel {

struct ShortcutPlan {
    std::wstring link_path;       // "<desktop>\<application> - <profile>.lnk"
    std::wstring target;
    std::wstring arguments;
    std::wstring working_folder;
    std::wstring icon_path;       // icon 0 of it
};

struct ShortcutPlanResult {
    enum class Status { Planned, NoHost, HostNotFound, NoDesktop };
    Status status = Status::NoHost;
    DWORD error = ERROR_SUCCESS;  // HostNotFound, NoDesktop
    std::string error_prefix;     // HostNotFound: the start button's prefix
    ShortcutPlan plan;
};

// The application's name as the shortcut is named after it: the last part of
// the root's product part ("Veltrana CAD" for "Software\Veltrana\Veltrana CAD\Profiles").
std::string ApplicationName(const ProfileStore& store);

// Plans the shortcut for `profile` in `desktop_folder` (the user's desktop when empty).
ShortcutPlanResult PlanDesktopShortcut(const ProfileStore& store, const std::string& profile,
                                       const std::wstring& desktop_folder = {});

// Writes the link through the shell (IShellLinkW, saved with IPersistFile),
// replacing a file of that name. The COM result.
HRESULT SaveShortcut(const ShortcutPlan& plan);

bool FileExists(const std::wstring& path);

}  // namespace ostavel
