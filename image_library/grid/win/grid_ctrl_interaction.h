// What the grid window keeps for interaction: the title tip, the drop target,
// the open editor and its font, the cursor shape and the print job.
#pragma once

#include <windows.h>

#include <memory>

#include "image_library/grid/core/grid_controller.h"
#include "image_library/grid/win/grid_accessible.h"
#include "image_library/grid/win/grid_drag_drop.h"
#include "image_library/grid/win/grid_print.h"
#include "image_library/grid/win/in_place_edit.h"
#include "image_library/grid/win/title_tip.h"
#include "support/win/unique_handle.h"

namespace zandor::grid {

class CGridCtrl;

struct GridInteractionState : win::DropHandler {
    explicit GridInteractionState(CGridCtrl& grid) : grid(grid) {}
    DWORD OnDragEnter(POINT client, DWORD key_state, bool has_text) override;
    DWORD OnDragOver(POINT client, DWORD key_state, bool has_text) override;
    void OnDragLeave() override;
    bool OnDrop(POINT client, const char* data, std::size_t size) override;

    CGridCtrl& grid;
    win::TitleTip tip;
    win::DropTargetRegistration drop_target;
    win::InPlaceEditor* editor = nullptr;
    support::unique_hfont editor_font;
    CursorShape cursor = CursorShape::kArrow;
    bool releasing_capture = false;
    std::unique_ptr<win::GridPrintJob> print_job;
    win::GridAccessibility accessibility{grid};
};

}  // namespace zandor::grid
