/*
 * Thin ANSI wrappers over the registry API for the profile store. Open and create return an owning
 * handle that callers test for failure. String values are read and written as REG_SZ, subkeys are
 * listed by index, and a path is resolved to the registry's own letter case. Whole key trees are
 * deleted depth-first: DeleteKeyTree opens the named key, DeleteAllSubkeys keeps removing its
 * first child through DeleteKeyTreeOf, which recurses the same way, and each key is deleted only
 * once it is empty. Names below the top key are handled in UTF-16.
 */
#include "profile_manager/store/registry_keys.h"

#include "profile_manager/core/ansi_text.h"
#include "profile_manager/store/profile_names.h"
#include "profile_manager/store/system_services.h"

#include <vector>

namespace ostavel {

support::unique_hkey OpenKey(HKEY parent, const std::string& path, REGSAM access) {
    support::unique_hkey key;
    if (RegOpenKeyExA(parent, path.c_str(), 0, access, key.put()) != ERROR_SUCCESS) key.release();
    return key;
}

// RegCreateKeyExA opens an existing key or creates it along with any missing parents. The store
// uses this to reach a root that may not exist yet.
support::unique_hkey CreateKey(HKEY parent, const std::string& path, REGSAM access) {
    support::unique_hkey key;
    if (RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        key.release();
    return key;
}

std::optional<std::string> ReadStringValue(HKEY key, const char* value_name) {
    // The value may change between asking its size and reading it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0, size = 0;
        if (RegQueryValueExA(key, value_name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        // The buffer has one zeroed byte beyond the size, so a value stored without a terminating
        // NUL still ends in one.
        std::vector<char> buffer(size + 1, '\0');
        DWORD read = size;
        LONG status = RegQueryValueExA(key, value_name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &read);
        // ERROR_MORE_DATA means the value grew after its size was asked. The read is retried, and
        // after four tries nothing is returned.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return std::nullopt;
        // For example, with size 5 and read 5, buffer[5] ends the text. The string stops at the
        // first NUL.
        buffer[std::min<DWORD>(read, size)] = '\0';
        return std::string(buffer.data());
    }
    return std::nullopt;
}

bool WriteStringValue(HKEY key, const char* value_name, const std::string& text) {
    // The length counts the terminating NUL, so empty text writes a single zero byte.
    return RegSetValueExA(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

std::optional<std::string> SubkeyName(HKEY key, DWORD index) {
    char name[260];
    DWORD length = sizeof(name);
    if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    // On success `length` excludes the NUL, so the string holds exactly the name.
    return std::string(name, length);
}

// Each typed part is replaced with the listed subkey name that matches it regardless of case. For
// example, "software\x\profiles" becomes "Software\X\Profiles" as stored. A part with no match is
// kept as typed.
std::optional<std::string> ActualKeyPath(HKEY parent, const std::string& path) {
    // The key must open as every operation on it will open it.
    if (!OpenKey(parent, path, kFullAccess)) return std::nullopt;
    std::string actual;
    support::unique_hkey current;
    HKEY level = parent;
    for (std::string part : SplitKeyPath(path, SystemCodec().is_lead_byte)) {
        for (DWORD index = 0;; ++index) {
            std::optional<std::string> name = SubkeyName(level, index);
            if (!name) break;
            if (SameName(*name, part)) {
                part = *name;
                break;
            }
        }
        actual += (actual.empty() ? "" : "\\") + part;
        support::unique_hkey next = OpenKey(level, part, KEY_READ);
        if (!next) return std::nullopt;
        // `current` keeps the handle of the level being searched open while its subkeys are
        // listed.
        current = std::move(next);
        level = current.get();
    }
    return actual;
}

namespace {

// Allocates nothing: once a deletion has begun, running out of memory cannot
// stop it halfway. Subkeys are named in UTF-16: the host may name its keys
// with characters that the ANSI code page lacks, and their ANSI names (with
// "?" in their place) would open nothing.
LONG DeleteKeyTreeOf(HKEY parent, const wchar_t* name) {
    HKEY opened = nullptr;
    LONG status = RegOpenKeyExW(parent, name, 0, kDeleteAccess, &opened);
    if (status != ERROR_SUCCESS) return status;
    {
        support::unique_hkey key(opened);
        status = DeleteAllSubkeys(key.get());
        if (status != ERROR_SUCCESS) return status;
    }
    // The key itself goes only after all its subkeys are gone, because RegDeleteKeyW refuses a key
    // that still has subkeys.
    return RegDeleteKeyW(parent, name);
}

}  // namespace

LONG DeleteAllSubkeys(HKEY key) {
    // 256 wide characters hold any key name, since a key name is at most 255 characters.
    wchar_t child[256];
    for (;;) {
        DWORD length = 256;
        // Index 0 every time: each deletion shifts the remaining subkeys down. An enumeration
        // failure, including running out of subkeys, counts as done.
        if (RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return ERROR_SUCCESS;
        LONG status = DeleteKeyTreeOf(key, child);
        // The first failure stops the loop and leaves the remaining subkeys in place.
        if (status != ERROR_SUCCESS) return status;
    }
}

LONG DeleteKeyTree(HKEY parent, const std::string& name) {
    // The top key's own name is the caller's, in ANSI.
    {
        HKEY opened = nullptr;
        LONG status = RegOpenKeyExA(parent, name.c_str(), 0, kDeleteAccess, &opened);
        if (status != ERROR_SUCCESS) return status;
        support::unique_hkey key(opened);
        status = DeleteAllSubkeys(key.get());
        if (status != ERROR_SUCCESS) return status;
    }
    return RegDeleteKeyA(parent, name.c_str());
}

}  // namespace ostavel
