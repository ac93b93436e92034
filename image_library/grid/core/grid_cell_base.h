// The cell interface: the state flags and the full set of cell operations.
//
// Only the state accessors are implemented here; CGridCell fills in the rest.
// Editing, validation, printing and the mouse hooks are declared so that a
// grid can drive them; what an edit opens is decided by the window side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image_library/grid/core/grid_platform.h"
#include "image_library/grid/core/grid_types.h"
#include "image_library/grid/core/runtime_class.h"

namespace zandor::grid {

class GridModel;
class CGridDefaultCell;

// The in-place editor window of a cell, as the core sees it (owned by the window side).
using EditorHandle = void*;

class CGridCellBase : public GridObject {
public:
    static const RuntimeClass kRuntimeClass;
    const RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    CGridCellBase() = default;
    CGridCellBase(const CGridCellBase&) = delete;
    CGridCellBase& operator=(const CGridCellBase&) = delete;
    ~CGridCellBase() override = default;

    // Setters.
    virtual void SetText(std::string_view text) = 0;
    virtual void SetImage(std::int32_t image) = 0;
    virtual void SetData(std::uint32_t data) = 0;
    virtual void SetState(std::uint32_t state) { state_ = state; }
    virtual void SetFormat(std::uint32_t format) = 0;
    virtual void SetTextColour(Colour colour) = 0;
    virtual void SetBackColour(Colour colour) = 0;
    // A copy of `font`, or none (null): use the default cell's font.
    virtual void SetFont(const LogicalFont* font) = 0;
    virtual void SetMargin(std::int32_t margin) = 0;
    virtual void SetGrid(GridModel* grid) = 0;
    virtual void SetCoordinates(std::int32_t row, std::int32_t column) = 0;

    // Getters; format, colours, font and margin fall back to the default cell.
    virtual std::string_view GetText() const = 0;
    virtual std::string_view GetTipText() const { return GetText(); }
    virtual std::int32_t GetImage() const = 0;
    virtual std::uint32_t GetData() const = 0;
    virtual std::uint32_t GetState() const { return state_; }
    virtual std::uint32_t GetFormat() const = 0;
    virtual Colour GetTextColour() const = 0;
    virtual Colour GetBackColour() const = 0;
    virtual const LogicalFont* GetFont() const = 0;
    virtual const FontObject* GetFontObject() const = 0;
    virtual GridModel* GetGrid() const = 0;
    virtual EditorHandle GetEditor() const = 0;
    virtual std::int32_t GetMargin() const = 0;
    virtual const CGridDefaultCell* GetDefaultCell() const = 0;
    virtual bool IsDefaultFont() const = 0;
    virtual bool IsEditing() const = 0;

    virtual bool IsFocused() const { return (GetState() & kStateFocused) != 0; }
    virtual bool IsFixed() const { return (GetState() & kStateFixed) != 0; }
    virtual bool IsFixedColumn() const { return (GetState() & kStateFixedColumn) != 0; }
    virtual bool IsFixedRow() const { return (GetState() & kStateFixedRow) != 0; }
    virtual bool IsSelected() const { return (GetState() & kStateSelected) != 0; }
    virtual bool IsReadOnly() const { return (GetState() & kStateReadOnly) != 0; }
    virtual bool IsModified() const { return (GetState() & kStateModified) != 0; }
    virtual bool IsDropHighlighted() const { return (GetState() & kStateDropHighlighted) != 0; }

    // Copies what a cell shows from `other` (see CGridCell).
    virtual void Assign(const CGridCellBase& other) = 0;
    virtual void Reset() = 0;

    // Drawing and measuring.
    virtual bool Draw(GridCanvas& canvas, std::int32_t row, std::int32_t column, Rect rect, bool erase_background) = 0;
    virtual bool GetTextRect(Rect& rect) const = 0;
    virtual bool GetTipTextRect(Rect& rect) const { return GetTextRect(rect); }
    virtual Size GetTextExtent(std::string_view text, TextMeasurer& measurer) const = 0;
    virtual Size GetCellExtent(TextMeasurer& measurer) const = 0;

    // Editing: opens the in-place editor for the cell's edit kind. `first_key`
    // is the key that started the edit (1 for the mouse and F2).
    virtual bool Edit(std::int32_t row, std::int32_t column, Rect rect, Point point, std::uint32_t control_id,
                      std::uint32_t first_key) = 0;
    virtual bool ValidateEdit(std::string_view text) { (void)text; return true; }
    virtual void EndEdit() = 0;
    virtual bool PrintCell(GridCanvas& canvas, std::int32_t row, std::int32_t column, Rect rect) = 0;
    // Clears the editing flag and the editor reference.
    virtual void OnEndEdit() = 0;

    // Hooks for the mouse; the click ones are called on button release and press.
    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseLeave() {}
    virtual void OnClick(Point point) { (void)point; }
    virtual void OnClickDown(Point point) { (void)point; }
    virtual void OnRightClick(Point point) { (void)point; }
    virtual void OnDoubleClick(Point point) { (void)point; }
    // Shows the arrow cursor; true: handled. The window side supplies the cursor.
    virtual bool OnSetCursor();

protected:
    std::uint32_t state_ = 0;
};

}  // namespace zandor::grid
