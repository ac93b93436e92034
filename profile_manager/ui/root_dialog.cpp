/*
 * Lets the user pick a root from a combo box filled with the short names of the recent roots. When
 * none of those maps to a short name, the box falls back to two default roots. On OK, Choose turns
 * the edit text into a full path through the store, and a failure keeps the dialog open with a
 * warning. On success it rewrites the recent-roots list: the chosen path comes first, then each
 * other combo entry that still normalizes, and SameName duplicates are dropped.
 */
#include "profile_manager/ui/root_dialog.h"

#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/store/profile_names.h"
#include "profile_manager/ui/recent_roots.h"
#include "profile_manager/ui/resources.h"

#include <vector>

namespace ostavel::ui {

bool RootDialog::Run(HWND owner) { return RunModal(Resources::Library(), IDD_ROOT_DIALOG, owner) == IDOK; }

bool RootDialog::OnInitDialog() {
    SetItemText(IDC_ROOT_EXPLANATION, Resources::String(IDS_ROOT_EXPLANATION));
    SetItemText(IDC_ROOT_PREFIX_TEXT, "HKEY_CURRENT_USER\\" + Resources::String(IDS_ROOT_PREFIX));
    SetItemText(IDC_ROOT_SUFFIX_TEXT, Resources::String(IDS_ROOT_SUFFIX));
    HWND combo = Item(IDC_ROOT_COMBO);
    auto add = [&](const std::string& root) {
        std::string short_name;
        // A root is only offered when the store can give it a short name, so unknown roots never
        // appear in the list.
        if (store_.ShortRootName(root, short_name))
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(short_name.c_str()));
    };
    for (const std::string& root : ReadRecentRoots(Resources::String(IDS_RECENT_ROOTS_KEY))) add(root);
    // A count of zero, or a negative error result, means no recent root was added.
    if (SendMessageA(combo, CB_GETCOUNT, 0, 0) <= 0) {
        add(Resources::String(IDS_DEFAULT_ROOT));
        add(Resources::String(IDS_SECOND_DEFAULT_ROOT));
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    return true;
}

void RootDialog::OnCommand(int id, int notification, HWND control) {
    if (id == IDOK)
        Choose();
    else
        Dialog::OnCommand(id, notification, control);
}

void RootDialog::Choose() {
    HWND combo = Item(IDC_ROOT_COMBO);
    // The edit part shows the selected entry, or what the user typed over it.
    std::string typed = support::WindowText(combo);
    std::string path;
    if (!store_.NormalizeRootPath(typed, path)) {
        Resources::Message(window(), Resources::String(IDS_NO_SUCH_ROOT), MB_ICONEXCLAMATION);
        FocusItem(IDC_ROOT_COMBO);
        return;
    }
    chosen_path_ = path;

    // The chosen path is seeded first so it heads the written list, and later entries that match
    // it by SameName are skipped.
    std::vector<std::string> recent{path};
    int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        int length = static_cast<int>(SendMessageA(combo, CB_GETLBTEXTLEN, index, 0));
        if (length <= 0) continue;
        // One extra byte for the terminating null that CB_GETLBTEXT writes after the length it
        // reported.
        std::vector<char> entry(static_cast<std::size_t>(length) + 1, '\0');
        SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(entry.data()));
        std::string normalized;
        // An entry whose key is gone no longer normalizes; it is dropped.
        if (!store_.NormalizeRootPath(entry.data(), normalized)) continue;
        bool listed = false;
        for (const std::string& root : recent) listed = listed || SameName(root, normalized);
        if (!listed) recent.push_back(normalized);
    }
    WriteRecentRoots(Resources::String(IDS_RECENT_ROOTS_KEY), recent);
    End(IDOK);
}

}  // namespace ostavel::ui
