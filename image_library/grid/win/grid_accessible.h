// The grid for screen readers: the window answers WM_GETOBJECT for its client
// area with an accessible table (rows, then cells), and raises the events a
// reader follows when the focus cell or the selection changes or an edit ends.
//
// The objects handed out may outlive the grid window (a reader in another
// process keeps them as long as it likes): they reach the grid only through a
// shared link that the window cuts when it goes, after which every method
// answers CO_E_OBJNOTCONNECTED.
#pragma once

#include <windows.h>

#include <cstdint>

#include "image_library/grid/core/grid_types.h"

namespace zandor::grid {
class CGridCtrl;
}

namespace zandor::grid::win {

struct AccessibleGridLink;

// Lives as long as the grid is attached to its window.
class GridAccessibility {
public:
    explicit GridAccessibility(CGridCtrl& grid);
    ~GridAccessibility();
    GridAccessibility(const GridAccessibility&) = delete;
    GridAccessibility& operator=(const GridAccessibility&) = delete;

    // WM_GETOBJECT: the table for OBJID_CLIENT; 0 (default handling) for any other object.
    LRESULT AnswerGetObject(WPARAM wparam, LPARAM lparam);
    // The owner has been told that the selection changed: the focus event (when the
    // focus cell moved) and the selection event.
    void OnSelectionChanged();
    // The focus cell may have moved without a selection change.
    void OnFocusMayHaveMoved();
    // An in-place edit of the cell ended (its value may have changed).
    void OnEditEnded(std::int32_t row, std::int32_t column);

private:
    CGridCtrl& grid_;
    AccessibleGridLink* link_ = nullptr;
    CellId reported_focus_;
};

}  // namespace zandor::grid::win
