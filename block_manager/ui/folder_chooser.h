// The shell's folder browser, file-system folders only, opened at a folder.
#pragma once

#include <windows.h>

#include <string>

namespace grimbal {

// True with the chosen folder; false when cancelled or the item is no file-system folder.
bool choose_folder(HWND owner, const std::string& start, std::string& chosen);

}  // namespace grimbal
