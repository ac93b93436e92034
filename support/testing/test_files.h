// Files for Wine tests: scratch folders, and paths of the Linux file system as
// Wine maps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support::testing {

// A fresh folder under the temporary folder, named after `prefix`, the process
// and a serial number; removed with everything below it at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }  // without a trailing backslash
    std::string file(const std::string& relative) const { return path_ + "\\" + relative; }
    // Writes bytes at a path below the folder, making its folders.
    void write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;

private:
    std::string path_;
};

// "Z:\..." for a path of the Linux file system.
std::string windows_path(const std::string& unix_path);

}  // namespace support::testing
