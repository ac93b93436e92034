// Image names to file paths, and the status of image files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace palumen {

// Paths, terminator included, fit this many bytes; longer ones are refused.
constexpr std::size_t kMaxPathBytes = 256;

struct FileStatus {
    std::uint32_t size = 0;  // low 32 bits of the file size
    FILETIME created{};
};

std::optional<FileStatus> ReadFileStatus(const std::string& path);

struct ResolvedPath {
    std::string path;
    bool found = false;
    bool relative = false;
};

// A name without ':' is relative to the folder of the current drawing
// (system variable SAVENAME); a name that does not exist as given is also
// looked for by its file part in that folder. A name or combined path longer
// than kMaxPathBytes - 1 bytes is not found.
ResolvedPath ResolveImagePath(const char* name);

}  // namespace palumen
