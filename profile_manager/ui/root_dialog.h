// The root dialog: choose the product whose profiles are managed, from the
// recently used roots or typed; the choice becomes the first recent root.
#pragma once

#include "profile_manager/store/profile_store.h"
#include "support/win/dialog.h"

#include <string>

namespace ostavel::ui {

class RootDialog final : public support::Dialog {
public:
    explicit RootDialog(const ProfileStore& store) : store_(store) {}

    // True when a root was chosen; `chosen_path()` is then its full path.
    bool Run(HWND owner);
    const std::string& chosen_path() const { return chosen_path_; }

private:
    bool OnInitDialog() override;
    void OnCommand(int id, int notification, HWND control) override;
    void Choose();

    const ProfileStore& store_;
    std::string chosen_path_;
};

}  // namespace ostavel::ui
