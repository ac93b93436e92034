/*
 * Gives the profile store what it needs from the system outside the registry: a codec between the
 * ANSI code page and UTF-16 that is built once on first use, the system's text for an error code,
 * a run of the registry editor that waits for it to exit, and a uniquely named temporary file. The
 * codec, a function-local static, is the only shared state.
 */
#include "profile_manager/store/system_services.h"

#include "support/win/text_encoding.h"
#include "support/win/unique_handle.h"

#include <shellapi.h>

namespace ostavel {

const TextCodec& SystemCodec() {
    // Built at the first call; a function-local static is initialized once, and safely across
    // threads.
    static const TextCodec codec = [] {
        TextCodec c;
        c.to_utf16 = [](std::string_view text) {
            std::wstring wide = support::ansi_to_wide(text);
            // Each wchar_t is copied into a char16_t; on Windows both are UTF-16 units.
            return std::u16string(wide.begin(), wide.end());
        };
        c.to_ansi = [](std::u16string_view text) {
            return support::wide_to_ansi(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
        };
        c.is_lead_byte = [](unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; };
        return c;
    }();
    return codec;
}

// The system text is appended straight after the prefix with no separator; when there is none, the
// placeholder starts on a new line.
std::string SystemErrorText(DWORD code, const std::string& prefix) {
    std::string text = prefix;
    char* message = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<char*>(&message), 0, nullptr);
    support::unique_hlocal owner(message);
    if (length && message)
        text.append(message, length);
    else
        text += "\n<No system message defined>";
    return text;
}

bool RunRegistryEditor(const std::string& parameters, const MessageSink& show) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    // The failure is told once, by the message below, not also by the shell.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = "regedit";
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWDEFAULT;
    ShellExecuteExA(&info);
    support::unique_handle_t process(info.hProcess);
    // Waits without limit, so any file the editor writes is complete when this returns.
    if (process) WaitForSingleObject(process.get(), INFINITE);
    auto instance = reinterpret_cast<INT_PTR>(info.hInstApp);
    // The shell reports success as a value above 32; a smaller value is passed on as an error
    // code.
    if (instance > 32) return true;
    if (show) show(SystemErrorText(static_cast<DWORD>(instance), std::string()));
    return false;
}

bool MakeTempFileName(std::string& path) {
    path.clear();
    // Room for the name before the file is made: once it exists, nothing may
    // fail before its owner knows its name and can remove it.
    path.reserve(MAX_PATH);
    char folder[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, folder);
    // A result of MAX_PATH or more is the size the path would need, which this buffer cannot hold.
    if (length == 0 || length >= MAX_PATH) return false;
    char name[MAX_PATH];
    // Unique number 0 makes GetTempFileNameA choose the name and create the empty file.
    if (!GetTempFileNameA(folder, "prf", 0, name)) return false;
    path.assign(name);
    return true;
}

}  // namespace ostavel
