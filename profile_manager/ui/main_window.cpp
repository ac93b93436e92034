/*
 * Runs the program's main dialog: a list view of profile names held in names_, a description pane,
 * a root label and buttons whose commands go to the profile store. names_ sets the list's order.
 * RefreshAll reloads it from the store, while PutName, RemoveName and ShowChangedList let commands
 * adjust it in place so the shown order is kept. Each command runs under a guard, and when one
 * fails the list is rebuilt from what the store now holds. System-menu items, the owner-drawn logo
 * button and list notifications arrive through HandleMessage and OnNotify.
 */
#include "profile_manager/ui/main_window.h"

#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/store/profile_names.h"
#include "profile_manager/ui/about_box.h"
#include "profile_manager/ui/resources.h"
#include "profile_manager/ui/web_link.h"
#include "support/core/guarded_call.h"

#include <commctrl.h>

#include <algorithm>

namespace ostavel::ui {

MainWindow::MainWindow(RootPathRules rules, std::string start_root)
    : store_(std::move(rules),
             [this](const std::string& text) { Resources::Message(window(), text, MB_OK); }),
      start_root_(std::move(start_root)) {}

void MainWindow::Run() { RunModal(Resources::Library(), IDD_MAIN_WINDOW, nullptr); }

bool MainWindow::OnInitDialog() {
    SetWindowTextA(window(), Resources::String(IDS_PROGRAM_TITLE).c_str());
    SetUpSystemMenu();
    // LR_SHARED leaves the icons owned by the system, so they are never destroyed here.
    big_icon_ = static_cast<HICON>(LoadImageA(Resources::Library(), MAKEINTRESOURCEA(IDI_PROGRAM), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    small_icon_ = static_cast<HICON>(LoadImageA(Resources::Library(), MAKEINTRESOURCEA(IDI_PROGRAM), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    SendMessageA(window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_));
    SendMessageA(window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
    LoadLogo();

    HWND list = Item(IDC_PROFILE_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    RECT client;
    GetClientRect(list, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    // A single column is as wide as the list; RefillList widens it for long names.
    column.cx = client.right;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));

    // Old backups go when the program starts, not while it works.
    deleted_.Prune(DeletedProfiles::Now());
    // The root is selected before the first refresh, so the list starts with that root's profiles.
    store_.SelectRoot(start_root_);
    RefreshAll();
    return true;
}

void MainWindow::SetUpSystemMenu() {
    HMENU menu = GetSystemMenu(window(), FALSE);
    if (!menu) return;
    std::string root_item = Resources::String(IDS_ROOT_MENU_ITEM);
    // An empty resource string leaves the menu item and its separator out.
    if (!root_item.empty()) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, IDM_ROOT_DIALOG, root_item.c_str());
    }
    std::string about_item = Resources::String(IDS_ABOUT_MENU_ITEM);
    if (!about_item.empty()) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, IDM_ABOUT_BOX, about_item.c_str());
    }
}

// The logo button's caption names its bitmaps in the resource library.
void MainWindow::LoadLogo() {
    std::string base = ItemText(IDC_LOGO);
    // A caption X gives the bitmaps named XU (up) and XD (down).
    logo_up_.reset(LoadBitmapA(Resources::Library(), (base + "U").c_str()));
    logo_down_.reset(LoadBitmapA(Resources::Library(), (base + "D").c_str()));
}

void MainWindow::DrawLogo(const DRAWITEMSTRUCT& item) {
    // A pressed button shows the down bitmap when it was loaded, and the up bitmap otherwise.
    HBITMAP bitmap = (item.itemState & ODS_SELECTED) && logo_down_ ? logo_down_.get() : logo_up_.get();
    RECT rect = item.rcItem;
    // The face colour goes down first, so a missing bitmap leaves a plain button.
    FillRect(item.hDC, &rect, GetSysColorBrush(COLOR_3DFACE));
    if (bitmap) {
        BITMAP info{};
        GetObjectA(bitmap, sizeof(info), &info);
        support::unique_hdc memory(CreateCompatibleDC(item.hDC));
        support::select_object chosen(memory.get(), bitmap);
        int width = rect.right - rect.left, height = rect.bottom - rect.top;
        // HALFTONE smooths the bitmap as it is scaled to the button's size.
        SetStretchBltMode(item.hDC, HALFTONE);
        StretchBlt(item.hDC, rect.left, rect.top, width, height, memory.get(), 0, 0, info.bmWidth, info.bmHeight,
                   SRCCOPY);
    }
    if (item.itemState & ODS_FOCUS) {
        RECT focus = rect;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(item.hDC, &focus);
    }
}

// Differs from ShowChangedList only in first reloading names_ from the store.
void MainWindow::RefreshAll(const std::string& select_name) {
    store_.ListProfiles(names_);
    RefillList(select_name);
    UpdateLabel();
    ShowDescription();
    UpdateButtons();
}

void MainWindow::ShowChangedList(const std::string& select_name) {
    RefillList(select_name);
    UpdateLabel();
    ShowDescription();
    UpdateButtons();
}

void MainWindow::ShowRegistryAsItIs() {
    // Keeps the list's order for names the store still holds, in the store's spelling, then
    // appends new names in store order; names that are gone drop out. Example: list [A, B, C] and
    // store [c, D, A] give [A, c, D].
    std::vector<std::string> registry;
    store_.ListProfiles(registry);
    std::vector<std::string> names;
    for (const std::string& listed : names_)
        for (const std::string& name : registry)
            if (SameName(listed, name)) names.push_back(name);
    for (const std::string& name : registry) {
        bool listed = false;
        for (const std::string& kept : names) listed = listed || SameName(kept, name);
        if (!listed) names.push_back(name);
    }
    // The selection is read before names_ is replaced, because SelectedName indexes names_.
    std::optional<std::string> selected = SelectedName();
    names_ = std::move(names);
    ShowChangedList(selected.value_or(std::string()));
}

void MainWindow::PutName(const std::string& name, bool replaced) {
    // The registry's spelling, which exported files use for the key.
    std::string spelled = store_.SpelledName(name);
    // Falls back to the given name when the store gives no spelling.
    if (spelled.empty()) spelled = name;
    // When replacing, the first matching entry is overwritten in place and keeps its position;
    // otherwise, or with no match, the name is appended at the end.
    if (replaced)
        for (std::string& listed : names_)
            if (SameName(listed, name)) {
                listed = spelled;
                return;
            }
    names_.push_back(spelled);
}

void MainWindow::RemoveName(const std::string& name) {
    // Removes every entry that matches, not just the first.
    names_.erase(std::remove_if(names_.begin(), names_.end(),
                                [&](const std::string& listed) { return SameName(listed, name); }),
                 names_.end());
}

void MainWindow::RefillList(const std::string& select_name) {
    HWND list = Item(IDC_PROFILE_LIST);
    // The old selection's index is taken before the items are deleted.
    int previous = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    ListView_DeleteAllItems(list);
    int widest = 0;
    for (std::size_t index = 0; index < names_.size(); ++index) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(index);
        item.pszText = names_[index].data();
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        widest = std::max(widest, static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0,
                                                               reinterpret_cast<LPARAM>(names_[index].c_str()))));
    }
    RECT client;
    GetClientRect(list, &client);
    // Adds 10 pixels of padding, and the column is never narrower than the list, so rows fill its
    // width.
    ListView_SetColumnWidth(list, 0, std::max<int>(widest + 10, client.right));
    // An empty list selects nothing.
    if (names_.empty()) return;

    // The named profile, else the item at the old selection's place.
    int selected = std::clamp(previous, 0, static_cast<int>(names_.size()) - 1);
    // The old index is clamped first: no selection (-1) gives 0, and index 5 in a list now three
    // long gives 2. A matching select_name then wins, and if several match, the last one does.
    for (std::size_t index = 0; !select_name.empty() && index < names_.size(); ++index)
        if (SameName(names_[index], select_name)) selected = static_cast<int>(index);
    ListView_SetItemState(list, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, selected, FALSE);
}

