/*
 * Implements the ordinary stored cell. Format, colours, font and margin return the cell's own
 * value unless it still holds its "default" marker. In that case the grid's default cell for the
 * cell's fixed-row and fixed-column state answers, or a built-in value when the cell has no grid.
 * Measuring combines a TextMeasurer's text size with margins and the grid's image size. Editing
 * asks the grid to open an editor and keeps its handle until OnEndEdit clears it.
 */
#include "image_library/grid/core/grid_cell.h"

#include <algorithm>

#include "image_library/grid/core/grid_default_cell.h"
#include "image_library/grid/core/grid_model.h"

namespace zandor::grid {

// The base record has a null factory; CGridCell's record supplies CreateInstance<CGridCell> as its
// factory.
const RuntimeClass CGridCellBase::kRuntimeClass{"CGridCellBase", sizeof(CGridCellBase), &GridObject::kRuntimeClass,
                                                nullptr};
const RuntimeClass CGridCell::kRuntimeClass{"CGridCell", sizeof(CGridCell), &CGridCellBase::kRuntimeClass,
                                            &CreateInstance<CGridCell>};
namespace {
const ClassRegistration kRegisterBase(CGridCellBase::kRuntimeClass);
const ClassRegistration kRegisterCell(CGridCell::kRuntimeClass);
}  // namespace

bool CGridCellBase::OnSetCursor() {
    CurrentPlatform().ShowArrowCursor();
    return true;
}

CGridCell::~CGridCell() = default;

// A null font drops the cell's own font, so GetFont falls back to the default cell. An existing
// font is overwritten in place, so a pointer from an earlier GetFont still points at the cell's
// font.
void CGridCell::StoreFont(const LogicalFont* font) {
    if (!font) {
        font_.reset();
    } else if (font_) {
        *font_ = *font;
    } else {
        font_ = std::make_unique<LogicalFont>(*font);
    }
}

void CGridCell::SetFont(const LogicalFont* font) { StoreFont(font); }

const CGridDefaultCell* CGridCell::GetDefaultCell() const {
    // The fixed-row and fixed-column state bits pick which default cell of the grid applies; with
    // no grid every getter uses its built-in value.
    return grid_ ? grid_->GetDefaultCell(IsFixedRow(), IsFixedColumn()) : nullptr;
}

std::uint32_t CGridCell::GetFormat() const {
    if (format_ != format::kUseDefault) return format_;
    const CGridDefaultCell* fallback = GetDefaultCell();
    return fallback ? fallback->GetFormat() : format::kDefaultCellFormat;
}

Colour CGridCell::GetTextColour() const {
    if (text_colour_ != kDefaultColour) return text_colour_;
    const CGridDefaultCell* fallback = GetDefaultCell();
    return fallback ? fallback->GetTextColour() : kDefaultColour;
}

Colour CGridCell::GetBackColour() const {
    if (back_colour_ != kDefaultColour) return back_colour_;
    const CGridDefaultCell* fallback = GetDefaultCell();
    return fallback ? fallback->GetBackColour() : kDefaultColour;
}

const LogicalFont* CGridCell::GetFont() const {
    if (font_) return font_.get();
    const CGridDefaultCell* fallback = GetDefaultCell();
    return fallback ? fallback->GetFont() : nullptr;
}

const FontObject* CGridCell::GetFontObject() const {
    if (font_) return nullptr;  // the canvas makes one for the cell's own font
    const CGridDefaultCell* fallback = GetDefaultCell();
    return fallback ? fallback->GetFontObject() : nullptr;
}

std::int32_t CGridCell::GetMargin() const {
    // -1 marks an unset margin, so an explicit margin of 0 is kept and does not fall back.
    if (margin_ != -1) return margin_;
    const CGridDefaultCell* fallback = GetDefaultCell();
    return fallback ? fallback->GetMargin() : 0;
}

const std::vector<std::string>& CGridCell::GetOptions() const {
    // The function-local empty vector lets the returned reference stay valid when no options are
    // stored.
    static const std::vector<std::string> kNone;
    return options_ ? *options_ : kNone;
}

void CGridCell::SetOptions(std::vector<std::string> options) {
    // An empty list frees the storage, after which GetOptions returns the shared empty vector.
    if (options.empty()) {
        options_.reset();
    } else {
        options_ = std::make_unique<std::vector<std::string>>(std::move(options));
    }
}

void CGridCell::Assign(const CGridCellBase& other) {
    if (&other == this) return;
    SetGrid(other.GetGrid());
    SetText(other.GetText());
    SetImage(other.GetImage());
    SetData(other.GetData());
    SetState(other.GetState());
    // From another CGridCell the raw fields are copied, markers included, so a default value keeps
    // following the default cell. From any other kind of cell the resolved values are copied and
    // become this cell's own.
    if (const auto* cell = dynamic_cast<const CGridCell*>(&other)) {
        // The stored values, so that "default" stays default.
        SetFormat(cell->format_);
        SetTextColour(cell->text_colour_);
        SetBackColour(cell->back_colour_);
        SetFont(cell->IsDefaultFont() ? nullptr : cell->GetFont());
        SetMargin(cell->margin_);
        return;
    }
    SetFormat(other.GetFormat());
    SetTextColour(other.GetTextColour());
    SetBackColour(other.GetBackColour());
    SetFont(other.IsDefaultFont() ? nullptr : other.GetFont());
    SetMargin(other.GetMargin());
}

// The grid, the options and the editing flag and editor handle are left as they were.
void CGridCell::Reset() {
    text_.clear();
    image_ = -1;
    format_ = format::kUseDefault;
    margin_ = -1;
    text_colour_ = kDefaultColour;
    back_colour_ = kDefaultColour;
    data_ = 0;
    edit_kind_ = EditKind::kText;
    state_ = 0;
    font_.reset();
}

bool CGridCell::GetTextRect(Rect& rect) const {
    std::int32_t margin = GetMargin();
    rect = rect.Deflated(margin);
    // Example: rect left 0, margin 3, image width 16: left becomes 3 after deflating, then
    // 3+16+3+1 = 23.
    if (grid_ && grid_->HasImageList() && GetImage() >= 0) rect.left += grid_->GetImageSize().width + margin + 1;
    return !rect.IsEmpty();
}

Size CGridCell::GetTextExtent(std::string_view text, TextMeasurer& measurer) const {
    const LogicalFont* font = GetFont();
    LogicalFont none;
    if (!font) font = &none;
    std::uint32_t format = GetFormat();
    std::int32_t margin = GetMargin();
    Size size;
    if ((format & format::kWordBreak) && !(format & format::kSingleLine)) {
        // Wrapped text: as wide as its widest line, as high as the platform lays it out in that width.
        std::int32_t widest = 0;
        std::size_t start = 0;
        // The "<=" also measures the empty piece after a final '\n'. For "ab\n": "ab" is measured,
        // then "" at start 3, then start 4 ends the loop. An empty text is measured once.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            widest = std::max(widest, measurer.Measure(*font, text.substr(start, end - start)).width);
            start = end + 1;
        }
        size = measurer.MeasureBlock(*font, text, widest, format);
        size.width = widest;
    } else {
        size = measurer.Measure(*font, text);
    }
    size.width += 2 * margin;
    size.height += 2 * margin;
    // Escapement is in tenths of a degree, so these are vertical texts. Example: 50x20 plus margin
    // 2 gives 54x24, swapped to 24x54, then the height becomes 62.
    if (font->escapement == 900 || font->escapement == -900) {
        std::swap(size.width, size.height);
        size.height += 4 * margin;
    }
    return size;
}

