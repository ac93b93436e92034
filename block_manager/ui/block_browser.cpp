#include "block_manager/ui/block_browser.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>

#include "block_manager/core/drawing_names.h"
#include "block_manager/core/thumbnail_cell.h"
#include "block_manager/res/grimbal_ids.h"
#include "block_manager/ui/folder_chooser.h"
#include "block_manager/ui/settings_dialog.h"
#include "block_manager/ui/thumbnails.h"
#include "block_manager/win/module.h"
#include "block_manager/win/settings_store.h"
#include "support/win/tree_item_text.h"

namespace grimbal {
namespace {

std::string lower_case(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::string with_backslash(const std::string& folder) {
    return ends_with_backslash(folder, is_ansi_lead_byte) ? folder : folder + "\\";
}

// The names of a folder's subfolders, in the order found.
std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    support::unique_find search(FindFirstFileA(join_path(folder, "*.*", is_ansi_lead_byte).c_str(), &found));
    if (!search) return names;
    do {
        const std::string name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search.get(), &found));
    return names;
}

// The drawings of a folder, found by full path: the process's current folder
// belongs to the host and is left alone.
std::vector<std::string> drawings_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const char* pattern : {"*.dwg", "*.dxf"}) {
        WIN32_FIND_DATAA found{};
        support::unique_find search(FindFirstFileA(join_path(folder, pattern, is_ansi_lead_byte).c_str(), &found));
        if (!search) continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(search.get(), &found));
    }
    return order_drawing_names(std::move(names));
}

std::string host_drawing_folder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = folder.find_last_of('\\');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    return folder + "\\Drawing";
}

class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        input.SuppressBackgroundThread = TRUE;
        Gdiplus::GdiplusStartupOutput output{};
        started_ = Gdiplus::GdiplusStartup(&token_, &input, &output) == Gdiplus::Ok;
        if (started_ && output.NotificationHook) hooked_ = output.NotificationHook(&hook_token_) == Gdiplus::Ok;
        unhook_ = output.NotificationUnhook;
    }
    ~GdiplusSession() {
        if (hooked_ && unhook_) unhook_(hook_token_);
        if (started_) Gdiplus::GdiplusShutdown(token_);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token_ = 0;
    ULONG_PTR hook_token_ = 0;
    Gdiplus::NotificationUnhookProc unhook_ = nullptr;
    bool started_ = false;
    bool hooked_ = false;
};

