/*
 * Makes a folder unwritable for as long as the object lives by running the Unix chattr and chmod
 * tools on the folder's Unix path, and judges the result by actually writing a probe file. The
 * constructor first makes the folder immutable, tries removing write permission only if the probe
 * still succeeds, and records in made_ whether writing failed in the end. The destructor undoes
 * both changes. CanWriteInto is the probe used by the constructor and also by the tests.
 */
#include "profile_manager/tests/unwritable_folder.h"

#include "support/win/text_encoding.h"

#include <vector>

namespace ostavel::testing {
namespace {

// Looks up Wine's exported path converter at run time. Outside Wine, or when conversion fails, the
// result is empty, and then the constructor and destructor do nothing. The returned buffer comes
// from the process heap, so it is freed there after copying.
std::string UnixPath(const std::string& windows_path) {
    using Convert = char*(CDECL*)(LPCWSTR);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    char* path = convert(support::ansi_to_wide(windows_path).c_str());
    if (!path) return {};
    std::string result = path;
    HeapFree(GetProcessHeap(), 0, path);
    return result;
}

// Runs a Unix program with one option and a path; true when it ended with 0.
bool RunUnixTool(const char* tool, const char* option, const std::string& unix_path) {
    // The path is quoted so that folders with spaces reach the tool as one argument.
    std::string command = std::string(tool) + " " + option + " \"" + unix_path + "\"";
    // CreateProcessA may write into its command line, so it gets a writable, NUL-terminated copy
    // rather than the string's own buffer.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // If the tool is still running after 10 s, GetExitCodeProcess reports STILL_ACTIVE rather than
    // 0, so the call counts as failed.
    WaitForSingleObject(process.hProcess, 10000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

}  // namespace

bool CanWriteInto(const std::string& folder) {
    std::string probe = folder + "\\write-probe.tmp";
    // CREATE_ALWAYS with no sharing either makes or truncates the probe; any failure to open is
    // taken as the folder being unwritable.
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    DeleteFileA(probe.c_str());
    return true;
}

UnwritableFolder::UnwritableFolder(std::string folder) : folder_(std::move(folder)), unix_path_(UnixPath(folder_)) {
    if (unix_path_.empty()) return;
    // Wine does not always pass a Unix program's exit code on: the probe tells.
    RunUnixTool("Z:\\usr\\bin\\chattr", "+i", unix_path_);
    // chmod is tried only when immutability did not take effect.
    if (CanWriteInto(folder_)) RunUnixTool("Z:\\bin\\chmod", "a-w", unix_path_);
    // The verdict rests on the probe, not on the tools' exit codes.
    made_ = !CanWriteInto(folder_);
}

UnwritableFolder::~UnwritableFolder() {
    if (unix_path_.empty()) return;
    RunUnixTool("Z:\\usr\\bin\\chattr", "-i", unix_path_);
    RunUnixTool("Z:\\bin\\chmod", "u+w", unix_path_);
}

}  // namespace ostavel::testing
