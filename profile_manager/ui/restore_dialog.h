// The restore dialog: the deleted profiles of the root, newest first, with
// the time of deletion and the description of the one selected.
#pragma once

#include "profile_manager/store/deleted_profiles.h"
#include "support/win/dialog.h"

#include <vector>

namespace ostavel::ui {

class RestoreDialog final : public support::Dialog {
public:
    explicit RestoreDialog(const std::vector<DeletedProfile>& backups) : backups_(backups) {}

    // True when the user chose a backup.
    bool Run(HWND owner);
    std::size_t chosen() const { return chosen_; }

private:
    bool OnInitDialog() override;
    void OnCommand(int id, int notification, HWND control) override;
    LRESULT OnNotify(const NMHDR& header) override;

    int SelectedIndex() const;
    void ShowDescription();

    const std::vector<DeletedProfile>& backups_;
    std::size_t chosen_ = 0;
};

}  // namespace ostavel::ui
