/*
 * Opens a web address through the shell. When the shell reports failure, it falls back to running
 * the command registered for .htm documents with the address appended. Results follow the shell
 * convention that values above 32 mean success. FollowWebLink combines the open with a message box
 * built from WebLinkErrorText and an optional beep.
 */
#include "profile_manager/ui/web_link.h"

#include "profile_manager/store/registry_keys.h"
#include "profile_manager/ui/resources.h"

#include <shellapi.h>

namespace ostavel::ui {
namespace {

// Reads the value with a null name of a key under HKEY_CLASSES_ROOT, and gives nullopt when the
// key cannot be opened.
std::optional<std::string> ClassesRootText(const std::string& key_path) {
    support::unique_hkey key = OpenKey(HKEY_CLASSES_ROOT, key_path, KEY_READ);
    if (!key) return std::nullopt;
    return ReadStringValue(key.get(), nullptr);
}

// The command that opens web pages, cut before its document placeholder.
std::optional<std::string> BrowserCommand() {
    // The default value of .htm names a file type, and the shell\open\command key of that type
    // holds the command line.
    std::optional<std::string> type = ClassesRootText(".htm");
    if (!type || type->empty()) return std::nullopt;
    std::optional<std::string> command = ClassesRootText(*type + "\\shell\\open\\command");
    if (!command) return std::nullopt;
    // The quoted placeholder is searched first so its opening quote is cut too: "b.exe" -new "%1"
    // becomes "b.exe" -new with a trailing space. A command with no placeholder is kept whole.
    std::size_t at = command->find("\"%1\"");
    if (at == std::string::npos) at = command->find("%1");
    if (at != std::string::npos) command->resize(at);
    return command;
}

}  // namespace

INT_PTR OpenWebAddress(const std::string& address, int show) {
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, show));
    // Success from the shell ends here, and the fallback is only tried after a failure.
    if (result > 32) return result;
    if (std::optional<std::string> command = BrowserCommand()) {
        std::string line = *command + " " + address;
        // The result of WinExec replaces the shell's. With no browser command, the shell's failure
        // code is returned unchanged.
        result = static_cast<INT_PTR>(WinExec(line.c_str(), static_cast<UINT>(show)));
    }
    return result;
}

std::string WebLinkErrorText(INT_PTR result) {
    switch (result) {
    case 0: return "The operating system is out\nof memory or resources.";
    case SE_ERR_FNF: return "The specified file was not found.";
    case SE_ERR_PNF: return "The specified path was not found.";
    case SE_ERR_ACCESSDENIED: return "The operating system denied\naccess to the specified file.";
    case SE_ERR_OOM: return "There was not enough memory to complete the operation.";
    case ERROR_BAD_FORMAT: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case SE_ERR_SHARE: return "A sharing violation occurred. ";
    case SE_ERR_ASSOCINCOMPLETE: return "The filename association is\nincomplete or invalid.";
    case SE_ERR_DDETIMEOUT: return "The DDE transaction could not\nbe completed because the request timed out.";
    case SE_ERR_DDEFAIL: return "The DDE transaction failed.";
    case SE_ERR_DDEBUSY:
        return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case SE_ERR_NOASSOC: return "There is no application associated\nwith the given filename extension.";
    case SE_ERR_DLLNOTFOUND: return "The specified dynamic-link library was not found.";
    // Codes not listed above are shown with their number, so that the failure can still be told
    // apart.
    default: return "Unknown Error (" + std::to_string(static_cast<long long>(result)) + ") occurred.";
    }
}

bool FollowWebLink(HWND owner, const std::string& address, int show, bool beep_on_failure) {
    INT_PTR result = OpenWebAddress(address, show);
    // The same above-32 rule as OpenWebAddress decides success, so no message box appears then.
    if (result > 32) return true;
    if (beep_on_failure) MessageBeep(MB_ICONEXCLAMATION);
    Resources::Message(owner, "Unable to open hyperlink:\n\n" + WebLinkErrorText(result), MB_ICONEXCLAMATION);
    return false;
}

}  // namespace ostavel::ui
