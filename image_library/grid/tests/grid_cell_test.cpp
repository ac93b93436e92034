// Cells: the default fallbacks and markers, reset and assignment, the default
// cell's size from its font, creation by class name, and text and cell extents.
#include <gtest/gtest.h>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/grid_default_cell.h"
#include "image_library/grid/core/grid_model.h"
#include "image_library/grid/tests/grid_test_platform.h"

namespace zandor::grid {
namespace {

using testing::FakePlatform;
using testing::FixedMeasurer;

// Each test gets a fresh FakePlatform and GridModel. platform_ is declared first, so it is
// constructed before grid_ and destroyed after it.
class CellTest : public ::testing::Test {
protected:
    FakePlatform platform_;
    GridModel grid_;
};

// Sets only the height and the face name. Every other LogicalFont field keeps its default, so
// tests that need escapement set it afterwards.
LogicalFont Font(const char* face, std::int32_t height = -12) {
    LogicalFont font;
    font.height = height;
    font.SetFaceName(face);
    return font;
}

// A cell with no attributes of its own shows those of the grid's default cell for its kind. For
// example, the margin of 9 set on the plain default cell reads back as 9 here, and the fixed-row
// default cell's colour appears once the state says fixed row.
TEST_F(CellTest, NeverSetAttributesComeFromTheMatchingDefaultCell) {
    grid_.GetDefaultCell(false, false)->SetTextColour(Rgb(1, 2, 3));
    grid_.GetDefaultCell(true, false)->SetTextColour(Rgb(4, 5, 6));
    grid_.GetDefaultCell(false, false)->SetMargin(9);
    CGridCell cell;
    // Every expectation below is compared against this grid's default cells or colours.
    cell.SetGrid(&grid_);
    EXPECT_EQ(cell.GetTextColour(), Rgb(1, 2, 3));
    EXPECT_EQ(cell.GetBackColour(), grid_.GetWindowColour());
    EXPECT_EQ(cell.GetFormat(), format::kDefaultCellFormat);
    EXPECT_EQ(cell.GetMargin(), 9);
    EXPECT_TRUE(cell.IsDefaultFont());
    EXPECT_EQ(cell.GetFont(), grid_.GetDefaultCell(false, false)->GetFont());
    // The pointers are equal, so the cell uses the default cell's very font object rather than one
    // of its own.
    EXPECT_EQ(cell.GetFontObject(), grid_.GetDefaultCell(false, false)->GetFontObject());

    cell.SetState(kFixedRowBits);  // a fixed-row cell asks the fixed-row default cell
    EXPECT_EQ(cell.GetTextColour(), Rgb(4, 5, 6));
    // With the fixed-row bits, the back colour moves from the grid's window colour to its face
    // colour.
    EXPECT_EQ(cell.GetBackColour(), grid_.GetFaceColour());
}

// Each attribute has a marker that makes it fall back again: kDefaultColour, format::kUseDefault,
// a margin of -1 and a null font. Setting the marker undoes an earlier own value.
TEST_F(CellTest, TheDefaultMarkerRestoresTheDefault) {
    CGridCell cell;
    cell.SetGrid(&grid_);
    cell.SetBackColour(Rgb(200, 0, 0));
    cell.SetTextColour(Rgb(0, 200, 0));
    cell.SetFormat(format::kRight);
    cell.SetMargin(1);
    LogicalFont own = Font("Own");
    cell.SetFont(&own);
    EXPECT_EQ(cell.GetBackColour(), Rgb(200, 0, 0));
    EXPECT_EQ(cell.GetFont()->face_name, std::string("Own"));

    cell.SetBackColour(kDefaultColour);
    cell.SetTextColour(kDefaultColour);
    cell.SetFormat(format::kUseDefault);
    cell.SetMargin(-1);
    cell.SetFont(nullptr);
    const CGridDefaultCell& defaults = *grid_.GetDefaultCell(false, false);
    EXPECT_EQ(cell.GetBackColour(), defaults.GetBackColour());
    EXPECT_EQ(cell.GetTextColour(), defaults.GetTextColour());
    EXPECT_EQ(cell.GetFormat(), defaults.GetFormat());
    EXPECT_EQ(cell.GetMargin(), defaults.GetMargin());
    EXPECT_EQ(cell.GetFont(), defaults.GetFont());
}

// Reset puts every own attribute back to its marker and empties the content: image -1, data 0,
// state 0, edit kind text. The grid pointer survives.
TEST_F(CellTest, ResetClearsEverythingButTheGrid) {
    CGridCell cell;
    cell.SetGrid(&grid_);
    cell.SetText("x");
    cell.SetImage(3);
    cell.SetData(77);
    cell.SetState(kStateSelected | kStateModified);
    cell.SetEditKind(EditKind::kInteger);
    cell.SetBackColour(Rgb(1, 1, 1));
    LogicalFont own = Font("Own");
    cell.SetFont(&own);
    cell.SetMargin(2);
    cell.SetFormat(format::kCentre);
    cell.Reset();
    EXPECT_EQ(cell.GetText(), "");
    EXPECT_EQ(cell.GetImage(), -1);
    EXPECT_EQ(cell.GetData(), 0u);
    EXPECT_EQ(cell.GetState(), 0u);
    EXPECT_EQ(cell.GetEditKind(), EditKind::kText);
    // The Own getters return the stored value without falling back, so they show the marker itself
    // and not the resolved colour.
    EXPECT_EQ(cell.OwnBackColour(), kDefaultColour);
    EXPECT_EQ(cell.OwnTextColour(), kDefaultColour);
    EXPECT_EQ(cell.OwnFormat(), format::kUseDefault);
    EXPECT_EQ(cell.OwnMargin(), -1);
    EXPECT_TRUE(cell.IsDefaultFont());
    EXPECT_EQ(cell.GetGrid(), &grid_);
}

// Assign copies the grid, the content, the state and the source's own attributes, markers
// included. The target's own back colour Rgb(1, 2, 3) and its "Target" font are replaced by the
// source's defaults.
TEST_F(CellTest, AssignmentCopiesWhatTheCellShowsAndKeepsDefaultsDefault) {
    CGridCell source;
    source.SetGrid(&grid_);
    source.SetText("text");
    source.SetImage(2);
    source.SetData(5);
    source.SetState(kStateSelected);
    source.SetTextColour(Rgb(9, 9, 9));
    source.SetMargin(4);
    CGridCell target;
    LogicalFont own = Font("Target");
    target.SetFont(&own);
    target.SetBackColour(Rgb(1, 2, 3));
    // target never had SetGrid; it takes the grid from the source.
    target.Assign(source);
    EXPECT_EQ(target.GetGrid(), &grid_);
    EXPECT_EQ(target.GetText(), "text");
    EXPECT_EQ(target.GetImage(), 2);
    EXPECT_EQ(target.GetData(), 5u);
    EXPECT_EQ(target.GetState(), static_cast<std::uint32_t>(kStateSelected));
    EXPECT_EQ(target.OwnTextColour(), Rgb(9, 9, 9));
    EXPECT_EQ(target.OwnBackColour(), kDefaultColour);
    EXPECT_EQ(target.OwnMargin(), 4);
    EXPECT_TRUE(target.IsDefaultFont()) << "the source uses its default font";

    // Once the source has a font of its own, Assign gives the target a font with the same face
    // name.
    LogicalFont other = Font("Other");
    source.SetFont(&other);
    target.Assign(source);
    ASSERT_FALSE(target.IsDefaultFont());
    EXPECT_EQ(target.GetFont()->face_name, std::string("Other"));
}

// With the fake metrics the width is the measured 84 and the height 26, twice the text height of
// 13. The margin is one character width. The format value is compared as it stands.
TEST(DefaultCell, SizeAndMarginFollowTheFont) {
    FakePlatform platform;
    CGridDefaultCell cell;  // " XXXXXXXXXXXX " measures 84 x 13 with the fake metrics
    EXPECT_EQ(cell.GetWidth(), 84);
    EXPECT_EQ(cell.GetHeight(), 26);
    EXPECT_EQ(cell.GetMargin(), testing::kCharWidth);
    EXPECT_EQ(cell.GetFormat(), 0x8824u);
    EXPECT_EQ(cell.GetFont()->face_name, std::string("Fake Sans"));
    ASSERT_NE(cell.GetFontObject(), nullptr);
    // The font object is built from the logical font, so its Logical() matches GetFont().
    EXPECT_EQ(cell.GetFontObject()->Logical(), *cell.GetFont());
}

// With no screen there is nothing to measure, and the cell uses fixed values: margin 3, size 40 by
// 16.
TEST(DefaultCell, WithoutADeviceContextTheSizeIsFixed) {
    FakePlatform platform(/*with_screen=*/false);
    CGridDefaultCell cell;
    EXPECT_EQ(cell.GetMargin(), 3);
    EXPECT_EQ(cell.GetWidth(), 40);
    EXPECT_EQ(cell.GetHeight(), 16);
}

// SetState and SetData leave a default cell unchanged. Its state stays exactly kStateReadOnly and
// its data 0. Its back colour reads as the marker itself instead of resolving like a plain cell's.
TEST(DefaultCell, AlwaysReadOnlyAndIgnoresDataAndState) {
    FakePlatform platform;
    CGridDefaultCell cell;
    cell.SetState(kStateSelected);
    cell.SetData(12);
    EXPECT_EQ(cell.GetState(), static_cast<std::uint32_t>(kStateReadOnly));
    EXPECT_TRUE(cell.IsReadOnly());
    EXPECT_EQ(cell.GetData(), 0u);
    EXPECT_EQ(cell.GetBackColour(), kDefaultColour);
}

// Concrete classes are created by their registered name. The abstract base is registered, since
// FindRuntimeClass finds it, but it cannot be created. An unknown name gives null. The ancestry
// check runs in one direction only: the root class is not derived from the cell base.
TEST(RuntimeClasses, CellsAreCreatedByNameAndKnowTheirAncestry) {
    FakePlatform platform;
    auto cell = CreateObjectByName("CGridCell");
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->IsKindOf(&CGridCellBase::kRuntimeClass));
    EXPECT_EQ(cell->GetRuntimeClass(), &CGridCell::kRuntimeClass);

