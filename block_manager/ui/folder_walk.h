// What the browser reads of a folder: its subfolders (for the tree) and its
// drawings (for the list), both from one walk over the folder. Walking a
// folder of thousands of drawings is most of the time the browser takes to
// open, and the tree and the list of one folder are usually filled by the
// same action; so an action keeps its walk for the other to use.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace grimbal {

struct FolderContents {
    std::vector<std::string> subfolders;  // in the order found, without "." and ".."
    std::vector<std::string> drawings;    // in listing order
};

// One walk over `folder`: a missing or unreadable folder has no contents.
FolderContents ReadFolderContents(const std::string& folder);

// The last walk made, kept only while one action of the user lasts: a folder
// that changes between two actions is read again by the next one. The first
// walk can start on a thread of its own before the action, while the dialog
// that needs it is being made.
class FolderWalks {
public:
    FolderWalks() = default;
    ~FolderWalks() { Forget(); }
    FolderWalks(const FolderWalks&) = delete;
    FolderWalks& operator=(const FolderWalks&) = delete;

    // Ends the keeping of the walk (and of a walk started early) with the action.
    class Action {
    public:
        explicit Action(FolderWalks& walks) : walks_(walks) {}
        ~Action() { walks_.Forget(); }
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

    private:
        FolderWalks& walks_;
    };

    // Starts walking `folder` on a thread; without a thread it is walked when asked for.
    void StartEarly(const std::string& folder);
    std::vector<std::string> Subfolders(const std::string& folder);
    std::vector<std::string> Drawings(const std::string& folder);

private:
    struct EarlyWalk {
        std::string folder;
        FolderContents contents;
        bool done = false;  // false: the walk failed (out of memory)
    };

    FolderContents& Contents(const std::string& folder);
    void Forget();
    void JoinEarly();

    std::thread early_thread_;
    std::unique_ptr<EarlyWalk> early_;

    bool kept_ = false;
    bool drawings_taken_ = false;
    std::string folder_;
    FolderContents contents_;
};

}  // namespace grimbal
