/*
 * Runs a modal dialog that lists the backups it was given in a two-column list view, with the
 * profile name and the deletion time, one row per backup in vector order. Each selection change
 * refreshes the description box and enables OK only while a valid row is selected. OK or a
 * double-click stores the selected index in chosen_ and ends the dialog. SelectedIndex is the one
 * check that all these paths share, so a missing or out-of-range selection is never used to index
 * backups_.
 */
#include "profile_manager/ui/restore_dialog.h"

#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/ui/resources.h"

#include <commctrl.h>

namespace ostavel::ui {

bool RestoreDialog::Run(HWND owner) { return RunModal(Resources::Library(), IDD_RESTORE_DIALOG, owner) == IDOK; }

bool RestoreDialog::OnInitDialog() {
    HWND list = Item(IDC_DELETED_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    RECT client;
    GetClientRect(list, &client);
    // The time column takes two fifths of the client width and the name column the rest; a
    // 500-pixel-wide list gives 300 for the name and 200 for the time.
    const int time_width = client.right * 2 / 5;
    const std::string headings[] = {Resources::String(IDS_RESTORE_COLUMN_PROFILE),
                                    Resources::String(IDS_RESTORE_COLUMN_DELETED)};
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNA format{};
        format.mask = LVCF_WIDTH | LVCF_TEXT;
        format.cx = column == 0 ? client.right - time_width : time_width;
        format.pszText = const_cast<char*>(headings[column].c_str());
        SendMessageA(list, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&format));
    }
    for (std::size_t index = 0; index < backups_.size(); ++index) {
        std::string name = backups_[index].profile_name;
        std::string time = backups_[index].time.Text();
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(index);
        item.pszText = name.data();
        // The time sub-item is set on the row the insert reports, which is the row that holds the
        // name.
        int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        item.iItem = row;
        item.iSubItem = 1;
        item.pszText = time.data();
        SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    }
    if (!backups_.empty()) ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ShowDescription();
    FocusItem(IDC_DELETED_LIST);
    // Returns false because the focus was just set on the list explicitly.
    return false;
}

int RestoreDialog::SelectedIndex() const {
    int index = ListView_GetNextItem(Item(IDC_DELETED_LIST), -1, LVNI_SELECTED);
    // Folds both "nothing selected" (-1 from the list) and a row beyond backups_ into -1, so
    // callers test only index < 0.
    return index >= 0 && index < static_cast<int>(backups_.size()) ? index : -1;
}

void RestoreDialog::ShowDescription() {
    int index = SelectedIndex();
    SetItemText(IDC_DELETED_DESCRIPTION, index < 0 ? std::string() : backups_[static_cast<std::size_t>(index)].description);
    EnableItem(IDOK, index >= 0);
}

void RestoreDialog::OnCommand(int id, int notification, HWND control) {
    if (id != IDOK) {
        Dialog::OnCommand(id, notification, control);
        return;
    }
    int index = SelectedIndex();
    if (index < 0) return;
    chosen_ = static_cast<std::size_t>(index);
    End(IDOK);
}

LRESULT RestoreDialog::OnNotify(const NMHDR& header) {
    if (header.idFrom != IDC_DELETED_LIST) return 0;
    if (header.code == LVN_ITEMCHANGED) {
        ShowDescription();
    } else if (header.code == NM_DBLCLK && SelectedIndex() >= 0) {
        // A double-click goes through the OK path, so it passes the same selection check and sets
        // chosen_ the same way.
        OnCommand(IDOK, BN_CLICKED, nullptr);
    }
    return 0;
}

}  // namespace ostavel::ui
