// Registry trees read whole, to compare one with another key by key and
// value by value (types and bytes), and values written in UTF-16.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace ostavel::testing {

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    bool operator==(const RegistryValue& other) const { return type == other.type && bytes == other.bytes; }
};

// Key path relative to the tree's top ("" for the top) -> value name -> value.
using RegistryTree = std::map<std::wstring, std::map<std::wstring, RegistryValue>>;

// Empty when the key does not open.
RegistryTree ReadTree(const std::string& key_path);

// Writes a value into `key_path`\`subkey` (created when missing).
void PutValue(const std::string& key_path, const std::wstring& subkey, const wchar_t* name, DWORD type,
              const std::vector<BYTE>& bytes);
void PutString(const std::string& key_path, const std::wstring& subkey, const wchar_t* name, const std::wstring& text);
std::vector<BYTE> Utf16Bytes(const wchar_t* text, std::size_t units);

}  // namespace ostavel::testing
