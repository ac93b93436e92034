// The notifications the grid sends its owner, and their records. The records
// start with the platform's notification header (window, control identifier,
// code) and have the layout owners of the grid read: on 32-bit Windows the
// header is 12 bytes, row and column follow at 12 and 16.
#pragma once

#include <cstdint>
#include <string>

#include "image_library/grid/core/grid_types.h"

namespace zandor::grid {

namespace notify {
inline constexpr std::int32_t kClick = -2;
inline constexpr std::int32_t kDoubleClick = -3;
inline constexpr std::int32_t kRightClick = -5;
inline constexpr std::int32_t kSelectionChanging = -100;
inline constexpr std::int32_t kSelectionChanged = -101;
inline constexpr std::int32_t kBeginLabelEdit = -105;
inline constexpr std::int32_t kEndLabelEdit = -106;
inline constexpr std::int32_t kBeginDrag = -109;
inline constexpr std::int32_t kCacheHint = -113;
inline constexpr std::int32_t kGetDisplayInfo = -150;
}  // namespace notify

// The platform's notification header, field for field.
struct NotifyHeader {
    void* window = nullptr;
    std::uintptr_t control_id = 0;
    std::uint32_t code = 0;
};

// Click, selection, edit and drag notifications.
struct GridNotifyRecord {
    NotifyHeader header;
    std::int32_t row = -1;
    std::int32_t column = -1;
};

// The range of cells about to be read in virtual mode, then all -1 when done.
struct CacheHintRecord {
    NotifyHeader header;
    CellRange range;
};

// One cell as the owner describes it in virtual mode.
struct DisplayItem {
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::uint32_t mask = 0xFFFFFFFFu;  // all attributes wanted
    std::uint32_t state = 0;
    std::uint32_t format = 0;
    std::int32_t image = -1;
    Colour back_colour = kDefaultColour;
    Colour text_colour = kDefaultColour;
    std::uint32_t data = 0;
    LogicalFont font;
    std::int32_t margin = 0;
    std::string text;  // empty on the way out; the owner fills it
};

struct DisplayInfoRecord {
    NotifyHeader header;
    DisplayItem item;
};

// The virtual-mode callback: fills `info` for the cell it names; `parameter` is the caller's.
using VirtualCellCallback = bool (*)(DisplayInfoRecord* info, std::intptr_t parameter);

}  // namespace zandor::grid
