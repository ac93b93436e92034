// Small registry helpers shared by the store and the program.
#pragma once

#include "support/win/unique_handle.h"

#include <windows.h>

#include <optional>
#include <string>

namespace ostavel {

// Full access everywhere but below a profile that is being deleted.
constexpr REGSAM kFullAccess = KEY_ALL_ACCESS;
constexpr REGSAM kDeleteAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// A plain open: fails when the key is absent.
support::unique_hkey OpenKey(HKEY parent, const std::string& path, REGSAM access = kFullAccess);
// Create-or-open.
support::unique_hkey CreateKey(HKEY parent, const std::string& path, REGSAM access = kFullAccess);

// A REG_SZ (or REG_EXPAND_SZ) value of any length; nothing when absent or of another type.
std::optional<std::string> ReadStringValue(HKEY key, const char* value_name);
bool WriteStringValue(HKEY key, const char* value_name, const std::string& text);

// Subkey number `index`, or nothing when enumeration ends.
std::optional<std::string> SubkeyName(HKEY key, DWORD index);

// The path of an existing key as the registry spells it: each part in the
// letter case of the key itself. Nothing when the key does not open.
std::optional<std::string> ActualKeyPath(HKEY parent, const std::string& path);

// Deletes `name` below `parent` with everything in it, children first. The
// registry status (ERROR_SUCCESS on success).
// Allocates nothing once it has begun.
LONG DeleteKeyTree(HKEY parent, const std::string& name);
// Deletes every subkey of `key` with everything in them; allocates nothing.
LONG DeleteAllSubkeys(HKEY key);

}  // namespace ostavel
