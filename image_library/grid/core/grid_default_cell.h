// The per-grid template of a cell: supplies every attribute a cell leaves at
// "default", and the default size of new rows and columns.
#pragma once

#include <memory>

#include "image_library/grid/core/grid_cell.h"

namespace zandor::grid {

class CGridDefaultCell : public CGridCell {
public:
    static const RuntimeClass kRuntimeClass;
    const RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    // Takes the system's message font (see SetFont).
    CGridDefaultCell();

    void SetData(std::uint32_t) override {}
    void SetState(std::uint32_t) override {}
    std::uint32_t GetState() const override { return CGridCellBase::GetState() | kStateReadOnly; }
    // Makes the font object and recomputes the margin and default size from the
    // font: the margin is the width of one space, the width that of
    // " XXXXXXXXXXXX " and the height twice that text's height. Without a screen
    // device context: margin 3, width 40, height 16.
    void SetFont(const LogicalFont* font) override;
    const LogicalFont* GetFont() const override { return OwnFont(); }
    const FontObject* GetFontObject() const override { return font_object_.get(); }
    // A default cell answers for itself.
    const CGridDefaultCell* GetDefaultCell() const override { return nullptr; }

    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    void SetWidth(std::int32_t width) { width_ = width; }
    void SetHeight(std::int32_t height) { height_ = height; }
    Size GetExtent() const { return {width_, height_}; }
    std::uint32_t GetSpare() const { return spare_; }
    void SetSpare(std::uint32_t value) { spare_ = value; }

private:
    std::int32_t width_ = 30;
    std::int32_t height_ = 15;
    std::unique_ptr<FontObject> font_object_;
    std::uint32_t spare_ = 0;
};

}  // namespace zandor::grid
