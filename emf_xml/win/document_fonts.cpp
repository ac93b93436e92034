#include "emf_xml/win/document_fonts.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "emf_xml/core/bundle_file.h"
#include "emf_xml/core/font_files.h"
#include "emf_xml/win/quiet_error_mode.h"
#include "support/core/guarded_call.h"
#include "support/win/unique_handle.h"

namespace tessik {
namespace {

struct PendingFile {
    std::string path;
    bool font_resource;  // still to be removed from the process's fonts first
};

bool DeleteQuietly(const std::string& path, bool clear_read_only) {
    if (clear_read_only) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Pending deletions belong to the process: a later conversion retries them,
// and what is still there when the library is unloaded (or the process ends)
// gets a last try then. A file that even then cannot be deleted is handed to
// the system to delete at the next start, so that nothing of ours stays beside
// the user's fonts for ever.
struct PendingList {
    std::vector<PendingFile> files;
    ~PendingList() {
        for (PendingFile& file : files) {
            if (file.font_resource) RemoveFontResourceA(file.path.c_str());
            if (!DeleteQuietly(file.path, true))
                MoveFileExA(file.path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        }
    }
};

std::mutex g_pending_mutex;
std::vector<PendingFile>& Pending() {
    static PendingList pending;
    return pending.files;
}

// Room for `count` more pending files, made while memory can still be asked
// for: recording a file that could not be deleted must not need any.
void ReservePending(std::size_t count) {
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    Pending().reserve(Pending().size() + count);
}

void AddPending(std::string&& path, bool font_resource) noexcept {
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    for (const PendingFile& file : Pending())
        if (lstrcmpiA(file.path.c_str(), path.c_str()) == 0) return;
    // Within the reserved room this neither allocates nor throws; past it, a
    // file that cannot be recorded gets its last try at once.
    std::vector<PendingFile>& pending = Pending();
    if (pending.size() < pending.capacity() || support::GuardedRun([&] { pending.reserve(pending.size() + 1); })) {
        pending.push_back({std::move(path), font_resource});
        return;
    }
    if (font_resource) RemoveFontResourceA(path.c_str());
    if (!DeleteQuietly(path, true)) MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// The root of a path's drive ("c:\", or "\\server\share\"), for its drive type.
std::string DriveRoot(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + "\\";
    if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/')) {
        std::size_t at = path.find_first_of("\\/", 2);
        if (at != std::string::npos) at = path.find_first_of("\\/", at + 1);
        return at == std::string::npos ? path + "\\" : path.substr(0, at + 1);
    }
    return {};  // relative: the current drive
}

// Every level of the folder is made; one that exists is no error.
bool MakeFolders(const std::string& folder) {
    for (std::size_t at = folder.find_first_of("\\/", 3); at != std::string::npos;
         at = folder.find_first_of("\\/", at + 1)) {
        const std::string level = folder.substr(0, at);
        if (!CreateDirectoryA(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFontFile(const std::string& path) {
    support::unique_file file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    std::uint8_t head[kFontProbeSize];
    DWORD got = 0;
    return ReadFile(file.get(), head, sizeof head, &got, nullptr) && IsFontFileHeader({head, got});
}

}  // namespace

std::string FontCopyFolder() {
    char temp[MAX_PATH + 1] = "";
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH) return {};
    std::string folder(temp, length);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + "Caldrix\\";
}

void RetryPendingDeletions(bool clear_read_only) noexcept {
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    std::vector<PendingFile>& pending = Pending();
    // Done in place, so that the list keeps its reserved room.
    for (PendingFile& file : pending) {
        if (file.font_resource) {
            if (!RemoveFontResourceA(file.path.c_str()) && GetFileAttributesA(file.path.c_str()) != INVALID_FILE_ATTRIBUTES)
                continue;  // still one of the process's fonts
            file.font_resource = false;
        }
        if (DeleteQuietly(file.path, clear_read_only)) file.path.clear();
    }
    pending.erase(std::remove_if(pending.begin(), pending.end(), [](const PendingFile& file) { return file.path.empty(); }),
                  pending.end());
}

std::vector<std::string> PendingDeletions() {
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    std::vector<std::string> paths;
    for (const PendingFile& file : Pending()) paths.push_back(file.path);
    return paths;
}

FontPlacement PlacementFor(const std::string& document_name) {
    QuietErrorMode quiet;
    const std::string root = DriveRoot(document_name);
    return GetDriveTypeA(root.empty() ? nullptr : root.c_str()) == DRIVE_FIXED ? FontPlacement::kInPlace
                                                                               : FontPlacement::kTemporaryCopies;
}

void DocumentFonts::Install(const std::string& document_name, FontPlacement placement) {
    RetryPendingDeletions(false);
    if (document_name.empty()) return;
    QuietErrorMode quiet;
    const std::string folder = std::string(FolderOf(document_name)) + "Fonts\\";
    const bool copy_first = placement == FontPlacement::kTemporaryCopies;
    const std::string copies = copy_first ? FontCopyFolder() : std::string();
    if (copy_first && (copies.empty() || !MakeFolders(copies))) return;

    WIN32_FIND_DATAA found{};
    support::unique_find search(FindFirstFileA((folder + "*.*").c_str(), &found));
    if (!search) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string font = folder + found.cFileName;
        // Our own resources and copies are never fonts to install: deleting their
        // "old resource" would delete the file itself.
        if (IsOwnFontFile(font) || !IsFontFile(font)) continue;
        Installed entry;
        std::string used = font;
        if (copy_first) {
            entry.copy = copies + FontCopyName(found.cFileName);
            // An existing copy is kept and used.
            if (!CopyFileA(font.c_str(), entry.copy.c_str(), TRUE) &&
                GetFileAttributesA(entry.copy.c_str()) == INVALID_FILE_ATTRIBUTES)
                continue;
            used = entry.copy;
        }
        entry.resource = FontResourcePath(used);
        // Room to record the font, and to keep its files pending later, before
        // it is added: once added, it must not be lost for want of memory.
        installed_.reserve(installed_.size() + 1);
        ReservePending(2 * installed_.capacity());
        DeleteFileA(entry.resource.c_str());
        if (CreateScalableFontResourceA(1, entry.resource.c_str(), used.c_str(), nullptr) &&
            AddFontResourceA(entry.resource.c_str()) > 0) {
            installed_.push_back(std::move(entry));
            continue;
        }
        RemoveFontResourceA(entry.resource.c_str());
        DeleteFileA(entry.resource.c_str());
        if (!entry.copy.empty()) DeleteFileA(entry.copy.c_str());
    } while (FindNextFileA(search.get(), &found));
}

void DocumentFonts::Remove() noexcept {
    for (Installed& entry : installed_) {
        if (!RemoveFontResourceA(entry.resource.c_str())) {
            // Still in use: the resource and its copy wait for a later try.
            AddPending(std::move(entry.resource), true);
            if (!entry.copy.empty()) AddPending(std::move(entry.copy), false);
            continue;
        }
        if (!DeleteQuietly(entry.resource, false)) AddPending(std::move(entry.resource), false);
        if (!entry.copy.empty() && !DeleteQuietly(entry.copy, true)) AddPending(std::move(entry.copy), false);
    }
    installed_.clear();
}

}  // namespace tessik
