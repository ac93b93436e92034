/*
 * Runs the settings dialog: it is filled from the stored insertion settings and the folder given
 * at construction, and the values are written back only when OK passes the checks. OnCommand
 * handles the folder button itself and sends OK through Accept. Accept reads each number with
 * ReadNumber. On a bad value, Warn shows a message and focuses the field, and the dialog stays
 * open.
 */
#include "block_manager/ui/settings_dialog.h"

#include "block_manager/core/setting_text.h"
#include "block_manager/res/grimbal_ids.h"
#include "block_manager/ui/folder_chooser.h"
#include "block_manager/win/module.h"
#include "block_manager/win/settings_store.h"

namespace grimbal {

bool SettingsDialog::Run(HWND owner) { return RunModalUnicode(module_instance(), IDD_BLOCK_SETTINGS, owner) == IDOK; }

bool SettingsDialog::OnInitDialog() {
    const InsertSettings settings = read_insert_settings();
    SetItemText(IDC_BLOCK_FOLDER, folder_);
    SetItemText(IDC_X_SCALE, format_setting_number(settings.x_scale));
    SetItemText(IDC_Y_SCALE, format_setting_number(settings.y_scale));
    SetItemText(IDC_ANGLE, format_setting_number(settings.angle));
    CheckDlgButton(window(), IDC_PICK_SCALE, settings.input_scale ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window(), IDC_PICK_ANGLE, settings.input_angle ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

void SettingsDialog::OnCommand(int id, int notification, HWND control) {
    if (id == IDC_CHOOSE_FOLDER) {
        std::string chosen;
        // The chooser opens at the folder text now in the field, edited or not; a cancel leaves
        // the field as it was.
        if (choose_folder(window(), ItemText(IDC_BLOCK_FOLDER), chosen)) SetItemText(IDC_BLOCK_FOLDER, chosen);
        return;
    }
    if (id == IDOK && !Accept()) return;
    Dialog::OnCommand(id, notification, control);
}

void SettingsDialog::Warn(unsigned string_id, int focus_id) {
    // Wide texts: the caption is the dialog's own, in any language.
    wchar_t caption[256] = {};
    GetWindowTextW(window(), caption, 256);
    MessageBoxW(window(), load_wide_string(string_id).c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
    FocusItem(focus_id);
}

bool SettingsDialog::ReadNumber(int id, double& value) {
    if (parse_field_number(ItemText(id), value)) return true;
    Warn(IDS_NOT_A_NUMBER, id);
    return false;
}

bool SettingsDialog::Accept() {
    double x_scale = 0, y_scale = 0, angle = 0;
    // The fields are read in order (X, Y, angle). The first one that does not parse stops the
    // reading, so only one warning shows.
    if (!ReadNumber(IDC_X_SCALE, x_scale) || !ReadNumber(IDC_Y_SCALE, y_scale) || !ReadNumber(IDC_ANGLE, angle))
        return false;
    // A block inserted at scale 0 has no extent and cannot be picked again.
    if (x_scale == 0 || y_scale == 0) {
        // When both scales are 0, the focus goes to the X scale.
        Warn(IDS_SCALE_ZERO, x_scale == 0 ? IDC_X_SCALE : IDC_Y_SCALE);
        return false;
    }
    // folder_ changes only after every check passes, so a rejected OK leaves folder() as it was.
    folder_ = ItemText(IDC_BLOCK_FOLDER);
    write_setting_int(kInsertSection, "InputScale", IsDlgButtonChecked(window(), IDC_PICK_SCALE) == BST_CHECKED ? 1 : 0);
    write_setting_int(kInsertSection, "InputAngle", IsDlgButtonChecked(window(), IDC_PICK_ANGLE) == BST_CHECKED ? 1 : 0);
    write_setting_text(kFolderSection, "Path", folder_);
    // Numbers are stored with format_setting_number, the same formatting OnInitDialog uses to show
    // them.
    write_setting_text(kInsertSection, "Angle", format_setting_number(angle));
    write_setting_text(kInsertSection, "XScale", format_setting_number(x_scale));
    write_setting_text(kInsertSection, "YScale", format_setting_number(y_scale));
    return true;
}

}  // namespace grimbal
