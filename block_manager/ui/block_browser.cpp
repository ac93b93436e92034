#include "block_manager/ui/block_browser.h"

#include <algorithm>
#include <exception>

#include "block_manager/core/drawing_names.h"
#include "block_manager/core/thumbnail_cell.h"
#include "block_manager/res/grimbal_ids.h"
#include "block_manager/ui/browser_images.h"
#include "block_manager/ui/folder_chooser.h"
#include "block_manager/ui/folder_walk.h"
#include "block_manager/ui/settings_dialog.h"
#include "block_manager/ui/thumbnails.h"
#include "block_manager/win/module.h"
#include "block_manager/win/settings_store.h"
#include "support/core/guarded_call.h"
#include "support/win/tree_item_text.h"

namespace grimbal {
namespace {

constexpr UINT kCellsReady = WM_APP + 1;   // from the reader: cells to take
constexpr UINT kAskForCells = WM_APP + 2;  // to itself: tell the reader what the list showed
// Shown items remembered between two requests; the list asks only for what it paints.
constexpr std::size_t kMaxShown = 128;

std::string lower_case(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::string with_backslash(const std::string& folder) {
    return ends_with_backslash(folder, is_ansi_lead_byte) ? folder : folder + "\\";
}

std::string host_drawing_folder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = folder.find_last_of('\\');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    return folder + "\\Drawing";
}

HBITMAP load_bitmap(int id) {
    return static_cast<HBITMAP>(LoadImageA(module_instance(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// The cell of a drawing not read yet: black inside the grey frame, as every cell starts.
support::unique_hbitmap neutral_cell() {
    CellPixels cell(kCellRowBytes * kCellHeight, 0);
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) {
            if (x != 0 && y != 0 && x != kCellWidth - 1 && y != kCellHeight - 1) continue;
            std::uint8_t* p = cell.data() + static_cast<std::size_t>(y) * kCellRowBytes + static_cast<std::size_t>(x) * 3;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(kCellFrameColour & 0xFF);
        }
    return cell_bitmap(cell);
}

// Stops a window drawing for its life, on every way out.
class RedrawOff {
public:
    explicit RedrawOff(HWND window) : window_(window) { SendMessageA(window_, WM_SETREDRAW, FALSE, 0); }
    ~RedrawOff() { SendMessageA(window_, WM_SETREDRAW, TRUE, 0); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    HWND window_;
};

std::string ansi_from_wide(const wchar_t* text) {
    if (!text) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size - 1));
    return out;
}

}  // namespace

BrowserOutcome run_block_browser(HWND owner, std::string& path) {
    BlockBrowser browser;
    const BrowserOutcome outcome = browser.Run(owner);
    if (outcome == BrowserOutcome::picked) path = browser.picked_path();
    return outcome;
}

BlockBrowser::BlockBrowser() : slots_(kCellSlots) {}

BrowserOutcome BlockBrowser::Run(HWND owner) {
    // A failure (out of memory) before the dialog ends the browser as one inside it does.
    const bool started = support::GuardedRun([this] {
        block_folder_ = read_setting_text(kFolderSection, "Path", "");
        restore_ = !block_folder_.empty();
        if (!restore_) block_folder_ = host_drawing_folder();
        last_file_ = read_setting_text(kFolderSection, "File", "");
        last_listed_ = read_setting_text(kFolderSection, "ListForder", "");
        // The folder listed first is walked while the dialog is being made.
        walks_.StartEarly(restore_ && !last_listed_.empty() ? last_listed_ : block_folder_);
    });
    if (!started) return BrowserOutcome::failed;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // -1: the dialog could not be made, or a failure ended it (a failed WM_INITDIALOG included).
    const INT_PTR result = RunModalUnicode(module_instance(), IDD_BLOCK_BROWSER, owner);
    if (result == -1) return BrowserOutcome::failed;
    return result == IDOK && !picked_path_.empty() ? BrowserOutcome::picked : BrowserOutcome::cancelled;
}

BlockBrowser::EndOnFailure::EndOnFailure(BlockBrowser& browser)
    : browser_(browser), exceptions_(std::uncaught_exceptions()) {}

BlockBrowser::EndOnFailure::~EndOnFailure() {
    if (std::uncaught_exceptions() > exceptions_ && browser_.window()) EndDialog(browser_.window(), -1);
}

bool BlockBrowser::OnInitDialog() {
    // The settings were read when the browser started.
    const FolderWalks::Action action(walks_);
    SetItemText(IDC_BLOCK_FOLDER, block_folder_);

    MakeImageLists();
    // Without a reader the names are still listed; the pictures stay neutral.
    reader_.Start(window(), kCellsReady);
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
    // Shown now: a modal dialog is otherwise shown when its queue first runs
    // empty, and the reader's messages would keep it hidden while it reads.
    ShowWindow(window(), SW_SHOWNORMAL);
    return false;
}

void BlockBrowser::MakeImageLists() {
    tree_images_.reset(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
    if (support::unique_hbitmap strip{load_bitmap(IDB_TREE_ICONS)}; tree_images_ && strip)
        ImageList_AddMasked(tree_images_.get(), strip.get(), RGB(255, 255, 255));
    TreeView_SetImageList(Tree(), tree_images_.get(), TVSIL_NORMAL);

    // A fixed number of pictures, whatever the folder holds.
    large_images_.reset(ImageList_Create(kCellWidth, kCellHeight, ILC_COLOR24, kFirstCellImage + kCellSlots, 0));
    if (large_images_) {
        ImageList_SetImageCount(large_images_.get(), kFirstCellImage + kCellSlots);
        const support::unique_hbitmap fixed[] = {neutral_cell(), support::unique_hbitmap(load_bitmap(IDB_DXF_THUMBNAIL)),
                                                 support::unique_hbitmap(load_bitmap(IDB_NO_PREVIEW))};
        for (int i = 0; i < 3; ++i)
            if (fixed[i]) ImageList_Replace(large_images_.get(), i, fixed[i].get(), nullptr);
    }
    small_images_.reset(ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 2, 2));
    if (support::unique_hbitmap strip{load_bitmap(IDB_LIST_ICONS)}; small_images_ && strip)
        ImageList_AddMasked(small_images_.get(), strip.get(), RGB(255, 0, 255));
    // The list does not own its image lists (LVS_SHAREIMAGELISTS): the dialog does.
    ListView_SetImageList(List(), large_images_.get(), LVSIL_NORMAL);
    ListView_SetImageList(List(), small_images_.get(), LVSIL_SMALL);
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
    for (const std::string& name : walks_.Subfolders(folder)) {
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
    const FolderWalks::Action action(walks_);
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
        // Unselected first, while the old names still answer the list's notifications.
        ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        listed_folder_ = folder;
        last_listed_ = folder;
        names_ = walks_.Drawings(folder);
        // A file picked in another folder is no longer the choice.
        picked_path_.clear();
        EnableItem(IDOK, false);
    }
    MakeThumbnails();
}

// Names at once; the pictures as the reader delivers them, those shown first.
void BlockBrowser::MakeThumbnails() {
    ++listing_;
    cell_states_.assign(names_.size(), CellState::unread);
    slots_.Reset(static_cast<int>(names_.size()));
    shown_.clear();
    read_from_ = 0;
    read_to_ = -1;
    reader_.SetListing(listing_, listed_folder_, names_);
    HWND list = List();
    {
        // The items are arranged while the list draws nothing: arranging
        // them itself (for its first paint), the list marks each item's old
        // and new place for drawing one by one, which takes seconds for
        // thousands of drawings on a loaded machine. Items that keep their
        // place when it arranges again are not marked.
        RedrawOff quiet(list);
        ListView_SetItemCountEx(list, static_cast<int>(names_.size()), 0);
        if (!names_.empty()) ListView_EnsureVisible(list, 0, FALSE);
        ListView_Arrange(list, LVA_DEFAULT);
    }
    InvalidateRect(list, nullptr, TRUE);
    // What the list will show first is read before it has even painted, and
    // nothing around it yet: the dialog still has to show itself, and
    // reading ahead begins once the list paints.
    for (int item = 0; item < static_cast<int>(names_.size()) && OnScreen(item); ++item) shown_.push_back(item);
    AskForWantedCells(shown_.empty() ? kReadAhead : 0, shown_.empty() ? kReadBehind : 0);
}

int BlockBrowser::ImageOf(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= cell_states_.size()) return kNeutralImage;
    int image = kNeutralImage;
    switch (cell_states_[static_cast<std::size_t>(item)]) {
        case CellState::in_slot:
            slots_.Touch(item);
            image = kFirstCellImage + slots_.SlotOf(item);
            break;
        case CellState::no_preview:
            image = is_dxf_path(names_[static_cast<std::size_t>(item)]) ? kDxfImage : kNoPreviewImage;
            break;
        case CellState::unread: break;
    }
    // The list also asks for items it does not paint (while it measures or
    // arranges); only those on screen are read first. A shown item without
    // its picture is asked for at once; one with its picture when the view
    // comes near the end of what is read around it, so that the reader keeps
    // ahead of a user scrolling through pictures already read.
    const bool unread = image == kNeutralImage;
    const bool near_edge = (item + kReadAhead / 2 > read_to_ && read_to_ < static_cast<int>(names_.size()) - 1) ||
                           (item - kReadBehind / 2 < read_from_ && read_from_ > 0);
    if ((!unread && !near_edge) || !OnScreen(item)) return image;
    if (shown_.size() >= kMaxShown) shown_.erase(shown_.begin());
    shown_.push_back(item);
    // Told once the list has asked for everything it paints now.
    if (!ask_posted_ && PostMessageA(window(), kAskForCells, 0, 0)) ask_posted_ = true;
    return image;
}

// From the item's place and the list's spacing, without asking the list for
// anything it would ask this dialog about.
bool BlockBrowser::OnScreen(int item) const {
    HWND list = List();
    POINT at{};
    if (!ListView_GetItemPosition(list, item, &at)) return false;
    const DWORD spacing = ListView_GetItemSpacing(list, FALSE);
    RECT client{}, box{at.x, at.y, at.x + LOWORD(spacing), at.y + HIWORD(spacing)}, overlap{};
    GetClientRect(list, &client);
    return IntersectRect(&overlap, &box, &client) != FALSE;
}

void BlockBrowser::AskForWantedCells(int ahead, int behind) {
    ask_posted_ = false;
    const int count = static_cast<int>(names_.size());
    if (!shown_.empty()) {
        const auto [first, last] = std::minmax_element(shown_.begin(), shown_.end());
        read_from_ = std::max(0, *first - behind);
        read_to_ = std::min(count - 1, *last + ahead);
    } else {
        read_from_ = 0;
        read_to_ = std::min(count - 1, ahead - 1);
    }
    std::vector<int> order = ReadingOrder(shown_, count, ahead, behind,
                                          [this](int item) { return cell_states_[static_cast<std::size_t>(item)] == CellState::unread; });
    shown_.clear();
    reader_.Want(listing_, std::move(order));
}

void BlockBrowser::TakeReadCells() {
    HWND list = List();
    for (ReadThumbnail& read : reader_.Take()) {
        if (read.listing != listing_ || read.item < 0 || static_cast<std::size_t>(read.item) >= names_.size()) continue;
        const auto item = static_cast<std::size_t>(read.item);
        if (cell_states_[item] != CellState::unread) continue;
        if (!read.found) {
            cell_states_[item] = CellState::no_preview;
        } else {
            support::unique_hbitmap bitmap = cell_bitmap(read.cell);
            if (!bitmap) continue;  // no memory for it now: asked again when shown
            int evicted = -1;
            const int slot = slots_.Assign(read.item, evicted);
            if (slot < 0) continue;
            if (evicted >= 0) {
                cell_states_[static_cast<std::size_t>(evicted)] = CellState::unread;
                ListView_RedrawItems(list, evicted, evicted);
            }
            ImageList_Replace(large_images_.get(), kFirstCellImage + slot, bitmap.get(), nullptr);
            cell_states_[item] = CellState::in_slot;
        }
        ListView_RedrawItems(list, read.item, read.item);
    }
    // Drawn now: windows paint only when no message waits, and while the
    // reader reads ahead its next message is often there already, so that
    // pictures read for the screen would wait for the whole read-ahead. (The
    // first time, the rest of the dialog paints with the list.)
    UpdateWindow(window());
}

int BlockBrowser::FindItem(const std::string& text, int start, UINT flags) const {
    const int count = static_cast<int>(names_.size());
    if (count == 0) return -1;
    const bool partial = (flags & LVFI_PARTIAL) != 0;
    const int first = start < 0 || start >= count ? 0 : start;
    for (int k = 0; k < count; ++k) {
        const int item = (first + k) % count;
        if (k > 0 && item == 0 && !(flags & LVFI_WRAP) && first != 0) break;
        const std::string& name = names_[static_cast<std::size_t>(item)];
        if (partial ? name.size() >= text.size() &&
                          CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.c_str(), static_cast<int>(text.size()),
                                         text.c_str(), static_cast<int>(text.size())) == CSTR_EQUAL
                    : lstrcmpiA(name.c_str(), text.c_str()) == 0)
            return item;
    }
    return -1;
}

void BlockBrowser::PickItem(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return;
    picked_path_ = join_path(listed_folder_, names_[static_cast<std::size_t>(index)], is_ansi_lead_byte);
    last_file_ = names_[static_cast<std::size_t>(index)];
    EnableItem(IDOK, true);
}

void BlockBrowser::UseBlockFolder(const std::string& folder) {
    const FolderWalks::Action action(walks_);
    block_folder_ = folder;
    SetItemText(IDC_BLOCK_FOLDER, folder);
    FillTree(folder);
    ListFolder(folder, true);
}

void BlockBrowser::OnCommand(int id, int notification, HWND control) {
    EndOnFailure end_on_failure(*this);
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
    EndOnFailure end_on_failure(*this);
    if (header.idFrom == IDC_FOLDER_TREE && (header.code == TVN_SELCHANGEDA || header.code == TVN_SELCHANGEDW)) {
        // The item handle sits at the same place in both forms.
        OnTreeSelection(reinterpret_cast<const NMTREEVIEWA&>(header).itemNew.hItem);
        return 0;
    }
    if (header.idFrom != IDC_FILE_LIST) return 0;
    switch (header.code) {
    case LVN_GETDISPINFOA: {
        LVITEMA& item = const_cast<NMLVDISPINFOA&>(reinterpret_cast<const NMLVDISPINFOA&>(header)).item;
        if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= names_.size()) return 0;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
            lstrcpynA(item.pszText, names_[static_cast<std::size_t>(item.iItem)].c_str(), item.cchTextMax);
        if (item.mask & LVIF_IMAGE) item.iImage = ImageOf(item.iItem);
        return 0;
    }
    case LVN_GETDISPINFOW: {
        LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
        if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= names_.size()) return 0;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const std::string& name = names_[static_cast<std::size_t>(item.iItem)];
            const int length = MultiByteToWideChar(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), item.pszText,
                                                   item.cchTextMax - 1);
            item.pszText[length > 0 ? length : 0] = L'\0';
        }
        if (item.mask & LVIF_IMAGE) item.iImage = ImageOf(item.iItem);
        return 0;
    }
    case LVN_ODFINDITEMA: {
        const auto& find = reinterpret_cast<const NMLVFINDITEMA&>(header);
        if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return -1;
        return FindItem(find.lvfi.psz, find.iStart, find.lvfi.flags);
    }
    case LVN_ODFINDITEMW: {
        const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
        if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return -1;
        return FindItem(ansi_from_wide(find.lvfi.psz), find.iStart, find.lvfi.flags);
    }
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
            PickItem(change.iItem);
        return 0;
    }
    case NM_DBLCLK: {
        const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (activate.iItem >= 0) {
            PickItem(activate.iItem);
            if (!picked_path_.empty()) End(IDOK);
        }
        return 0;
    }
    default: return 0;
    }
}

INT_PTR BlockBrowser::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled) {
    EndOnFailure end_on_failure(*this);
    handled = false;
    switch (message) {
    case kCellsReady:
        handled = true;
        TakeReadCells();
        return TRUE;
    case kAskForCells:
        handled = true;
        AskForWantedCells();
        return TRUE;
    case WM_DESTROY:
        // Nothing is read once the window goes, and the reader posts nothing more.
        reader_.Stop();
        SaveChoice();
        return 0;
    default: return 0;
    }
}

void BlockBrowser::SaveChoice() {
    write_setting_text(kFolderSection, "File", last_file_);
    write_setting_text(kFolderSection, "ListForder", last_listed_);
}

}  // namespace grimbal
