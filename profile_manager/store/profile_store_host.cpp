// Starting the host CAD application under a profile.
#include "profile_manager/store/profile_store.h"

#include <shellapi.h>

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
    // Lower case a character at a time: the trail byte of a two-byte
    // character is no letter, even where its code is one.
    const LeadBytes& lead = SystemCodec().is_lead_byte;
    std::string lower = root_path;
    for (std::size_t at = 0; at < lower.size();) {
        std::size_t length = CharacterLength(std::string_view(lower), at, lead);
        if (length == 1) lower[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[at])));
        at += length;
    }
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

std::optional<HostCommand> ProfileStore::FindHost(const std::string& profile_name, DWORD& error) const {
    error = ERROR_SUCCESS;
    const HostProgram* host = HostFor(root_path_);
    if (!host || profile_name.empty()) return std::nullopt;
    char found[520];
    DWORD length = SearchPathA(nullptr, host->executable, nullptr, sizeof(found), found, nullptr);
    if (length == 0 || length >= sizeof(found)) {
        error = length ? ERROR_INSUFFICIENT_BUFFER : GetLastError();
        return std::nullopt;
    }
    return HostCommand{found, FormatParameters(host->parameter_format, profile_name), host->error_prefix};
}

void ProfileStore::StartHost(const std::string& profile_name) const {
    DWORD error = ERROR_SUCCESS;
    std::optional<HostCommand> host = FindHost(profile_name, error);
    if (!host) {
        if (error != ERROR_SUCCESS) ShowSystemError(error, HostFor(root_path_)->error_prefix);
        return;
    }
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.lpFile = host->executable.c_str();
    info.lpParameters = host->parameters.c_str();
    info.nShow = SW_SHOWDEFAULT;
    // A start that fails is reported by the shell itself, in a box of its
    // own: a second box with the same news would follow it.
    ShellExecuteExA(&info);
}

void ProfileStore::ShowSystemError(DWORD code, const std::string& prefix) const {
    if (show_) show_(SystemErrorText(code, prefix));
}

}  // namespace ostavel
