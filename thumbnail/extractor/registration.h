// The server's entries in HKEY_CLASSES_ROOT, as data: what registration
// writes and what unregistration removes, and the type library with them.
#pragma once

#include <windows.h>

#include <span>
#include <string>

namespace vespari {

struct RegistryRow {
    const char* key;         // under HKEY_CLASSES_ROOT
    const char* value_name;  // null: the key's default value
    const char* data;        // null: an empty key; "%MODULE%" stands for the server's path
};

std::span<const RegistryRow> registration_rows();
// Keys removed whole on unregistration, deepest first.
std::span<const char* const> removed_keys();
// Parents of removed keys, removed too when nothing else is left in them.
std::span<const char* const> parents_removed_when_empty();

// Writes the rows and the type library. Running out of memory for the texts
// written raises; on that path, as on every failing one, what was written is
// removed again.
HRESULT register_server(const std::string& module_path);
// Removes what registration wrote; the ".dwg" image handler only while it
// still names this server's class.
HRESULT unregister_server() noexcept;

}  // namespace vespari