Size CGridCell::GetCellExtent(TextMeasurer& measurer) const {
    Size text = GetTextExtent(GetText(), measurer);
    Size image;
    if (grid_ && grid_->HasImageList() && GetImage() >= 0) image = grid_->GetImageSize();
    std::int32_t margin = GetMargin();
    Size extent;
    // The gap between image and text is added only when the text is wider than its two margins.
    // Example: text 40, image 16, margin 3: 40+16+3+1 = 60, and 61 for a fixed cell.
    extent.width = text.width + image.width + (text.width > 2 * margin ? margin : 0) + 1;
    extent.height = std::max(text.height, image.height + 2 * margin) + 1;
    if (IsFixed()) {
        ++extent.width;
        ++extent.height;
    }
    return extent;
}

bool CGridCell::Edit(std::int32_t row, std::int32_t column, Rect rect, Point point, std::uint32_t control_id,
                     std::uint32_t first_key) {
    if (!grid_) return false;
    // While an editor is open, a further Edit passes the key to it instead of opening another.
    if (editing_) {
        grid_->ForwardKeyToEditor(editor_, first_key);
        return true;
    }
    if (edit_kind_ == EditKind::kNone || IsReadOnly()) return false;
    editor_ = grid_->OpenEditor(*this, row, column, rect, point, control_id, first_key);
    // Editing counts as started only if the grid returned an editor handle.
    editing_ = editor_ != nullptr;
    return editing_;
}

void CGridCell::EndEdit() {
    // The flag and handle stay set here; only OnEndEdit clears them.
    if (editing_ && grid_) grid_->CloseEditor(editor_);
}

void CGridCell::OnEndEdit() {
    editing_ = false;
    editor_ = nullptr;
}

bool CGridCell::PrintCell(GridCanvas& canvas, std::int32_t row, std::int32_t column, Rect rect) {
    return DrawCell(canvas, row, column, rect);
}

bool CGridCell::Draw(GridCanvas& canvas, std::int32_t row, std::int32_t column, Rect rect, bool) {
    return DrawCell(canvas, row, column, rect);
}

}  // namespace zandor::grid
