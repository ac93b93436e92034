// The settings dialog (134): the block folder and the insertion defaults.
#pragma once

#include <string>

#include "support/win/dialog.h"

namespace grimbal {

class SettingsDialog final : public support::Dialog {
public:
    explicit SettingsDialog(std::string folder) : folder_(std::move(folder)) {}
    // True after OK, with the settings written and folder() the chosen block folder.
    bool Run(HWND owner);
    const std::string& folder() const { return folder_; }

private:
    bool OnInitDialog() override;
    void OnCommand(int id, int notification, HWND control) override;
    bool Accept();
    bool ReadNumber(int id, double& value);
    void Warn(unsigned string_id, int focus_id);

    std::string folder_;
};

}  // namespace grimbal
