// Starting the host CAD application under a profile.
#include "profile_manager/store/profile_store.h"

#include <shellapi.h>

#include <algorithm>
#include <cctype>

namespace ostavel {
namespace {

struct HostProgram {
    const char* executable;
    const char* parameter_format;  // one %s: the profile name
    const char* error_prefix;
};

constexpr HostProgram kVeltranaHost{"vlt.exe", " /P\"%s\"", "vlt.exe :  "};
constexpr HostProgram kOtherHost{"acad.exe", " /p \"%s\"", "acad.exe :  "};

const HostProgram* HostFor(const std::string& root_path) {
    std::string lower = root_path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("veltrana") != std::string::npos) return &kVeltranaHost;
    if (lower.find("autocad") != std::string::npos) return &kOtherHost;
    return nullptr;
}

std::string FormatParameters(const char* format, const std::string& name) {
    std::string text = format;
    std::size_t at = text.find("%s");
    text.replace(at, 2, name);
    return text;
}

}  // namespace

bool ProfileStore::NamesHostProduct() const { return HostFor(root_path_) != nullptr; }

void ProfileStore::StartHost(const std::string& profile_name) const {
    const HostProgram* host = HostFor(root_path_);
    if (!host || profile_name.empty()) return;
    char found[520];
    DWORD length = SearchPathA(nullptr, host->executable, nullptr, sizeof(found), found, nullptr);
    if (length == 0 || length >= sizeof(found)) {
        ShowSystemError(length ? ERROR_INSUFFICIENT_BUFFER : GetLastError(), host->error_prefix);
        return;
    }
    std::string parameters = FormatParameters(host->parameter_format, profile_name);
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.lpFile = found;
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWDEFAULT;
    if (!ShellExecuteExA(&info)) ShowSystemError(GetLastError(), host->error_prefix);
}

void ProfileStore::ShowSystemError(DWORD code, const std::string& prefix) const {
    if (show_) show_(SystemErrorText(code, prefix));
}

}  // namespace ostavel