HBITMAP load_bitmap(int id) {
    return static_cast<HBITMAP>(LoadImageA(module_instance(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace

bool run_block_browser(HWND owner, std::string& path) {
    BlockBrowser browser;
    if (!browser.Run(owner)) return false;
    path = browser.picked_path();
    return true;
}

bool BlockBrowser::Run(HWND owner) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    return RunModalUnicode(module_instance(), IDD_BLOCK_BROWSER, owner) == IDOK && !picked_path_.empty();
}

bool BlockBrowser::OnInitDialog() {
    block_folder_ = read_setting_text(kFolderSection, "Path", "");
    restore_ = !block_folder_.empty();
    if (!restore_) block_folder_ = host_drawing_folder();
    last_file_ = read_setting_text(kFolderSection, "File", "");
    last_listed_ = read_setting_text(kFolderSection, "ListForder", "");
    SetItemText(IDC_BLOCK_FOLDER, block_folder_);

    MakeImageLists();
    FillTree(block_folder_);
    if (restore_ && !last_listed_.empty()) {
        ReopenTree(last_listed_);
        ListFolder(last_listed_, false);
    } else {
        ListFolder(block_folder_, false);
    }
    EnableItem(IDOK, false);
    // The focus starts in the list: a tree given the focus with nothing
    // selected selects its first folder, which would list that folder instead.
    FocusItem(IDC_FILE_LIST);
    return false;
}

void BlockBrowser::MakeImageLists() {
    tree_images_.reset(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
    if (support::unique_hbitmap strip{load_bitmap(IDB_TREE_ICONS)}; tree_images_ && strip)
        ImageList_AddMasked(tree_images_.get(), strip.get(), RGB(255, 255, 255));
    TreeView_SetImageList(Tree(), tree_images_.get(), TVSIL_NORMAL);

    large_images_.reset(ImageList_Create(kCellWidth, kCellHeight, ILC_COLOR24, 0, 16));
    small_images_.reset(ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 2, 2));
    if (support::unique_hbitmap strip{load_bitmap(IDB_LIST_ICONS)}; small_images_ && strip)
        ImageList_AddMasked(small_images_.get(), strip.get(), RGB(255, 0, 255));
    // The list does not own its image lists (LVS_SHAREIMAGELISTS): the dialog does.
    ListView_SetImageList(List(), large_images_.get(), LVSIL_NORMAL);
    ListView_SetImageList(List(), small_images_.get(), LVSIL_SMALL);
    dxf_picture_.reset(load_bitmap(IDB_DXF_THUMBNAIL));
    no_preview_picture_.reset(load_bitmap(IDB_NO_PREVIEW));
}

void BlockBrowser::FillTree(const std::string& folder) {
    ShowWindow(Tree(), SW_HIDE);
    quiet_selection_ = true;
    TreeView_DeleteAllItems(Tree());
    quiet_selection_ = false;
    InsertSubfolders(TVI_ROOT, folder);
    ShowWindow(Tree(), SW_SHOW);
}

void BlockBrowser::InsertSubfolders(HTREEITEM parent, const std::string& folder) {
    for (const std::string& name : subfolders(folder)) {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.pszText = const_cast<char*>(name.c_str());
        insert.item.iImage = 0;
        insert.item.iSelectedImage = 0;
        SendMessageA(Tree(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    }
}

std::string BlockBrowser::ItemPath(HTREEITEM item) const {
    std::string path;
    for (; item; item = TreeView_GetParent(Tree(), item)) {
        std::string name = support::tree_item_text(Tree(), item);
        name.erase(name.find_last_not_of(' ') + 1);
        path = path.empty() ? name : name + "\\" + path;
    }
    return path;
}

std::string BlockBrowser::ItemFolder(HTREEITEM item) const {
    return with_backslash(join_path(block_folder_, ItemPath(item), is_ansi_lead_byte));
}

void BlockBrowser::ReopenTree(const std::string& remembered) {
    const std::string wanted = lower_case(with_backslash(remembered));
    HTREEITEM item = TreeView_GetRoot(Tree());
    HTREEITEM deepest = nullptr;
    while (item) {
        // Each item by its full path, so that folders below the first level open again too.
        const std::string folder = lower_case(ItemFolder(item));
        if (wanted.compare(0, folder.size(), folder) == 0) {
            if (!TreeView_GetChild(Tree(), item)) InsertSubfolders(item, ItemFolder(item));
            TreeView_Expand(Tree(), item, TVE_EXPAND);
            deepest = item;
            item = TreeView_GetChild(Tree(), item);
        } else {
            item = TreeView_GetNextSibling(Tree(), item);
        }
    }
    if (deepest) {
        quiet_selection_ = true;
        TreeView_SelectItem(Tree(), deepest);
        quiet_selection_ = false;
    }
}

void BlockBrowser::OnTreeSelection(HTREEITEM item) {
    if (!item || quiet_selection_) return;
    const std::string folder = ItemFolder(item);
    ListFolder(folder, false);
    if (!TreeView_GetChild(Tree(), item)) {
        InsertSubfolders(item, folder);
        TreeView_Expand(Tree(), item, TVE_EXPAND);
    }
}

void BlockBrowser::ListFolder(const std::string& folder, bool force) {
    if (folder.empty()) return;
    if (force || lstrcmpiA(folder.c_str(), listed_folder_.c_str()) != 0) {
        listed_folder_ = folder;
        last_listed_ = folder;
        names_ = drawings_in(folder);
        // A file picked in another folder is no longer the choice.
        picked_path_.clear();
        EnableItem(IDOK, false);
    }
    MakeThumbnails();
}

void BlockBrowser::MakeThumbnails() {
    // One GDI+ session for the whole listing: each PNG preview's decoding
    // then joins it instead of starting and ending GDI+ of its own.
    GdiplusSession gdiplus;
    HWND list = List();
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ImageList_RemoveAll(large_images_.get());
    ListView_DeleteAllItems(list);
    ImageList_SetImageCount(large_images_.get(), static_cast<UINT>(names_.size()));
    bytes_read_ = 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string path = join_path(listed_folder_, names_[i], is_ansi_lead_byte);
        ThumbnailOutcome thumbnail = make_thumbnail(path);
        bytes_read_ += thumbnail.bytes_read;
        HBITMAP picture = thumbnail.bitmap ? thumbnail.bitmap.get()
                          : is_dxf_path(path) ? dxf_picture_.get() : no_preview_picture_.get();
        ImageList_Replace(large_images_.get(), static_cast<int>(i), picture, nullptr);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(names_[i].c_str());
        item.iImage = static_cast<int>(i);
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void BlockBrowser::PickItem(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return;
    picked_path_ = join_path(listed_folder_, names_[static_cast<std::size_t>(index)], is_ansi_lead_byte);
    last_file_ = names_[static_cast<std::size_t>(index)];
    EnableItem(IDOK, true);
}

void BlockBrowser::UseBlockFolder(const std::string& folder) {
    block_folder_ = folder;
    SetItemText(IDC_BLOCK_FOLDER, folder);
    FillTree(folder);
    ListFolder(folder, true);
}

void BlockBrowser::OnCommand(int id, int notification, HWND control) {
    switch (id) {
    case IDC_SETTINGS: {
        SettingsDialog settings(block_folder_);
        if (settings.Run(window())) UseBlockFolder(settings.folder());
        return;
    }
    case IDC_CHOOSE_FOLDER: {
        std::string chosen;
        if (choose_folder(window(), block_folder_, chosen)) UseBlockFolder(chosen);
        return;
    }
    case IDOK:
        if (picked_path_.empty()) return;  // OK needs a picked file
        break;
    default: break;
    }
    Dialog::OnCommand(id, notification, control);
}

LRESULT BlockBrowser::OnNotify(const NMHDR& header) {
    if (header.idFrom == IDC_FOLDER_TREE && (header.code == TVN_SELCHANGEDA || header.code == TVN_SELCHANGEDW)) {
        // The item handle sits at the same place in both forms.
        OnTreeSelection(reinterpret_cast<const NMTREEVIEWA&>(header).itemNew.hItem);
    } else if (header.idFrom == IDC_FILE_LIST && header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
            PickItem(change.iItem);
    } else if (header.idFrom == IDC_FILE_LIST && header.code == NM_DBLCLK) {
        const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (activate.iItem >= 0) {
            PickItem(activate.iItem);
            if (!picked_path_.empty()) End(IDOK);
        }
    }
    return 0;
}

INT_PTR BlockBrowser::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled) {
    handled = false;
    if (message == WM_DESTROY) SaveChoice();
    return 0;
}

void BlockBrowser::SaveChoice() {
    write_setting_text(kFolderSection, "File", last_file_);
    write_setting_text(kFolderSection, "ListForder", last_listed_);
}

}  // namespace grimbal
