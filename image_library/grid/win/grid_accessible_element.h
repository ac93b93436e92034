// The accessible objects of the grid: one COM class for the table, a row or a
// cell (each an IAccessible), and the enumerator of a selection. Every method
// runs through the COM guard and first checks that the grid is still there.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include "image_library/grid/win/grid_accessible_view.h"

namespace zandor::grid::win {

class GridAccessibility;

// What the accessible objects share with the grid window; counted, so that it
// outlives whichever of them goes last. `grid` is null once the window is gone.
struct AccessibleGridLink {
    CGridCtrl* grid = nullptr;
    HWND window = nullptr;
    GridAccessibility* events = nullptr;
    LONG references = 1;
    void AddRef() { InterlockedIncrement(&references); }
    void Release() {
        if (InterlockedDecrement(&references) == 0) delete this;
    }
};

// A new accessible object for `element`, holding one reference; null when memory ran out.
IAccessible* CreateAccessibleElement(AccessibleGridLink* link, const AccessibleElement& element);

}  // namespace zandor::grid::win
