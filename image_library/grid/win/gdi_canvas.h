// GridCanvas over a GDI device context. Pens and fonts made for a paint are
// kept for its length, so a screenful of cells makes a handful of GDI objects.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <utility>
#include <vector>

#include "image_library/grid/core/grid_platform.h"
#include "image_library/grid/win/gdi_platform.h"
#include "support/win/unique_handle.h"

namespace zandor::grid {

class GdiCanvas final : public GridCanvas {
public:
    GdiCanvas(HDC dc, HIMAGELIST images, bool printing = false);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    bool IsPrinting() const override { return printing_; }
    void FillSolid(const Rect& rect, Colour colour) override;
    void FrameRect(const Rect& rect, Colour colour) override;
    void Line(Point from, Point to, Colour colour) override;
    void Polyline(const Point* points, int count, Colour colour) override;
    void SunkenInnerEdge(const Rect& rect) override;
    void SelectFont(const LogicalFont& font, const FontObject* made) override;
    Size TextExtent(std::string_view text) override;
    void DrawCellText(std::string_view text, const Rect& rect, std::uint32_t format, Colour colour) override;
    void DrawImage(std::int32_t index, Point at) override;

private:
    void UsePen(Colour colour);

    HDC dc_;
    HIMAGELIST images_;
    bool printing_;
    HGDIOBJ original_pen_;
    HGDIOBJ original_font_;
    std::vector<std::pair<Colour, support::unique_hpen>> pens_;
    std::vector<std::unique_ptr<GdiFont>> fonts_;
    HFONT current_font_ = nullptr;
    Colour current_pen_ = 0xFFFFFFFFu;
};

}  // namespace zandor::grid
