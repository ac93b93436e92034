/*
 * GdiCanvas draws the grid's cells onto a device context the caller supplies, along with an
 * optional image list. Construction records the DC's current pen and font and sets a transparent
 * text background. The destructor selects the recorded pen and font back into the DC. In between,
 * each pen is made once per colour and each font once per logical font, and both are kept until
 * the canvas goes. Fills and frames are drawn as opaque empty text runs, so they need no brush.
 */
#include "image_library/grid/win/gdi_canvas.h"

namespace zandor::grid {

// The pen and font are captured before anything here selects its own, so the destructor can
// restore them.
GdiCanvas::GdiCanvas(HDC dc, HIMAGELIST images, bool printing)
    : dc_(dc),
      images_(images),
      printing_(printing),
      original_pen_(GetCurrentObject(dc, OBJ_PEN)),
      original_font_(GetCurrentObject(dc, OBJ_FONT)) {
    // A transparent mode lets DrawCellText draw over the background a FillSolid has already
    // painted.
    SetBkMode(dc_, TRANSPARENT);
}

// The destructor body runs before pens_ and fonts_ are destroyed, so the DC no longer holds any of
// them when they are deleted.
GdiCanvas::~GdiCanvas() {
    // Put back what the DC had before the pens and fonts owned here go.
    SelectObject(dc_, original_pen_);
    SelectObject(dc_, original_font_);
}

void GdiCanvas::FillSolid(const Rect& rect, Colour colour) {
    // An opaque empty text run fills a rectangle without making a brush.
    RECT area{rect.left, rect.top, rect.right, rect.bottom};
    // The previous background colour is put back afterwards, so later text drawn in opaque mode is
    // not affected.
    const COLORREF previous = SetBkColor(dc_, colour);
    ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    SetBkColor(dc_, previous);
}

// Each side is a one-pixel fill inside the rectangle. For {10,10,20,15} the fills are row y=10,
// row y=14, column x=10 and column x=19. An empty rectangle draws nothing.
void GdiCanvas::FrameRect(const Rect& rect, Colour colour) {
    if (rect.IsEmpty()) return;
    FillSolid({rect.left, rect.top, rect.right, rect.top + 1}, colour);
    FillSolid({rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    FillSolid({rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
    FillSolid({rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

// A repeat of the current colour returns at once. Otherwise pens_ is searched by colour, and a
// solid one-pixel pen is made only for a colour not seen before during this canvas's life.
void GdiCanvas::UsePen(Colour colour) {
    if (colour == current_pen_) return;
    HPEN pen = nullptr;
    for (auto& [made_for, handle] : pens_)
        if (made_for == colour) pen = handle.get();
    if (!pen) {
        pens_.emplace_back(colour, support::unique_hpen(CreatePen(PS_SOLID, 1, colour)));
        pen = pens_.back().second.get();
    }
    SelectObject(dc_, pen);
    current_pen_ = colour;
}

void GdiCanvas::Line(Point from, Point to, Colour colour) {
    UsePen(colour);
    MoveToEx(dc_, from.x, from.y, nullptr);
    LineTo(dc_, to.x, to.y);
}

// Fewer than two points cannot form a segment, so nothing is drawn. The points are copied into the
// platform's POINT layout first.
void GdiCanvas::Polyline(const Point* points, int count, Colour colour) {
    if (count < 2) return;
    UsePen(colour);
    std::vector<POINT> native(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) native[static_cast<std::size_t>(i)] = {points[i].x, points[i].y};
    ::Polyline(dc_, native.data(), count);
}

void GdiCanvas::SunkenInnerEdge(const Rect& rect) {
    RECT area{rect.left, rect.top, rect.right, rect.bottom};
    DrawEdge(dc_, &area, BDR_SUNKENINNER, BF_RECT);
}

// A handle is chosen in this order: the caller's already-made font (only if it is a GdiFont), then
// a cached font with an equal logical font, then a new font that is kept in fonts_. SelectObject
// is called only when the handle differs from the one already selected.
void GdiCanvas::SelectFont(const LogicalFont& font, const FontObject* made) {
    HFONT handle = nullptr;
    if (const auto* gdi = dynamic_cast<const GdiFont*>(made)) handle = gdi->Handle();
    if (!handle) {
        for (const auto& cached : fonts_)
            if (cached->Logical() == font) handle = cached->Handle();
    }
    if (!handle) {
        fonts_.push_back(std::make_unique<GdiFont>(font));
        handle = fonts_.back()->Handle();
    }
    if (handle && handle != current_font_) {
        SelectObject(dc_, handle);
        current_font_ = handle;
    }
}

// The text is measured in whichever font was last selected into the DC.
Size GdiCanvas::TextExtent(std::string_view text) {
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
    return {size.cx, size.cy};
}

void GdiCanvas::DrawCellText(std::string_view text, const Rect& rect, std::uint32_t format, Colour colour) {
    // Empty text returns before the text colour is changed.
    if (text.empty()) return;
    RECT area{rect.left, rect.top, rect.right, rect.bottom};
    SetTextColor(dc_, colour);
    ::DrawTextA(dc_, text.data(), static_cast<int>(text.size()), &area, format);
}

void GdiCanvas::DrawImage(std::int32_t index, Point at) {
    // Without an image list no image is drawn. Otherwise the index is passed straight to the list.
    if (images_) ImageList_Draw(images_, index, dc_, at.x, at.y, ILD_TRANSPARENT);
}

}  // namespace zandor::grid
