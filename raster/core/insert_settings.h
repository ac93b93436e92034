// What the image insertion command computes without the host: units of the
// INSUNITS variable, the object snap modes of OSMODE, the image's base size
// and default pixel size, and the corners of the outline it drags.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace raster {

// Inches to the unit of an INSUNITS value 1..20 (0, unitless, depends on
// the image); nothing outside 0..20.
std::optional<double> InchesToUnit(int insunits);
// String resource ID of the unit's name (81 for unitless); 0 outside 0..20.
int UnitNameId(int insunits);
// The unit's name as shown when the library has no string table.
const char* UnitName(int insunits);
// INSUNITS of a unit keyword, compared without regard to case; nothing for
// other words.
std::optional<short> UnitOfKeyword(const std::string& keyword);

// "_END _MID ..." for the bits of OSMODE, in the host's order.
std::string ObjectSnapModes(int osmode);

// Base size of the image in the current unit: pixels / resolution, in
// inches, times the unit's factor; unitless makes the width 1. Nothing when
// a resolution is unusable (below 0.00001 in magnitude as single floats).
struct BaseSize {
    double width = 0, height = 0;
};
std::optional<BaseSize> BaseSizeFor(std::uint32_t pixel_width, std::uint32_t pixel_height, double horizontal_dpi,
                                    double vertical_dpi, int insunits);

// The definition's default pixel size (group 11): for BMP files one over
// the pixel counts, for other formats the pixel counts times
// 0.0026458333333333334, as definitions have always recorded them.
std::array<double, 2> DefaultPixelSize(std::int32_t format_code, std::uint32_t pixel_width,
                                       std::uint32_t pixel_height);

// The right angle the command has always used: 1.5708, not pi / 2 (images
// inserted before depend on the exact vectors).
constexpr double kRightAngle = 1.5708;

using Point3 = std::array<double, 3>;
Point3 Polar(const Point3& base, double angle, double distance);

// Corners of an image of length `length` along `angle` with height
// length x aspect: U end, far corner, V end.
struct ImageCorners {
    Point3 u_end, corner, v_end;
};
ImageCorners CornersOf(const Point3& base, double angle, double length, double aspect);

}  // namespace raster
