/*
 * Plans and writes a desktop shortcut that starts the host application under a profile.
 * PlanDesktopShortcut asks the store for the host command, takes the caller's folder or the
 * shell's desktop folder, and derives the link path, target, arguments, working folder and icon
 * into a ShortcutPlan. SaveShortcut then writes that plan through the shell's link object. The
 * plan is filled in only when the status is Planned. FileExists lets a caller see whether the link
 * path is already taken, because saving replaces the file.
 */
#include "profile_manager/store/desktop_shortcut.h"

#include "profile_manager/core/ansi_text.h"
#include "profile_manager/core/backup_names.h"
#include "profile_manager/store/system_services.h"
#include "support/win/com_apartment.h"
#include "support/win/text_encoding.h"
#include "support/win/unique_handle.h"

#include <objbase.h>
#include <shlobj.h>

namespace ostavel {
namespace {

// Asks the shell for the current user's desktop directory. On failure it stores a Win32 code in
// `error` and returns empty, which the planner reports as NoDesktop.
std::wstring DesktopFolder(DWORD& error) {
    wchar_t folder[MAX_PATH];
    HRESULT result = SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(result)) {
        // A failing HRESULT whose code part is zero would otherwise report success, so
        // ERROR_PATH_NOT_FOUND is reported instead.
        error = HRESULT_CODE(result) ? HRESULT_CODE(result) : ERROR_PATH_NOT_FOUND;
        return {};
    }
    return folder;
}

}  // namespace

std::string ApplicationName(const ProfileStore& store) {
    std::string product;
    if (!store.ShortRootName(store.root_path(), product) || product.empty()) return "Veltrana";
    std::vector<std::string> parts = SplitKeyPath(product, SystemCodec().is_lead_byte);
    // For a product part "A\B" the name is "B".
    return parts.empty() ? product : parts.back();
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

ShortcutPlanResult PlanDesktopShortcut(const ProfileStore& store, const std::string& profile,
                                       const std::wstring& desktop_folder) {
    ShortcutPlanResult result;
    DWORD error = ERROR_SUCCESS;
    std::optional<HostCommand> host = store.FindHost(profile, error);
    if (!host) {
        // FindHost sets `error` only when the executable was not found. A zero error means the
        // root names no known product.
        result.status = error ? ShortcutPlanResult::Status::HostNotFound : ShortcutPlanResult::Status::NoHost;
        result.error = error;
        return result;
    }
    result.error_prefix = host->error_prefix;
    // The shell is asked only when no folder is passed, and its failure code lands in
    // result.error.
    std::wstring desktop = desktop_folder.empty() ? DesktopFolder(result.error) : desktop_folder;
    if (desktop.empty()) {
        result.status = ShortcutPlanResult::Status::NoDesktop;
        return result;
    }
    // The link's name as a file name: the characters a profile name may hold
    // but a file name may not are written as %XX.
    std::string title = EscapeForFileName(ApplicationName(store) + " - " + profile, SystemCodec().is_lead_byte);
    ShortcutPlan& plan = result.plan;
    // For example, folder "D:\Desk", application "CAD" and profile "Work" give "D:\Desk\CAD -
    // Work.lnk".
    plan.link_path = desktop + L"\\" + support::ansi_to_wide(title) + L".lnk";
    plan.target = support::ansi_to_wide(host->executable);
    // The start button's parameters begin with a blank; a link's arguments need none.
    std::string arguments = host->parameters;
    // For example, " /p \"Work\"" becomes "/p \"Work\"".
    if (!arguments.empty() && arguments[0] == ' ') arguments.erase(0, 1);
    plan.arguments = support::ansi_to_wide(arguments);
    std::size_t slash = plan.target.find_last_of(L"\\/");
    // A target with no slash gets an empty working folder.
    plan.working_folder = slash == std::wstring::npos ? std::wstring() : plan.target.substr(0, slash);
    // "C:" alone would mean the drive's current folder, so the target "C:\x.exe" gets the working
    // folder "C:\".
    if (plan.working_folder.size() == 2 && plan.working_folder[1] == L':') plan.working_folder += L'\\';
    plan.icon_path = plan.target;
    result.status = ShortcutPlanResult::Status::Planned;
    return result;
}

// ComApartment sets up COM for the duration of the call. Every failing HRESULT is returned as it
// came, and nothing reaches the disk before Save.
HRESULT SaveShortcut(const ShortcutPlan& plan) {
    support::ComApartment apartment;
    if (!apartment.usable()) return apartment.result();
    support::com_ptr<IShellLinkW> link;
    HRESULT result =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void());
    if (FAILED(result)) return result;
    if (FAILED(result = link->SetPath(plan.target.c_str()))) return result;
    if (FAILED(result = link->SetArguments(plan.arguments.c_str()))) return result;
    if (FAILED(result = link->SetWorkingDirectory(plan.working_folder.c_str()))) return result;
    if (FAILED(result = link->SetIconLocation(plan.icon_path.c_str(), 0))) return result;
    support::com_ptr<IPersistFile> file;
    if (FAILED(result = link->QueryInterface(IID_IPersistFile, file.put_void()))) return result;
    // TRUE makes the saved file the link object's current file.
    return file->Save(plan.link_path.c_str(), TRUE);
}

}  // namespace ostavel
