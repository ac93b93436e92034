// Opening the web address of the about box link and the logo button.
#pragma once

#include <windows.h>

#include <string>

namespace ostavel::ui {

// Asks the shell to open `address`; failing that, runs the program that opens
// ".htm" documents with it. The result is the shell's (above 32: success).
INT_PTR OpenWebAddress(const std::string& address, int show);

// The text shown for a failed open.
std::string WebLinkErrorText(INT_PTR result);

// Opens the address and tells the user when it could not be opened.
bool FollowWebLink(HWND owner, const std::string& address, int show, bool beep_on_failure);

}  // namespace ostavel::ui
