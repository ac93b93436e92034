// The block browser (dialog 129): a folder tree of the block folder on the
// left, the drawings of the chosen folder as thumbnails on the right.
//
// The list holds no items of its own (owner data): it asks for the name and
// picture of each item it shows. Names are there as soon as the folder is
// listed; each picture shows a neutral cell until a reader thread has read
// the drawing's preview, the drawings on screen first. A fixed number of
// cells is kept, handed to the drawings shown most recently.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "block_manager/core/thumbnail_slots.h"
#include "block_manager/ui/folder_walk.h"
#include "block_manager/ui/thumbnail_reader.h"
#include "support/win/dialog.h"
#include "support/win/unique_handle.h"

namespace grimbal {

enum class BrowserOutcome { picked, cancelled, failed };

// Shows the browser modally; `picked` with the file's full path after OK,
// `failed` when the browser could not be shown or a failure (out of memory)
// ended it.
BrowserOutcome run_block_browser(HWND owner, std::string& path);

namespace detail {
inline void destroy_image_list(HIMAGELIST list) { ImageList_Destroy(list); }
}  // namespace detail
using unique_image_list = support::unique_handle<HIMAGELIST, detail::destroy_image_list>;

class BlockBrowser final : public support::Dialog {
public:
    BlockBrowser();
    BrowserOutcome Run(HWND owner);
    const std::string& picked_path() const { return picked_path_; }

private:
    bool OnInitDialog() override;
    void OnCommand(int id, int notification, HWND control) override;
    LRESULT OnNotify(const NMHDR& header) override;
    INT_PTR HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;

    void MakeImageLists();
    void FillTree(const std::string& folder);
    void InsertSubfolders(HTREEITEM parent, const std::string& folder);
    std::string ItemPath(HTREEITEM item) const;
    std::string ItemFolder(HTREEITEM item) const;
    void ReopenTree(const std::string& remembered);
    void OnTreeSelection(HTREEITEM item);
    void ListFolder(const std::string& folder, bool force);
    void MakeThumbnails();
    void PickItem(int index);
    void UseBlockFolder(const std::string& folder);
    void SaveChoice();

    // The list's questions and the reader's answers.
    int ImageOf(int item);
    bool OnScreen(int item) const;
    // Tells the reader what to read: the items shown, then `ahead` after and `behind` before them.
    void AskForWantedCells(int ahead = kReadAhead, int behind = kReadBehind);
    void TakeReadCells();
    int FindItem(const std::string& text, int start, UINT flags) const;

    // Ends the browser with -1 when the handler it watches fails: what the
    // list shows might no longer be what the browser holds.
    class EndOnFailure {
    public:
        explicit EndOnFailure(BlockBrowser& browser);
        ~EndOnFailure();
        EndOnFailure(const EndOnFailure&) = delete;
        EndOnFailure& operator=(const EndOnFailure&) = delete;

    private:
        BlockBrowser& browser_;
        int exceptions_;
    };

    HWND Tree() const { return Item(1001); }
    HWND List() const { return Item(1003); }

    enum class CellState : std::uint8_t { unread, in_slot, no_preview };
    // Read around what is shown: the next few screens down, one or two up.
    static constexpr int kReadAhead = 64;
    static constexpr int kReadBehind = 32;

    std::string block_folder_;
    bool restore_ = false;
    std::string last_file_;
    std::string last_listed_;
    std::string picked_path_;
    std::string listed_folder_;
    std::vector<std::string> names_;
    bool quiet_selection_ = false;  // a selection made while reopening lists nothing
    FolderWalks walks_;             // one walk for the tree and the list of a folder

    std::uint32_t listing_ = 0;  // counts listings, so that cells of an earlier one are dropped
    std::vector<CellState> cell_states_;
    ThumbnailSlots slots_;
    std::vector<int> shown_;  // items on screen that called for reading since the reader was last told
    int read_from_ = 0;       // what the reader was last told to read around: the first item
    int read_to_ = -1;        // and the last
    bool ask_posted_ = false;

    unique_image_list tree_images_, large_images_, small_images_;
    // Last, so that it is stopped first should the window not have been destroyed.
    ThumbnailReader reader_;
};

}  // namespace grimbal
