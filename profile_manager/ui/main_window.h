// The main window: the profiles of one root, their commands, and the way to
// another root, the about box and the host application.
#pragma once

#include "profile_manager/store/deleted_profiles.h"
#include "profile_manager/store/profile_store.h"
#include "support/win/dialog.h"

#include "support/win/unique_handle.h"

#include <optional>
#include <string>
#include <vector>

namespace ostavel::ui {

class MainWindow final : public support::Dialog {
public:
    MainWindow(RootPathRules rules, std::string start_root);
    void Run();

private:
    // Dialog
    bool OnInitDialog() override;
    void OnCommand(int id, int notification, HWND control) override;
    LRESULT OnNotify(const NMHDR& header) override;
    INT_PTR HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;

    // Views of the store.
    void RefreshAll(const std::string& select_name = {});
    // After a change: the list as edited, shown with the label and description.
    void ShowChangedList(const std::string& select_name);
    // After a failed change: the registry's profiles as they now are, in the
    // list's order as far as they were listed.
    void ShowRegistryAsItIs();
    // The entry equal to `name` takes the registry's spelling of it when a
    // profile was replaced; otherwise the name is appended.
    void PutName(const std::string& name, bool replaced);
    void RemoveName(const std::string& name);
    void RefillList(const std::string& select_name = {});
    void UpdateLabel();
    void ShowDescription();
    void UpdateButtons();
    std::optional<std::string> SelectedName() const;
    bool IsCurrentProfile(const std::string& name) const;
    bool ConfirmOverwrite(const std::string& name, UINT default_button);

    void RunCommand(int id, int notification, HWND control);

    // Commands (main_window_commands.cpp).
    void NewProfile();
    void CopySelected();
    void RenameSelected();
    void DeleteSelected();
    void MakeSelectedCurrent();
    void ExportSelected();
    void ImportFile();
    void ChooseRoot();
    void StartHostWithSelected();
    void OpenWebAddress();
    void ShowAbout();

    // Backups of deleted profiles and desktop shortcuts (main_window_backups.cpp).
    // Backs the profile up, then deletes it; false (with the reason told) when either fails.
    bool DeleteWithBackup(const std::string& name);
    void RestoreDeleted();
    void CreateShortcut();

    void SetUpSystemMenu();
    void LoadLogo();
    void DrawLogo(const DRAWITEMSTRUCT& item);

    ProfileStore store_;
    DeletedProfiles deleted_;
    std::string start_root_;
    std::vector<std::string> names_;
    bool link_visited_ = false;
    support::unique_hbitmap logo_up_;
    support::unique_hbitmap logo_down_;
    HICON big_icon_ = nullptr;
    HICON small_icon_ = nullptr;
};

}  // namespace ostavel::ui
