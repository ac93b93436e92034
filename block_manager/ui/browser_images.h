// The pictures of the browser's list: three fixed ones, then the slots that
// hold the cells of the drawings shown most recently.
#pragma once

namespace grimbal {

inline constexpr int kNeutralImage = 0;    // a drawing whose preview is not read yet
inline constexpr int kDxfImage = 1;        // bitmap 130
inline constexpr int kNoPreviewImage = 2;  // bitmap 131
inline constexpr int kFirstCellImage = 3;
// Cells kept at once, whatever the folder holds: a screenful of the list is
// about 16, and the drawings read around it stay within this.
inline constexpr int kCellSlots = 256;

}  // namespace grimbal
