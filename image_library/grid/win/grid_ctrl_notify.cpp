// CGridCtrl's notifications: WM_NOTIFY to the owner, or to the parent when the
// grid has no owner.
#include <cstddef>

#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/win/grid_ctrl_interaction.h"

namespace zandor::grid {

static_assert(sizeof(NotifyHeader) == sizeof(NMHDR), "the notification header is the platform's");
static_assert(offsetof(NotifyHeader, control_id) == offsetof(NMHDR, idFrom));
static_assert(offsetof(NotifyHeader, code) == offsetof(NMHDR, code));
static_assert(offsetof(GridNotifyRecord, row) == 12 && offsetof(GridNotifyRecord, column) == 16,
              "owners read row and column right after the 12-byte header");
static_assert(offsetof(CacheHintRecord, range) == 12);
// The display records hold the owner's text as a string, so they are not
// standard-layout; the compiler still lays them out in declaration order.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(DisplayInfoRecord, item) == 12);
static_assert(offsetof(DisplayItem, font) == 36 && offsetof(DisplayItem, margin) == 96,
              "the display record: nine 32-bit fields, the 60-byte font, the margin");
#pragma GCC diagnostic pop

std::intptr_t CGridCtrl::SendNotification(NotifyHeader& header) {
    if (!window_) return 0;
    header.window = window_;
    header.control_id = static_cast<std::uintptr_t>(GetDlgCtrlID(window_));
    HWND target = GetWindow(window_, GW_OWNER);
    if (!target) target = GetParent(window_);
    if (!target) return 0;
    const LRESULT answer =
        SendMessageA(target, WM_NOTIFY, static_cast<WPARAM>(header.control_id), reinterpret_cast<LPARAM>(&header));
    // Screen readers hear of a selection change once the owner has.
    if (static_cast<std::int32_t>(header.code) == notify::kSelectionChanged && interaction_)
        interaction_->accessibility.OnSelectionChanged();
    return answer;
}

}  // namespace zandor::grid
