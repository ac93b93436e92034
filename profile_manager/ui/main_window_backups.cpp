// The main window's commands that keep what a deletion would lose, and the
// desktop shortcut of a profile.
#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/store/desktop_shortcut.h"
#include "profile_manager/store/system_services.h"
#include "profile_manager/ui/main_window.h"
#include "profile_manager/ui/name_dialog.h"
#include "profile_manager/ui/resources.h"
#include "profile_manager/ui/restore_dialog.h"

#include "support/win/text_encoding.h"

namespace ostavel::ui {
namespace {

// The system's text for a COM result or a system error code.
std::string ReasonText(DWORD code) {
    // A COM result whose facility is Win32 is cut to its low 16-bit code, so the text is that of
    // the wrapped system error; any other value is passed through unchanged.
    if (HRESULT_FACILITY(code) == FACILITY_WIN32) code = HRESULT_CODE(code);
    std::string text = SystemErrorText(code, std::string());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The message reads: the failure line, a blank line, the reason (left out for NotExported), a line
// break, then the backup folder.
std::string BackupFailureText(const std::string& name, const std::string& folder, const BackupResult& backup) {
    std::string text = Resources::Format(IDS_BACKUP_FAILED, name) + "\n\n";
    switch (backup.status) {
    case BackupResult::Status::Incomplete: text += Resources::String(IDS_BACKUP_INCOMPLETE); break;
    case BackupResult::Status::NotExported: break;  // the registry editor's start failure was told already
    default: text += ReasonText(backup.error); break;
    }
    return text + "\n" + Resources::Format(IDS_BACKUP_FOLDER, folder);
}

}  // namespace

// Callers remove the name from names_ only on true; a false return has already told the user, or
// has reloaded the list.
bool MainWindow::DeleteWithBackup(const std::string& name) {
    BackupResult backup = deleted_.BackUpAndDelete(store_, name, DeletedProfiles::Now());
    if (!backup.written()) {
        Resources::Message(window(), BackupFailureText(name, deleted_.folder(), backup), MB_ICONEXCLAMATION);
        return false;
    }
    // The backup was written but the profile stayed, so the list is reloaded from the registry
    // rather than trusted.
    if (!backup.profile_deleted) {
        ShowRegistryAsItIs();
        return false;
    }
    return true;
}

void MainWindow::RestoreDeleted() {
    std::vector<DeletedProfile> backups = deleted_.List(store_);
    if (backups.empty()) {
        Resources::Message(window(), Resources::String(IDS_NO_DELETED_PROFILES), MB_ICONINFORMATION);
        return;
    }
    RestoreDialog choice(backups);
    if (!choice.Run(window())) return;
    // chosen() indexes the same vector that was handed to the dialog.
    const DeletedProfile& backup = backups[choice.chosen()];

    // Under its own name, or, when that is taken, under one the user gives
    // as for a copy; a profile replaced by the restore is backed up first.
    std::string name = backup.profile_name;
    // Left unset unless the name dialog ran, so SetDescription is called only for a description
    // the user was shown.
    std::optional<std::string> description;
    bool exists = store_.ProfileExists(name);
    if (exists) {
        NameDialog dialog(Resources::String(IDS_TITLE_RESTORE), name, backup.description);
        if (!dialog.Run(window())) return;
        name = dialog.name();
        description = dialog.description();
        // The new name is checked again, because the user may have typed the name of another
        // existing profile.
        exists = store_.ProfileExists(name);
        if (exists) {
            // The current profile can never be replaced, so the restore stops here with no change.
            if (IsCurrentProfile(name)) {
                Resources::Message(window(), Resources::String(IDS_CURRENT_NOT_CHANGEABLE), MB_ICONEXCLAMATION);
                return;
            }
            if (!ConfirmOverwrite(name, MB_DEFBUTTON2)) return;
            // The profile about to be overwritten is backed up and deleted first; its entry is
            // removed and exists is reset, so it is not treated as replaced.
            if (!DeleteWithBackup(name)) return;
            RemoveName(name);
            exists = false;
        }
    }
    // Either a failed restore or a failed description write shows the same message and reloads the
    // list from the registry.
    if (!deleted_.Restore(store_, backup, name) || (description && !store_.SetDescription(name, description))) {
        Resources::Message(window(), Resources::String(IDS_RESTORE_FAILED), MB_ICONEXCLAMATION);
        ShowRegistryAsItIs();
        return;
    }
    // On every path that reaches here exists is false, so PutName appends the restored name.
    PutName(name, exists);
    ShowChangedList(name);
}

void MainWindow::CreateShortcut() {
    std::optional<std::string> name = SelectedName();
    if (!name) return;
    // NoHost returns without a message; HostNotFound is reported through the store; NoDesktop
    // shows the failure with the system's reason.
    ShortcutPlanResult planned = PlanDesktopShortcut(store_, *name);
    switch (planned.status) {
    case ShortcutPlanResult::Status::Planned: break;
    case ShortcutPlanResult::Status::NoHost: return;
    case ShortcutPlanResult::Status::HostNotFound: store_.ShowSystemError(planned.error, planned.error_prefix); return;
    case ShortcutPlanResult::Status::NoDesktop:
        Resources::Message(window(), Resources::Format(IDS_SHORTCUT_FAILED, *name) + "\n\n" + ReasonText(planned.error),
                           MB_ICONEXCLAMATION);
        return;
    }
    const ShortcutPlan& plan = planned.plan;
    // The file part follows the last backslash; when there is none, npos + 1 wraps to 0 and the
    // whole path is kept.
    std::wstring file = plan.link_path.substr(plan.link_path.find_last_of(L'\\') + 1);
    // The last four characters are dropped as a dot and a three-letter extension, e.g.
    // "Survey.xyz" gives "Survey".
    std::string title = support::wide_to_ansi(file.substr(0, file.size() - 4));
    // An existing shortcut is replaced only when the user answers Yes; the default button is No.
    if (FileExists(plan.link_path) &&
        Resources::Message(window(), Resources::Format(IDS_CONFIRM_REPLACE_SHORTCUT, title),
                           MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    // On failure the message names the title, the system's reason and the full path of the
    // shortcut.
    HRESULT result = SaveShortcut(plan);
    if (FAILED(result))
        Resources::Message(window(),
                           Resources::Format(IDS_SHORTCUT_FAILED, title) + "\n\n" +
                               ReasonText(static_cast<DWORD>(result)) + "\n" + support::wide_to_ansi(plan.link_path),
                           MB_ICONEXCLAMATION);
}

}  // namespace ostavel::ui