void MainWindow::UpdateLabel() {
    std::string short_name, current;
    store_.ShortRootName(store_.root_path(), short_name);
    store_.GetCurrentProfile(current);
    // The label reads as the resource prefix plus the short root name, then the current profile on
    // a second line.
    SetItemText(IDC_ROOT_LABEL, Resources::String(IDS_ROOT_LABEL) + short_name + "\n" + current);
}

void MainWindow::ShowDescription() {
    std::optional<std::string> name = SelectedName();
    // With nothing selected, the description text is left as it is.
    if (!name) return;
    std::string text;
    store_.GetDescription(*name, text);
    SetItemText(IDC_DESCRIPTION, text);
}

void MainWindow::UpdateButtons() {
    bool root = store_.RootExists();
    bool selected = SelectedName().has_value();
    // These commands need both an existing root and a selected profile.
    for (int id : {IDC_MAKE_CURRENT, IDC_COPY, IDC_RENAME, IDC_DELETE, IDC_EXPORT}) EnableItem(id, root && selected);
    EnableItem(IDC_IMPORT, root);
    EnableItem(IDC_RESTORE_DELETED, root);
    // Starting the host and making a shortcut also need the store to name a host product.
    EnableItem(IDC_START_HOST, root && selected && store_.NamesHostProduct());
    EnableItem(IDC_CREATE_SHORTCUT, root && selected && store_.NamesHostProduct());
}

