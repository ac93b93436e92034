/*
 * Gives the tests full paths in the dist folder and a per-process scratch folder, runs processes
 * to completion, reads bitmaps back as masked 32-bit pixels and reads the registry without writing
 * to it. Failures come back as fallback or empty values, not exceptions.
 */
#include "thumbnail/tests/wine_helpers.h"

#include "support/testing/dll_caller.h"
#include "support/win/dib_info.h"
#include "support/win/unique_handle.h"

namespace vespari::testing {

std::string dist_file(const std::string& name) {
    const std::string path = support::testing::dist_path(name);
    char full[MAX_PATH * 2] = {};
    // When the full path fits, the call returns its length without the terminator; otherwise it
    // returns zero or the size it would need, and either case falls back to the unresolved path.
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return n && n < sizeof full ? std::string(full, n) : path;
}

std::string dist_folder() {
    const std::string file = dist_file("Vespari.dll");
    // With no backslash in the path, find_last_of gives npos and the whole path is returned.
    return file.substr(0, file.find_last_of('\\'));
}

std::string scratch_folder() {
    // Built once per process. The process id keeps concurrent runs apart, and a CreateDirectoryA
    // failure because the folder already exists is ignored.
    static const std::string folder = [] {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        std::string path = std::string(temp) + "vespari-tests-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
        return path;
    }();
    return folder;
}

std::string scratch_file(const std::string& name) { return scratch_folder() + "\\" + name; }

int run_and_wait(const std::string& command_line) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into its command-line buffer, so it gets a mutable copy.
    std::string line = command_line;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    support::unique_handle_t process_handle(process.hProcess), thread_handle(process.hThread);
    // After 60 seconds the wait gives up and -1 is returned, the same as a failed start.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}

Pixels pixels_of(HBITMAP bitmap) {
    Pixels out;
    BITMAP info{};
    if (!bitmap || !GetObject(bitmap, sizeof info, &info)) return out;
    out.width = info.bmWidth;
    out.height = info.bmHeight;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height);
    BITMAPINFO request = support::top_down_32bit_info(out.width, out.height);
    support::window_dc screen(nullptr);
    // The buffer was zero-filled by resize, so rows that GetDIBits leaves unwritten read as 0.
    GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(out.height), out.rgb.data(), &request, DIB_RGB_COLORS);
    // Clears the top byte so pixels compare as 0x00RRGGBB whatever the alpha or reserved byte
    // held.
    for (auto& p : out.rgb) p &= 0xFFFFFF;
    return out;
}

bool key_exists(HKEY root, const std::string& path) {
    support::unique_hkey key;
    return RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

std::string string_value(HKEY root, const std::string& path, const std::string& name, bool* found) {
    if (found) *found = false;
    support::unique_hkey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
    char data[2048] = {};
    // One byte is held back so the zero-filled buffer stays terminated. A longer value makes the
    // query fail, which returns "" with found false.
    DWORD size = sizeof data - 1, type = 0;
    if (RegQueryValueExA(key.get(), name.empty() ? nullptr : name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
        return {};
    if (found) *found = true;
    return data;
}

std::vector<std::string> subkeys_of(HKEY root, const std::string& path) {
    std::vector<std::string> names;
    support::unique_hkey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return names;
    char name[512];
    // Enumeration stops at the first index the call rejects, normally ERROR_NO_MORE_ITEMS after
    // the last subkey.
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

}  // namespace vespari::testing
