/*
 * A modal dialog that asks for a profile name and its description. It shows the given title and
 * texts and caps the name at 260 characters. On OK it turns down an empty name, or one that holds
 * any forbidden character, and keeps the dialog open with the focus back on the name. Only a name
 * that passes both checks copies the edited texts into the members that name() and description()
 * return, and then ends the dialog with IDOK.
 */
#include "profile_manager/ui/name_dialog.h"

#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/ui/resources.h"

#include <mbstring.h>

namespace ostavel::ui {
namespace {
constexpr int kNameLimit = 260;
}

bool HoldsForbiddenCharacter(const std::string& name) {
    // _mbspbrk walks whole multibyte characters of the current code page, so a trail byte that
    // equals a forbidden character is not matched.
    return _mbspbrk(reinterpret_cast<const unsigned char*>(name.c_str()),
                    reinterpret_cast<const unsigned char*>(kForbiddenNameCharacters)) != nullptr;
}

bool NameDialog::Run(HWND owner) { return RunModal(Resources::Library(), IDD_NAME_DIALOG, owner) == IDOK; }

bool NameDialog::OnInitDialog() {
    SetWindowTextA(window(), title_.c_str());
    SetItemText(IDC_NAME_LABEL, Resources::String(IDS_NAME_LABEL));
    SetItemText(IDC_DESCRIPTION_LABEL, Resources::String(IDS_DESCRIPTION_LABEL));
    SendMessageA(Item(IDC_NAME), EM_LIMITTEXT, kNameLimit, 0);
    SetItemText(IDC_NAME, name_);
    SetItemText(IDC_DESCRIPTION_EDIT, description_);
    FocusItem(IDC_NAME);
    return false;
}

void NameDialog::OnCommand(int id, int notification, HWND control) {
    // Any other command, such as Cancel, is handled by the base Dialog.
    if (id != IDOK) {
        Dialog::OnCommand(id, notification, control);
        return;
    }
    std::string name = ItemText(IDC_NAME);
    if (name.empty()) {
        Resources::Message(window(), Resources::String(IDS_NAME_EMPTY), MB_ICONEXCLAMATION);
        FocusItem(IDC_NAME);
        return;
    }
    if (HoldsForbiddenCharacter(name)) {
        Resources::Message(window(), Resources::Format(IDS_NAME_FORBIDDEN, name), MB_ICONEXCLAMATION);
        FocusItem(IDC_NAME);
        return;
    }
    name_ = name;
    description_ = ItemText(IDC_DESCRIPTION_EDIT);
    End(IDOK);
}

}  // namespace ostavel::ui
