// The set of selected cells. The grid keeps two: the selection in force and
// the one kept while a control-click starts a new selection. Both are kept as
// disjoint blocks of cells (see grid_selection.h), so that selecting all of a
// grid of a million rows stays one block.
#pragma once

#include "image_library/grid/core/grid_selection.h"

namespace zandor::grid {

using SelectionMap = BlockSelection;

}  // namespace zandor::grid
