// The ordinary stored cell. Format, colours, font and margin hold a "default"
// marker until set, and then the grid's matching default cell answers for them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_cell_base.h"

namespace zandor::grid {

class CGridCell : public CGridCellBase {
public:
    static const RuntimeClass kRuntimeClass;
    const RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    CGridCell() = default;
    ~CGridCell() override;

    void SetText(std::string_view text) override { text_.assign(text); }
    void SetImage(std::int32_t image) override { image_ = image; }
    void SetData(std::uint32_t data) override { data_ = data; }
    void SetFormat(std::uint32_t format) override { format_ = format; }
    void SetTextColour(Colour colour) override { text_colour_ = colour; }
    void SetBackColour(Colour colour) override { back_colour_ = colour; }
    void SetFont(const LogicalFont* font) override;
    void SetMargin(std::int32_t margin) override { margin_ = margin; }
    void SetGrid(GridModel* grid) override { grid_ = grid; }
    void SetCoordinates(std::int32_t, std::int32_t) override {}

    std::string_view GetText() const override { return text_; }
    std::int32_t GetImage() const override { return image_; }
    std::uint32_t GetData() const override { return data_; }
    std::uint32_t GetFormat() const override;
    Colour GetTextColour() const override;
    Colour GetBackColour() const override;
    const LogicalFont* GetFont() const override;
    const FontObject* GetFontObject() const override;
    GridModel* GetGrid() const override { return grid_; }
    EditorHandle GetEditor() const override { return editor_; }
    std::int32_t GetMargin() const override;
    const CGridDefaultCell* GetDefaultCell() const override;
    bool IsDefaultFont() const override { return font_ == nullptr; }
    bool IsEditing() const override { return editing_; }

    void Assign(const CGridCellBase& other) override;
    void Reset() override;

    bool Draw(GridCanvas& canvas, std::int32_t row, std::int32_t column, Rect rect, bool erase_background) override;
    bool GetTextRect(Rect& rect) const override;
    Size GetTextExtent(std::string_view text, TextMeasurer& measurer) const override;
    Size GetCellExtent(TextMeasurer& measurer) const override;

    bool Edit(std::int32_t row, std::int32_t column, Rect rect, Point point, std::uint32_t control_id,
              std::uint32_t first_key) override;
    void EndEdit() override;
    bool PrintCell(GridCanvas& canvas, std::int32_t row, std::int32_t column, Rect rect) override;
    void OnEndEdit() override;

    // The choices of the drop-down list editor, and which editor the cell opens.
    const std::vector<std::string>& GetOptions() const;
    void SetOptions(std::vector<std::string> options);
    EditKind GetEditKind() const { return edit_kind_; }
    void SetEditKind(EditKind kind) { edit_kind_ = kind; }

    // The stored values, markers included (no fallback to the default cell).
    std::uint32_t OwnFormat() const { return format_; }
    Colour OwnTextColour() const { return text_colour_; }
    Colour OwnBackColour() const { return back_colour_; }
    std::int32_t OwnMargin() const { return margin_; }

private:
    bool DrawCell(GridCanvas& canvas, std::int32_t row, std::int32_t column, Rect rect);

    // Options are rare: kept out of line so that a plain cell stays small.
    std::unique_ptr<std::vector<std::string>> options_;
    EditKind edit_kind_ = EditKind::kText;
    std::string text_;
    std::uint32_t data_ = 0;
    std::int32_t image_ = -1;
    std::uint32_t format_ = format::kUseDefault;
    Colour text_colour_ = kDefaultColour;
    Colour back_colour_ = kDefaultColour;
    std::unique_ptr<LogicalFont> font_;
    std::int32_t margin_ = -1;
    bool editing_ = false;
    GridModel* grid_ = nullptr;
    EditorHandle editor_ = nullptr;

protected:
    // For the default cell, which owns a created font object beside its logical font.
    const LogicalFont* OwnFont() const { return font_.get(); }
    void StoreFont(const LogicalFont* font);
};

}  // namespace zandor::grid
