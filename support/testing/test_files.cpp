/*
 * Creates per-process, numbered scratch folders under the temporary folder, writes files into them
 * while creating any missing parent folders, and maps Linux paths onto Wine's Z: drive.
 */
#include "support/testing/test_files.h"

#include <windows.h>

#include <filesystem>

#include "support/win/unique_handle.h"

namespace support::testing {

ScratchFolder::ScratchFolder(const char* prefix) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The serial number keeps two folders with the same prefix in one process apart.
    static int serial = 0;
    path_ = std::string(temp) + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    const std::string path = file(relative);
    // The search for backslashes starts after the folder's own path, and each parent is created in
    // turn. For example, "a\b\c.bin" creates path_\a and then path_\a\b. A failure because a
    // folder already exists is ignored.
    for (std::size_t slash = path.find('\\', path_.size() + 1); slash != std::string::npos; slash = path.find('\\', slash + 1))
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    unique_file out(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (out && !bytes.empty()) WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string windows_path(const std::string& unix_path) {
    std::string path = "Z:" + unix_path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace support::testing