    auto default_cell = CreateObjectByName("CGridDefaultCell");
    ASSERT_NE(default_cell, nullptr);
    EXPECT_TRUE(default_cell->IsKindOf(&CGridCell::kRuntimeClass));
    // A default cell created by name sizes itself like a constructed one, 84 wide under the fake
    // platform.
    EXPECT_EQ(static_cast<CGridDefaultCell*>(default_cell.get())->GetWidth(), 84);

    EXPECT_EQ(CreateObjectByName("CGridCellBase"), nullptr) << "abstract";
    EXPECT_NE(FindRuntimeClass("CGridCellBase"), nullptr);
    EXPECT_EQ(CreateObjectByName("CNoSuchCell"), nullptr);
    EXPECT_FALSE(GridObject::kRuntimeClass.IsDerivedFrom(&CGridCellBase::kRuntimeClass));
}

// FixedMeasurer gives 6 pixels per character and 13 per line. A margin of 2 adds 2 × 2 to each
// side, so "abcd" is 24 + 4 by 13 + 4.
TEST_F(CellTest, TextExtentAddsMarginsWrapsAndTurns) {
    FixedMeasurer measurer;
    CGridCell cell;
    cell.SetGrid(&grid_);
    cell.SetMargin(2);
    EXPECT_EQ(cell.GetTextExtent("abcd", measurer), (Size{4 * 6 + 4, 13 + 4}));

    // Word break without single line: as wide as the widest line, as high as the laid out block.
    cell.SetFormat(format::kWordBreak);
    // "abcdef" is the widest line, 6 × 6 = 36. The three lines stack to 3 × 13.
    EXPECT_EQ(cell.GetTextExtent("ab\nabcdef\nx", measurer), (Size{36 + 4, 3 * 13 + 4}));

    LogicalFont turned = Font("Turned");
    turned.escapement = 900;
    cell.SetFont(&turned);
    cell.SetFormat(format::kSingleLine);
    // An escapement of 900 turns the text, so width and height swap: the 13-pixel line height now
    // runs across, and the 24-pixel text length runs down.
    EXPECT_EQ(cell.GetTextExtent("abcd", measurer), (Size{13 + 4, 24 + 4 + 8}));
}

// The extent is the text plus two margins plus a trailing term of 1, which becomes 2 for a fixed
// cell. With margin 3, "abc" gives 18 + 6 + 3 + 1 = 28 by 13 + 6 + 1 = 20.
TEST_F(CellTest, CellExtentCountsTheImageAndTheFixedEdge) {
    FixedMeasurer measurer;
    CGridCell cell;
    cell.SetGrid(&grid_);
    cell.SetMargin(3);
    cell.SetText("abc");
    EXPECT_EQ(cell.GetCellExtent(measurer), (Size{18 + 6 + 3 + 1, 13 + 6 + 1}));
    grid_.SetImageListSize({16, 20});
    cell.SetImage(0);
    // A 16 × 20 image adds 16 to the width and sets the height, because 20 exceeds the text's 13.
    EXPECT_EQ(cell.GetCellExtent(measurer), (Size{24 + 16 + 3 + 1, 20 + 6 + 1}));
    cell.SetState(kFixedColumnBits);
    EXPECT_EQ(cell.GetCellExtent(measurer), (Size{24 + 16 + 3 + 2, 20 + 6 + 2}));
    cell.SetText("");  // text no wider than two margins: no margin beside the image
    EXPECT_EQ(cell.GetCellExtent(measurer).width, 6 + 16 + 2);
}

}  // namespace
}  // namespace zandor::grid
