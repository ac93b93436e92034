/*
 * Chooses the GridPlatform that grid code calls through CurrentPlatform. A file-local headless
 * implementation answers fixed classic colours, reports no message font, no screen measurer and no
 * fonts, and serves whenever no other platform is installed. InstallPlatform stores a raw pointer
 * that CurrentPlatform prefers over the headless one on every call.
 */
#include "image_library/grid/core/grid_platform.h"

namespace zandor::grid {
namespace {

class HeadlessPlatform final : public GridPlatform {
public:
    Colour GetSystemColour(SystemColour which) const override {
        switch (which) {
        case SystemColour::kButtonFace: return Rgb(192, 192, 192);
        case SystemColour::kButtonShadow: return Rgb(128, 128, 128);
        case SystemColour::kButtonHighlight: return Rgb(255, 255, 255);
        case SystemColour::kDarkShadow: return Rgb(0, 0, 0);
        case SystemColour::kHighlight: return Rgb(0, 0, 128);
        case SystemColour::kHighlightText: return Rgb(255, 255, 255);
        case SystemColour::kWindow: return Rgb(255, 255, 255);
        case SystemColour::kWindowText: return Rgb(0, 0, 0);
        case SystemColour::kInfoBackground: return Rgb(255, 255, 225);
        }
        // A SystemColour not listed in the switch gets 0.
        return 0;
    }
    bool GetMessageFont(LogicalFont&) const override { return false; }
    TextMeasurer* ScreenMeasurer() override { return nullptr; }
    std::unique_ptr<FontObject> MakeFont(const LogicalFont&) override { return nullptr; }
};

// The headless object has static storage, so the reference CurrentPlatform returns for it stays
// valid for the whole program.
HeadlessPlatform headless;
GridPlatform* installed = nullptr;

}  // namespace

// The pointer is read on each call, so a later InstallPlatform affects every later lookup.
GridPlatform& CurrentPlatform() { return installed ? *installed : headless; }
void InstallPlatform(GridPlatform* platform) { installed = platform; }

}  // namespace zandor::grid
