/*
 * Exports GlobalSearch::Find, which turns a support file name into a full path. A name that
 * already holds a folder is checked as given. A bare name is tried in this module's folder, then
 * in each registry-listed folder under the current user and then the machine, and the first
 * existing file wins. Defining VLTCOMMON_BUILDING first makes the header's class dllexport.
 */
#define VLTCOMMON_BUILDING
#include "thumbnail/vlt_common/global_search.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/core/guarded_call.h"
#include "support/win/unique_handle.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Tarsel\\VltCommon";
constexpr const char* kFoldersValue = "SupportFolders";

HMODULE this_module() {
    HMODULE module = nullptr;
    // Passing the address of a function here yields the module containing this code, not the
    // executable, without adding a reference that would need freeing.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&this_module), &module);
    return module;
}

std::string module_folder() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(this_module(), path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            std::string text(path.data(), n);
            const auto slash = text.find_last_of("\\/");
            return slash == std::string::npos ? std::string() : text.substr(0, slash);
        }
        // A result equal to the buffer size means the name was cut off, so the buffer doubles, 260
        // to 520 and so on, and the call is repeated.
        path.resize(path.size() * 2);
    }
}

std::vector<std::string> registered_folders(HKEY root) {
    std::vector<std::string> folders;
    support::unique_hkey key;
    if (RegOpenKeyExA(root, kSettingsKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return folders;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key.get(), kFoldersValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return folders;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > 65536) return folders;
    // One extra zeroed byte keeps the text terminated even when the stored value lacks a
    // terminator.
    std::vector<char> text(size + 1, 0);
    if (RegQueryValueExA(key.get(), kFoldersValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS)
        return folders;
    std::string list(text.data());
    std::size_t start = 0;
    // Splits on ';' and drops empty pieces: C:\a;;D:\b; yields C:\a and D:\b.
    while (start <= list.size()) {
        const std::size_t end = list.find(';', start);
        std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty()) folders.push_back(folder);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return folders;
}

bool is_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string joined(const std::string& folder, const char* name) {
    // An empty folder, as when the module path cannot be read, leaves the bare name, which
    // GetFullPathNameA then resolves against the current directory.
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

bool full_path(const std::string& path, std::string& out) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return false;
    std::vector<char> buffer(needed + 1);
    const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) return false;
    out.assign(buffer.data(), n);
    return true;
}

}  // namespace

int GlobalSearch::Find(void*, const char* name, char* result, int result_size) {
    if (!name || !*name || !result || result_size <= 0) return kNotFound;
    result[0] = '\0';
    // Called across a module boundary: running out of memory for the
    // candidates is "not found", never an exception in the caller's frames.
    return support::GuardedCall(kNotFound, [&] {
        std::vector<std::string> candidates;
        // A backslash, slash or colon, as in sub\x.dat or C:x.dat, marks a path, and the folder
        // search is skipped.
        const bool has_folder = std::strpbrk(name, "\\/:") != nullptr;
        if (has_folder) {
            candidates.push_back(name);  // a path is taken as it is
        } else {
            candidates.push_back(joined(module_folder(), name));
            for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
                for (const std::string& folder : registered_folders(root)) candidates.push_back(joined(folder, name));
        }
        for (const std::string& candidate : candidates) {
            std::string found;
            if (!is_file(candidate) || !full_path(candidate, found)) continue;
            // The first existing file decides the result. If its path plus the terminator does not
            // fit, later candidates are not tried. A 3-character path needs result_size of at
            // least 4.
            if (found.size() + 1 > static_cast<std::size_t>(result_size)) return kNotFound;
            std::memcpy(result, found.c_str(), found.size() + 1);
            return kFound;
        }
        return kNotFound;
    });
}
