// The name dialog: a profile name and its description, with the name checked
// for emptiness and forbidden characters before the dialog closes.
#pragma once

#include "support/win/dialog.h"

#include <string>

namespace ostavel::ui {

// Characters a profile name cannot hold.
inline constexpr char kForbiddenNameCharacters[] = "&@*?^:;.,\"\\|/!~`'$%(){}[]+=";
bool HoldsForbiddenCharacter(const std::string& name);

class NameDialog final : public support::Dialog {
public:
    NameDialog(std::string title, std::string name, std::string description)
        : title_(std::move(title)), name_(std::move(name)), description_(std::move(description)) {}

    // True when the user confirmed a valid name.
    bool Run(HWND owner);
    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }

private:
    bool OnInitDialog() override;
    void OnCommand(int id, int notification, HWND control) override;

    std::string title_;
    std::string name_;
    std::string description_;
};

}  // namespace ostavel::ui
