/*
 * This file binds the grid's platform interface to Win32 GDI. LogicalFont is byte-copied to and
 * from LOGFONTA, and the static_asserts check that the two layouts line up. GdiFont turns a
 * logical font into an HFONT. The screen measurer sizes text with the screen DC. GdiPlatform
 * supplies system colours, the message font, fonts and the measurer, and InstallGdiPlatform
 * registers one shared instance of it.
 */
#include "image_library/grid/win/gdi_platform.h"

#include <cstddef>
#include <cstring>

namespace zandor::grid {

// The memcpy conversions below are only valid while these size and offset checks hold.
static_assert(sizeof(LOGFONTA) == sizeof(LogicalFont), "the logical-font record matches the platform's");
static_assert(offsetof(LOGFONTA, lfEscapement) == offsetof(LogicalFont, escapement));
static_assert(offsetof(LOGFONTA, lfItalic) == offsetof(LogicalFont, italic));
static_assert(offsetof(LOGFONTA, lfPitchAndFamily) == offsetof(LogicalFont, pitch_and_family));
static_assert(offsetof(LOGFONTA, lfFaceName) == offsetof(LogicalFont, face_name));

LOGFONTA ToLogFont(const LogicalFont& font) {
    LOGFONTA out;
    std::memcpy(&out, &font, sizeof out);
    return out;
}

LogicalFont FromLogFont(const LOGFONTA& font) {
    LogicalFont out;
    std::memcpy(&out, &font, sizeof out);
    return out;
}

// The logical font is kept alongside the handle so caches can compare fonts by value through
// Logical().
GdiFont::GdiFont(const LogicalFont& font) : logical_(font) {
    LOGFONTA record = ToLogFont(font);
    font_.reset(CreateFontIndirectA(&record));
}

namespace {

// Measures with the screen DC; the font of the last request is kept, since
// auto-sizing measures cell after cell in the same font.
class ScreenTextMeasurer final : public TextMeasurer {
public:
    // A screen DC is taken and released on each call, with the font selected only while measuring.
    // For empty text the height comes from the font's metrics, so an empty cell still measures one
    // line high.
    Size Measure(const LogicalFont& font, std::string_view text) override {
        support::window_dc screen(nullptr);
        if (!screen) return {};
        support::select_object chosen(screen.get(), FontFor(font));
        SIZE size{};
        GetTextExtentPoint32A(screen.get(), text.data(), static_cast<int>(text.size()), &size);
        if (text.empty()) {
            TEXTMETRICA metrics{};
            GetTextMetricsA(screen.get(), &metrics);
            size.cy = metrics.tmHeight;
        }
        return {size.cx, size.cy};
    }
    // DT_CALCRECT makes DrawTextA compute the rectangle without drawing. The given width bounds
    // the wrapping, and the text's height comes out in rect.bottom.
    Size MeasureBlock(const LogicalFont& font, std::string_view text, std::int32_t width,
                      std::uint32_t format) override {
        support::window_dc screen(nullptr);
        if (!screen) return {};
        support::select_object chosen(screen.get(), FontFor(font));
        RECT rect{0, 0, width, 0};
        DrawTextA(screen.get(), text.data(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

private:
    // The cached font is rebuilt only when the requested logical font differs from the last one,
    // so measuring a column of cells in one font makes a single HFONT.
    HFONT FontFor(const LogicalFont& font) {
        if (!last_ || !(last_->Logical() == font)) last_ = std::make_unique<GdiFont>(font);
        return last_->Handle();
    }
    std::unique_ptr<GdiFont> last_;
};

class GdiPlatform final : public GridPlatform {
public:
    Colour GetSystemColour(SystemColour which) const override { return GetSysColor(static_cast<int>(which)); }
    // If SystemParametersInfoA fails, false is returned and font is left untouched.
    bool GetMessageFont(LogicalFont& font) const override {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
        font = FromLogFont(metrics.lfMessageFont);
        return true;
    }
    TextMeasurer* ScreenMeasurer() override { return &measurer_; }
    std::unique_ptr<FontObject> MakeFont(const LogicalFont& font) override { return std::make_unique<GdiFont>(font); }
    void ShowArrowCursor() override { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

private:
    ScreenTextMeasurer measurer_;
};

}  // namespace

// The function-local static is built once, and each call installs that same object again.
void InstallGdiPlatform() {
    static GdiPlatform platform;
    InstallPlatform(&platform);
}

}  // namespace zandor::grid
