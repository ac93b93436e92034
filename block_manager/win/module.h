// The plug-in's own module: its instance (for its resources) and its strings.
#pragma once

#include <windows.h>

#include <string>

namespace grimbal {

HINSTANCE module_instance();
// A string of the plug-in's string table, in the thread's language where a copy exists.
std::string load_string(UINT id);
std::wstring load_wide_string(UINT id);
// Whether a byte starts a two-byte character in the ANSI code page.
bool is_ansi_lead_byte(unsigned char byte);

}  // namespace grimbal