std::optional<std::string> MainWindow::SelectedName() const {
    int index = ListView_GetNextItem(Item(IDC_PROFILE_LIST), -1, LVNI_SELECTED);
    // An index outside names_ counts as no selection.
    if (index < 0 || index >= static_cast<int>(names_.size())) return std::nullopt;
    return names_[static_cast<std::size_t>(index)];
}

bool MainWindow::IsCurrentProfile(const std::string& name) const {
    std::string current;
    // False when the store reports no current profile.
    return store_.GetCurrentProfile(current) && SameName(current, name);
}

bool MainWindow::ConfirmOverwrite(const std::string& name, UINT default_button) {
    // The caller's default_button decides which answer Enter gives.
    return Resources::Message(window(), Resources::Format(IDS_CONFIRM_OVERWRITE, name),
                              MB_YESNO | MB_ICONEXCLAMATION | default_button) == IDYES;
}

void MainWindow::OnCommand(int id, int notification, HWND control) {
    // GuardedRun returns true when the command ran without failing.
    if (support::GuardedRun([&] { RunCommand(id, notification, control); })) return;
    // A command that failed on the way (out of memory, say) is told as that
    // command tells its failure, and the list shows the profiles as the
    // registry now holds them: the store never leaves half a copy or rename.
    support::GuardedRun([&] {
        if (id == IDC_IMPORT) Resources::Message(window(), Resources::String(IDS_IMPORT_FAILED), MB_ICONEXCLAMATION);
        if (id == IDC_RESTORE_DELETED)
            Resources::Message(window(), Resources::String(IDS_RESTORE_FAILED), MB_ICONEXCLAMATION);
        ShowRegistryAsItIs();
    });
}

void MainWindow::RunCommand(int id, int notification, HWND control) {
    switch (id) {
    case IDC_NEW: NewProfile(); break;
    case IDC_COPY: CopySelected(); break;
    case IDC_RENAME: RenameSelected(); break;
    case IDC_DELETE: DeleteSelected(); break;
    case IDC_MAKE_CURRENT: MakeSelectedCurrent(); break;
    case IDC_EXPORT: ExportSelected(); break;
    case IDC_IMPORT: ImportFile(); break;
    case IDC_CHOOSE_ROOT: ChooseRoot(); break;
    case IDC_START_HOST: StartHostWithSelected(); break;
    case IDC_RESTORE_DELETED: RestoreDeleted(); break;
    case IDC_CREATE_SHORTCUT: CreateShortcut(); break;
    case IDC_LOGO: OpenWebAddress(); break;
    case IDOK:
        // Enter on the logo opens the web address instead of closing.
        if (GetFocus() == Item(IDC_LOGO))
            OpenWebAddress();
        else
            End(IDOK);
        break;
    default: Dialog::OnCommand(id, notification, control); break;
    }
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
    // Only the profile list's notifications are handled.
    if (header.idFrom != IDC_PROFILE_LIST) return 0;
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Reacts only when the selected bit actually flips, not to focus or other state changes.
        if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_SELECTED)) {
            ShowDescription();
            UpdateButtons();
        }
    } else if (header.code == NM_DBLCLK) {
        // A double-click starts the host with the selected profile, as the button does.
        StartHostWithSelected();
    }
    return 0;
}

INT_PTR MainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
    handled = false;
    if (message == WM_SYSCOMMAND) {
        // The low four bits of a system command are used by the system, so they are masked off
        // before comparing.
        UINT command = static_cast<UINT>(wparam & 0xFFF0);
        if (command == IDM_ABOUT_BOX) {
            handled = true;
            ShowAbout();
            return TRUE;
        }
        if (command == IDM_ROOT_DIALOG) {
            handled = true;
            ChooseRoot();
            return TRUE;
        }
    } else if (message == WM_DRAWITEM && wparam == IDC_LOGO) {
        handled = true;
        DrawLogo(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return TRUE;
    }
    // handled stays false, so the base dialog processes the message.
    return 0;
}

void MainWindow::StartHostWithSelected() {
    // Does nothing when no profile is selected.
    if (std::optional<std::string> name = SelectedName()) store_.StartHost(*name);
}

void MainWindow::OpenWebAddress() { FollowWebLink(window(), Resources::String(IDS_WEB_ADDRESS), SW_SHOW, false); }

void MainWindow::ShowAbout() {
    // The flag is passed by reference, so the visited mark lasts from one about box to the next.
    AboutBox about(link_visited_);
    about.Run(window());
}

}  // namespace ostavel::ui
