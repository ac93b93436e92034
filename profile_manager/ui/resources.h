// The resource library KaltremRes.dll: the source of every dialog, string,
// icon and bitmap of the program, and the caption of its message boxes.
#pragma once

#include <windows.h>

#include <string>

namespace ostavel::ui {

class Resources {
public:
    static void Use(HINSTANCE library) { library_ = library; }
    static HINSTANCE Library() { return library_; }

    // The string `id`; empty when it is missing.
    static std::string String(int id);
    // The string `id` with its one %s (or two) filled with `value`.
    static std::string Format(int id, const std::string& value);
    // A message box with the program's title as caption.
    static int Message(HWND owner, const std::string& text, UINT type);

private:
    static inline HINSTANCE library_ = nullptr;
};

// Fills every "%s" of `format` with `value` and "%%" with "%"; nothing else is
// interpreted, so a name can never be taken for a format.
std::string FillFormat(const std::string& format, const std::string& value);

}  // namespace ostavel::ui
