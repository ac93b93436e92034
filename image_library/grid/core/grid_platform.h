// What the portable grid needs from the platform, behind interfaces: system
// colours and the message font, fonts made from logical fonts, text
// measurement, and a canvas to draw cells on. The window side supplies GDI
// versions; tests supply fakes with fixed metrics and a recording canvas.
#pragma once

#include <memory>
#include <string_view>

#include "image_library/grid/core/grid_types.h"

namespace zandor::grid {

// A font the platform made from a logical font.
class FontObject {
public:
    virtual ~FontObject() = default;
    virtual const LogicalFont& Logical() const = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height of one line of text in the font.
    virtual Size Measure(const LogicalFont& font, std::string_view text) = 0;
    // Size of the text laid out by the platform's text drawing with `format`
    // (word break included) in a box `width` pixels wide.
    virtual Size MeasureBlock(const LogicalFont& font, std::string_view text, std::int32_t width,
                              std::uint32_t format) = 0;
};

// A device context as cell drawing sees it.
class GridCanvas {
public:
    virtual ~GridCanvas() = default;
    virtual bool IsPrinting() const { return false; }
    virtual void FillSolid(const Rect& rect, Colour colour) = 0;
    // A one-pixel frame just inside the rectangle.
    virtual void FrameRect(const Rect& rect, Colour colour) = 0;
    // A one-pixel line; the end point is not drawn.
    virtual void Line(Point from, Point to, Colour colour) = 0;
    virtual void Polyline(const Point* points, int count, Colour colour) = 0;
    // A sunken inner edge round the rectangle, in the system's 3D colours.
    virtual void SunkenInnerEdge(const Rect& rect) = 0;
    // `made` is the font object for `font` when the caller has one.
    virtual void SelectFont(const LogicalFont& font, const FontObject* made) = 0;
    // In the font last selected.
    virtual Size TextExtent(std::string_view text) = 0;
    virtual void DrawCellText(std::string_view text, const Rect& rect, std::uint32_t format, Colour colour) = 0;
    // An image of the grid's image list with its top left corner at `at`.
    virtual void DrawImage(std::int32_t index, Point at) = 0;
};

class GridPlatform {
public:
    virtual ~GridPlatform() = default;
    virtual Colour GetSystemColour(SystemColour which) const = 0;
    // The system's message font; false when the platform has none.
    virtual bool GetMessageFont(LogicalFont& font) const = 0;
    // Measures with the screen's device context; null when there is none.
    virtual TextMeasurer* ScreenMeasurer() = 0;
    virtual std::unique_ptr<FontObject> MakeFont(const LogicalFont& font) = 0;
    virtual void ShowArrowCursor() {}
};

// The platform in force. Without an installed one, a headless stand-in answers
// with classic system colours, no message font and no device context.
GridPlatform& CurrentPlatform();
// Installs `platform` (not owned; it must outlive the grids), or the headless one for null.
void InstallPlatform(GridPlatform* platform);

}  // namespace zandor::grid
