// Fakes for the grid's platform interfaces: fixed text metrics (6 pixels a
// character, 13 a line, so " XXXXXXXXXXXX " measures 84 x 13), a canvas that
// records what is drawn, and a grid that records its notifications.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_layout.h"
#include "image_library/grid/core/grid_platform.h"

namespace zandor::grid::testing {

// All text sizes in the fakes come from these two numbers.
inline constexpr int kCharWidth = 6;
inline constexpr int kLineHeight = 13;

// Measure ignores the font; MeasureBlock ignores the font and the format flags.
class FixedMeasurer : public TextMeasurer {
public:
    Size Measure(const LogicalFont& font, std::string_view text) override;
    Size MeasureBlock(const LogicalFont& font, std::string_view text, std::int32_t width, std::uint32_t format) override;
};

// Installed while it lives; `with_screen` false gives a platform without a device context.
class FakePlatform : public GridPlatform {
public:
    explicit FakePlatform(bool with_screen = true);
    ~FakePlatform() override;
    Colour GetSystemColour(SystemColour which) const override;
    bool GetMessageFont(LogicalFont& font) const override;
    // Without a screen it returns null, so tests can reach the grid's paths that have no measurer.
    TextMeasurer* ScreenMeasurer() override { return with_screen_ ? &measurer_ : nullptr; }
    std::unique_ptr<FontObject> MakeFont(const LogicalFont& font) override;
    // Appends instead of replacing; GetSystemColour takes the last entry pushed for a colour.
    void SetSystemColour(SystemColour which, Colour colour) { overrides_.push_back({which, colour}); }

private:
    bool with_screen_;
    FixedMeasurer measurer_;
    std::vector<std::pair<SystemColour, Colour>> overrides_;
};

// One recorded drawing call. For a line, rect holds its two end points; for an image, its position
// twice; for a font, text holds the face name. Equality compares every field, so whole recorded
// sequences can be matched.
struct DrawOp {
    enum Kind { kFill, kFrame, kLine, kPolyline, kSunkenEdge, kFont, kText, kImage } kind;
    Rect rect;
    Colour colour = 0;
    std::string text;
    std::uint32_t format = 0;
    std::int32_t image = -1;
    friend bool operator==(const DrawOp& a, const DrawOp& b) {
        return a.kind == b.kind && a.rect == b.rect && a.colour == b.colour && a.text == b.text &&
               a.format == b.format && a.image == b.image;
    }
};

// Draws nothing: each call appends a DrawOp to `ops` in call order.
class RecordingCanvas : public GridCanvas {
public:
    void FillSolid(const Rect& rect, Colour colour) override { ops.push_back({DrawOp::kFill, rect, colour}); }
    void FrameRect(const Rect& rect, Colour colour) override { ops.push_back({DrawOp::kFrame, rect, colour}); }
    void Line(Point from, Point to, Colour colour) override {
        ops.push_back({DrawOp::kLine, {from.x, from.y, to.x, to.y}, colour});
    }
    // Only the bounding box of the points is recorded, not the points themselves.
    void Polyline(const Point* points, int count, Colour colour) override {
        Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
        for (int i = 1; i < count; ++i) {
            box.left = std::min(box.left, points[i].x);
            box.top = std::min(box.top, points[i].y);
            box.right = std::max(box.right, points[i].x);
            box.bottom = std::max(box.bottom, points[i].y);
        }
        ops.push_back({DrawOp::kPolyline, box, colour});
    }
    void SunkenInnerEdge(const Rect& rect) override { ops.push_back({DrawOp::kSunkenEdge, rect}); }
    // Keeps the logical font so TextExtent measures with it; the FontObject argument is not used.
    void SelectFont(const LogicalFont& font, const FontObject*) override {
        current_font = font;
        ops.push_back({DrawOp::kFont, {}, 0, font.face_name});
    }
    // Measured by the same fixed metrics: 6 pixels per byte, 13 high.
    Size TextExtent(std::string_view text) override { return measurer.Measure(current_font, text); }
    void DrawCellText(std::string_view text, const Rect& rect, std::uint32_t format, Colour colour) override {
        ops.push_back({DrawOp::kText, rect, colour, std::string(text), format});
    }
    void DrawImage(std::int32_t index, Point at) override {
        ops.push_back({DrawOp::kImage, {at.x, at.y, at.x, at.y}, 0, {}, 0, index});
    }
    std::vector<DrawOp> Of(DrawOp::Kind kind) const;

    std::vector<DrawOp> ops;
    LogicalFont current_font;
    FixedMeasurer measurer;
};

// Row and column stay -1 for cache hints, and `range` is set only for them.
struct SentNotification {
    std::int32_t code;
    std::int32_t row = -1, column = -1;
    CellRange range;  // cache hints
};

// A grid with a 400 x 300 client area and no window; notifications are recorded,
// and display-information requests answered by `fill` when set.
class RecordingGrid : public GridLayout {
public:
    RecordingGrid();
    std::intptr_t SendNotification(NotifyHeader& header) override;
    std::vector<std::int32_t> Codes() const;

    std::vector<SentNotification> sent;
    // Called with the item of each display-information request, before the request returns, so a
    // test can supply its contents.
    std::function<void(DisplayItem&)> fill;
};

}  // namespace zandor::grid::testing
