#include "block_manager/ui/folder_walk.h"

#include <windows.h>

#include "block_manager/core/drawing_names.h"
#include "block_manager/win/module.h"
#include "support/core/guarded_call.h"
#include "support/win/unique_handle.h"

namespace grimbal {
namespace {

// The same folder whether or not it is written with a closing backslash, in any letter case.
bool same_folder(const std::string& a, const std::string& b) {
    const auto bare = [](const std::string& folder) {
        std::string text = folder;
        while (!text.empty() && ends_with_backslash(text, is_ansi_lead_byte)) text.pop_back();
        return text;
    };
    return lstrcmpiA(bare(a).c_str(), bare(b).c_str()) == 0;
}

}  // namespace

// By full path: the process's current folder belongs to the host and is left
// alone. The listing order puts the DWG files first whatever order they are
// found in, so one walk serves both kinds (and the subfolders).
FolderContents ReadFolderContents(const std::string& folder) {
    FolderContents contents;
    WIN32_FIND_DATAA found{};
    support::unique_find search(FindFirstFileExA(join_path(folder, "*", is_ansi_lead_byte).c_str(), FindExInfoBasic,
                                                 &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return contents;
    std::vector<std::string> drawings;
    do {
        const char* name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (lstrcmpA(name, ".") != 0 && lstrcmpA(name, "..") != 0) contents.subfolders.emplace_back(name);
        } else if (drawing_kind(name) != DrawingKind::other) {
            drawings.emplace_back(name);
        }
    } while (FindNextFileA(search.get(), &found));
    contents.drawings = order_drawing_names(std::move(drawings));
    return contents;
}

std::vector<std::string> FolderWalks::Subfolders(const std::string& folder) { return Contents(folder).subfolders; }

// The list takes the names for itself: asked again, the folder is walked again.
std::vector<std::string> FolderWalks::Drawings(const std::string& folder) {
    if (drawings_taken_) Forget();
    std::vector<std::string> drawings = std::move(Contents(folder).drawings);
    drawings_taken_ = true;
    return drawings;
}

void FolderWalks::StartEarly(const std::string& folder) {
    Forget();
    support::GuardedRun([&] {
        auto early = std::make_unique<EarlyWalk>();
        early->folder = folder;
        EarlyWalk* walk = early.get();
        early_thread_ = std::thread([walk] {
            // The thread's own way in: nothing may escape it.
            walk->done = support::GuardedRun([walk] { walk->contents = ReadFolderContents(walk->folder); });
        });
        early_ = std::move(early);
    });
}

void FolderWalks::JoinEarly() {
    if (early_thread_.joinable()) early_thread_.join();
}

FolderContents& FolderWalks::Contents(const std::string& folder) {
    if (kept_ && same_folder(folder, folder_)) return contents_;
    JoinEarly();
    const bool early = early_ && early_->done && same_folder(folder, early_->folder);
    FolderContents contents = early ? std::move(early_->contents) : ReadFolderContents(folder);
    Forget();
    contents_ = std::move(contents);
    folder_ = folder;
    kept_ = true;
    return contents_;
}

void FolderWalks::Forget() {
    JoinEarly();
    early_.reset();
    kept_ = false;
    drawings_taken_ = false;
    folder_.clear();
    contents_ = FolderContents{};
}

}  // namespace grimbal
