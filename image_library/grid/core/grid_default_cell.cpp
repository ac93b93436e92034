#include "image_library/grid/core/grid_default_cell.h"

namespace zandor::grid {

const RuntimeClass CGridDefaultCell::kRuntimeClass{"CGridDefaultCell", sizeof(CGridDefaultCell),
                                                   &CGridCell::kRuntimeClass, &CreateInstance<CGridDefaultCell>};
namespace {
const ClassRegistration kRegisterDefaultCell(CGridDefaultCell::kRuntimeClass);
// Fourteen characters: the width of a new column in the grid's font.
constexpr char kSizingText[] = " XXXXXXXXXXXX ";
}  // namespace

CGridDefaultCell::CGridDefaultCell() {
    SetFormat(format::kDefaultCellFormat);
    LogicalFont message_font;
    CurrentPlatform().GetMessageFont(message_font);
    SetFont(&message_font);
}

void CGridDefaultCell::SetFont(const LogicalFont* font) {
    if (!font) return;  // a default cell always has a font of its own
    StoreFont(font);
    GridPlatform& platform = CurrentPlatform();
    font_object_ = platform.MakeFont(*font);
    TextMeasurer* measurer = platform.ScreenMeasurer();
    if (!measurer) {
        SetMargin(3);
        width_ = 40;
        height_ = 16;
        return;
    }
    SetMargin(measurer->Measure(*font, " ").width);
    Size text = measurer->Measure(*font, kSizingText);
    width_ = text.width;
    height_ = 2 * text.height;
}

}  // namespace zandor::grid
