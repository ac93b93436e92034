// The selection map is the block selection of grid_selection.cpp.
#include "image_library/grid/core/selection_map.h"
