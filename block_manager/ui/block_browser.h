// The block browser (dialog 129): a folder tree of the block folder on the
// left, the drawings of the chosen folder as thumbnails on the right.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "support/win/dialog.h"
#include "support/win/unique_handle.h"

namespace grimbal {

// Shows the browser modally; true with the picked file's full path after OK.
bool run_block_browser(HWND owner, std::string& path);

namespace detail {
inline void destroy_image_list(HIMAGELIST list) { ImageList_Destroy(list); }
}  // namespace detail
using unique_image_list = support::unique_handle<HIMAGELIST, detail::destroy_image_list>;

class BlockBrowser final : public support::Dialog {
public:
    bool Run(HWND owner);
    const std::string& picked_path() const { return picked_path_; }
    // Bytes read from drawing files by the last listing (for measurements).
    std::uint64_t bytes_read() const { return bytes_read_; }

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

    HWND Tree() const { return Item(1001); }
    HWND List() const { return Item(1003); }

    std::string block_folder_;
    bool restore_ = false;
    std::string last_file_;
    std::string last_listed_;
    std::string picked_path_;
    std::string listed_folder_;
    std::vector<std::string> names_;
    bool quiet_selection_ = false;  // a selection made while reopening lists nothing
    std::uint64_t bytes_read_ = 0;
    unique_image_list tree_images_, large_images_, small_images_;
    support::unique_hbitmap dxf_picture_, no_preview_picture_;
};

}  // namespace grimbal
