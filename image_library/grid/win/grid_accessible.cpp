#include "image_library/grid/win/grid_accessible.h"

#include <oleacc.h>

#include "image_library/grid/win/grid_accessible_element.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "support/core/guarded_call.h"

namespace zandor::grid::win {

GridAccessibility::GridAccessibility(CGridCtrl& grid) : grid_(grid) {
    link_ = new AccessibleGridLink;
    link_->grid = &grid;
    link_->window = grid.GetSafeHwnd();
    link_->events = this;
}

GridAccessibility::~GridAccessibility() {
    link_->grid = nullptr;
    link_->events = nullptr;
    link_->Release();
}

LRESULT GridAccessibility::AnswerGetObject(WPARAM wparam, LPARAM lparam) {
    if (static_cast<LONG>(static_cast<DWORD>(lparam)) != OBJID_CLIENT) return 0;
    return support::GuardedCall(LRESULT{0}, [&]() -> LRESULT {
        IAccessible* table = CreateAccessibleElement(link_, AccessibleElement::Table());
        if (!table) return 0;
        const LRESULT result = LresultFromObject(IID_IAccessible, wparam, table);
        table->Release();
        // A failure leaves the system's own object for the client area.
        return result < 0 ? 0 : result;
    });
}

void GridAccessibility::OnFocusMayHaveMoved() {
    const CellId focus = grid_.GetFocusCell();
    if (focus == reported_focus_) return;
    reported_focus_ = focus;
    const AccessibleGrid view{grid_, link_->window};
    // Only the window with the keyboard focus tells of its focus moving.
    if (!grid_.IsValid(focus) || !GridHasKeyboardFocus(view)) return;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, link_->window, OBJID_CLIENT, CellEventChildId(view, focus));
}

void GridAccessibility::OnSelectionChanged() {
    OnFocusMayHaveMoved();
    const AccessibleGrid view{grid_, link_->window};
    // One selected cell is "the selection is now this"; anything else is told
    // as a change within the table, which readers follow by asking for the selection.
    if (grid_.GetSelectedCount() == 1) {
        const CellRange only = grid_.GetSelectedRange();
        NotifyWinEvent(EVENT_OBJECT_SELECTION, link_->window, OBJID_CLIENT,
                       CellEventChildId(view, {only.min_row, only.min_column}));
        return;
    }
    NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, link_->window, OBJID_CLIENT, CHILDID_SELF);
}

void GridAccessibility::OnEditEnded(std::int32_t row, std::int32_t column) {
    const AccessibleGrid view{grid_, link_->window};
    if (!grid_.IsValid(row, column)) return;
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, link_->window, OBJID_CLIENT, CellEventChildId(view, {row, column}));
}

}  // namespace zandor::grid::win
