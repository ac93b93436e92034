/*
 * Shows the about dialog from the resource library and turns its web-link control into a
 * HyperLinkStatic. The link's visited mark is read from, and written back to, the flag owned by
 * the caller.
 */
#include "profile_manager/ui/about_box.h"

#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/ui/resources.h"
#include "profile_manager/ui/web_link.h"

namespace ostavel::ui {

void AboutBox::Run(HWND owner) { RunModal(Resources::Library(), IDD_ABOUT_BOX, owner); }

bool AboutBox::OnInitDialog() {
    link_.Attach(Item(IDC_WEB_LINK), Resources::String(IDS_WEB_ADDRESS));
    link_.SetVisited(visited_);
    return true;
}

void AboutBox::OnCommand(int id, int notification, HWND control) {
    if (id == IDC_WEB_LINK && notification == STN_CLICKED) {
        visited_ = FollowWebLink(window(), Resources::String(IDS_WEB_ADDRESS), SW_SHOW, true);
        link_.SetVisited(visited_);
        return;
    }
    // Commands other than a click on the link, such as closing, go to the base dialog.
    Dialog::OnCommand(id, notification, control);
}

}  // namespace ostavel::ui
