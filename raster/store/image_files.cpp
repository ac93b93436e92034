#include "raster/store/image_files.h"

#include <shlwapi.h>

#include <cstring>
#include <memory>
#include <string>

#include "host_interface/sds.h"

namespace palumen {
namespace {

struct FreeHostText {
    void operator()(char* text) const { sds_free(text); }
};

// The current drawing's folder, up to and including its last '\' (empty when
// the drawing has no folder or there is no drawing name).
std::string DrawingFolder() {
    sds_resbuf value{};
    if (sds_getvar("SAVENAME", &value) != RTNORM) return {};
    // The host's text is freed however the copy ends (it may run out of memory).
    std::unique_ptr<char, FreeHostText> text(value.restype == RTSTR ? value.resval.rstring : nullptr);
    std::string folder;
    if (text) folder = text.get();
    const std::size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool FitsPathField(const std::string& path) { return path.size() < kMaxPathBytes; }

}  // namespace

std::optional<FileStatus> ReadFileStatus(const std::string& path) {
    if (path.empty() || !FitsPathField(path)) return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return FileStatus{data.nFileSizeLow, data.ftCreationTime};
}

ResolvedPath ResolveImagePath(const char* name) {
    ResolvedPath resolved;
    if (!name) return resolved;
    const std::string given = name;
    if (!FitsPathField(given)) return resolved;
    const std::string folder = DrawingFolder();
    if (given.find(':') == std::string::npos) {
        resolved.relative = true;
        // PathCombineA writes up to MAX_PATH bytes; a result that does not fit
        // the 256-byte path is refused below.
        char combined[MAX_PATH + 1] = {};
        if (!PathCombineA(combined, folder.empty() ? nullptr : folder.c_str(), given.c_str())) return resolved;
        resolved.path = combined;
    } else {
        resolved.path = given;
    }
    if (FitsPathField(resolved.path) && ReadFileStatus(resolved.path)) {
        resolved.found = true;
        return resolved;
    }
    const std::size_t slash = given.find_last_of('\\');
    const std::string file_part = slash == std::string::npos ? given : given.substr(slash + 1);
    std::string candidate = folder;
    if (!candidate.empty() && candidate.back() != '\\') candidate += '\\';
    // The folder keeps its '\'; joining adds one only where it is missing.
    candidate += file_part;
    resolved.path = FitsPathField(candidate) ? candidate : std::string();
    resolved.found = !resolved.path.empty() && ReadFileStatus(resolved.path).has_value();
    return resolved;
}

}  // namespace palumen
