// The about box with its web link.
#pragma once

#include "support/win/dialog.h"
#include "profile_manager/ui/hyperlink_static.h"

namespace ostavel::ui {

class AboutBox final : public support::Dialog {
public:
    // `visited` is the main window's mark: shown by the link, updated by a click.
    explicit AboutBox(bool& visited) : visited_(visited) {}
    void Run(HWND owner);

private:
    bool OnInitDialog() override;
    void OnCommand(int id, int notification, HWND control) override;

    bool& visited_;
    HyperLinkStatic link_;
};

}  // namespace ostavel::ui
