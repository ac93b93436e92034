/*
 * Reads a registry key under HKEY_CURRENT_USER recursively into a map keyed by relative path, so
 * two snapshots can be compared with ==, and writes single values, creating their keys. ReadTree
 * opens the top key and hands it to ReadKey, which records the key's values and then recurses into
 * each subkey that opens. PutString turns a string into REG_SZ bytes through Utf16Bytes.
 */
#include "profile_manager/tests/registry_tree.h"

#include "support/win/text_encoding.h"
#include "support/win/unique_handle.h"

namespace ostavel::testing {
namespace {

void ReadKey(HKEY key, const std::wstring& path, RegistryTree& tree) {
    // Creates the entry first, so a key with no values still appears in the tree.
    std::map<std::wstring, RegistryValue>& values = tree[path];
    wchar_t name[16384];
    for (DWORD index = 0;; ++index) {
        DWORD name_length = 16384, type = 0, size = 0;
        // The first call passes no buffer, so only the value's type and its size in bytes are
        // returned.
        if (RegEnumValueW(key, index, name, &name_length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        RegistryValue value;
        value.type = type;
        value.bytes.resize(size);
        // The first call replaced the length with the name's length; the second needs the buffer
        // size again.
        name_length = 16384;
        RegEnumValueW(key, index, name, &name_length, nullptr, &type, value.bytes.data(), &size);
        values[std::wstring(name, name_length)] = value;
    }
    for (DWORD index = 0;; ++index) {
        DWORD name_length = 256;
        if (RegEnumKeyExW(key, index, name, &name_length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::wstring child(name, name_length);
        support::unique_hkey sub;
        // A subkey that cannot be opened is left out of the tree, and enumeration goes on.
        if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, sub.put()) != ERROR_SUCCESS) {
            sub.release();
            continue;
        }
        // Paths are relative to the top: a child "A" of "Survey" is stored as "Survey\A".
        ReadKey(sub.get(), path.empty() ? child : path + L"\\" + child, tree);
    }
}

}  // namespace

RegistryTree ReadTree(const std::string& key_path) {
    RegistryTree tree;
    support::unique_hkey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, support::ansi_to_wide(key_path).c_str(), 0, KEY_READ, key.put()) !=
        ERROR_SUCCESS) {
        key.release();
        return tree;
    }
    ReadKey(key.get(), L"", tree);
    return tree;
}

void PutValue(const std::string& key_path, const std::wstring& subkey, const wchar_t* name, DWORD type,
              const std::vector<BYTE>& bytes) {
    std::wstring path = support::ansi_to_wide(key_path);
    if (!subkey.empty()) path += L"\\" + subkey;
    support::unique_hkey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS) {
        key.release();
        return;
    }
    RegSetValueExW(key.get(), name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void PutString(const std::string& key_path, const std::wstring& subkey, const wchar_t* name, const std::wstring& text) {
    // The terminating null is included: L"kept" gives 5 units, 10 bytes.
    PutValue(key_path, subkey, name, REG_SZ, Utf16Bytes(text.c_str(), text.size() + 1));
}

std::vector<BYTE> Utf16Bytes(const wchar_t* text, std::size_t units) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text);
    return std::vector<BYTE>(bytes, bytes + units * sizeof(wchar_t));
}

}  // namespace ostavel::testing
