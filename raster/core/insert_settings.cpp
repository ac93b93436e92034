/*
 * Unit and placement helpers for inserting an image. They map an INSUNITS code to a conversion
 * factor and a string-table id, match unit keywords regardless of case, and build an object-snap
 * mode string from OSMODE bits. They also compute an image's base size and its corner points.
 * Every function is a lookup or calculation over its arguments and the tables here, so they can be
 * called in any order.
 */
#include "raster/core/insert_settings.h"

#include <cctype>
#include <cmath>

namespace raster {
namespace {

// Inches to the unit, indexed by INSUNITS; the unitless factor depends on the image.
constexpr double kUnits[] = {1.0,    1.0,     1.0 / 12, 1.0 / 63360, 25.4,    2.54,     0.0254,
                             0.0000254, 1000000, 1000,  1.0 / 36,    2.54e8,  2.54e7,   25400,
                             0.254,  0.00254, 0.000254, 2.54e-12,    1.697885129158332e-13,
                             2.684782118422523e-18, 8.231579399167167e-19};
// Derived from the table, so the range checks on INSUNITS follow the table's length.
constexpr int kUnitCount = sizeof kUnits / sizeof kUnits[0];

bool SameWord(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, so the prefix "Met" does not match "Meter".
    return i == a.size() && !b[i];
}

}  // namespace

std::optional<double> InchesToUnit(int insunits) {
    if (insunits < 0 || insunits >= kUnitCount) return std::nullopt;
    return kUnits[insunits];
}

int UnitNameId(int insunits) {
    if (insunits < 0 || insunits >= kUnitCount) return 0;
    // Unitless maps to 81 and every other code to 60 plus the code, so 4 gives 64; codes outside
    // the table give 0.
    return insunits == 0 ? 81 : 60 + insunits;
}

const char* UnitName(int insunits) {
    // Names come from the library's string table, which it does not ship:
    // every unit shows as "Units".
    (void)insunits;
    return "Units";
}

std::optional<short> UnitOfKeyword(const std::string& keyword) {
    static constexpr struct {
        const char* word;
        short insunits;
    } kKeywords[] = {{"MM", 4},   {"Centimeter", 5}, {"Meter", 6}, {"Kilometer", 7}, {"Inch", 1},
                     {"Foot", 2}, {"Yard", 10},      {"MILe", 3},  {"Unitless", 0}};
    // The first keyword that matches regardless of case wins; an unknown word gives nothing.
    for (const auto& k : kKeywords)
        if (SameWord(keyword, k.word)) return k.insunits;
    return std::nullopt;
}

std::string ObjectSnapModes(int osmode) {
    static constexpr struct {
        int bit;
        const char* mode;
    } kModes[] = {{0x1, "_END "},   {0x2, "_MID "},   {0x4, "_CEN "},   {0x8, "_NOD "},  {0x10, "_QUA "},
                  {0x20, "_INT "},  {0x40, "_INS "},  {0x80, "_PER "},  {0x100, "_TAN "}, {0x200, "_NEA "},
                  {0x400, "_QUI "}, {0x1000, "_POI "}, {0x800, "_PLA "}};
    std::string modes;
    // Appends a mode for each set bit in table order, keeping a trailing space, so 0x5 gives "_END
    // _CEN "; unlisted bits are ignored.
    for (const auto& m : kModes)
        if (osmode & m.bit) modes += m.mode;
    return modes;
}

std::optional<BaseSize> BaseSizeFor(std::uint32_t pixel_width, std::uint32_t pixel_height, double horizontal_dpi,
                                    double vertical_dpi, int insunits) {
    // A resolution near zero in single precision gives nothing instead of being divided by.
    if (std::fabs(static_cast<float>(horizontal_dpi)) < 0.00001f || std::fabs(static_cast<float>(vertical_dpi)) < 0.00001f)
        return std::nullopt;
    BaseSize size{pixel_width / horizontal_dpi, pixel_height / vertical_dpi};
    // Unitless rescales the width to 1 and keeps the aspect, so 200x100 gives 1 by 0.5; known
    // units multiply the inches by the table factor, and other codes leave inches.
    if (insunits == 0 && size.width != 0) {
        const double factor = 1 / size.width;
        size.width *= factor, size.height *= factor;
    } else if (auto factor = InchesToUnit(insunits)) {
        size.width *= *factor, size.height *= *factor;
    }
    return size;
}

std::array<double, 2> DefaultPixelSize(std::int32_t format_code, std::uint32_t pixel_width,
                                       std::uint32_t pixel_height) {
    constexpr std::int32_t kBmp = 1;
    constexpr double kPixelFactor = 0.0026458333333333334;
    // BMP takes one over each pixel count, with a zero count giving 0; other formats multiply the
    // pixel counts by a fixed factor.
    if (format_code == kBmp)
        return {pixel_width ? 1.0 / pixel_width : 0.0, pixel_height ? 1.0 / pixel_height : 0.0};
    return {pixel_width * kPixelFactor, pixel_height * kPixelFactor};
}

Point3 Polar(const Point3& base, double angle, double distance) {
    return {base[0] + distance * std::cos(angle), base[1] + distance * std::sin(angle), base[2]};
}

ImageCorners CornersOf(const Point3& base, double angle, double length, double aspect) {
    ImageCorners c;
    c.u_end = Polar(base, angle, length);
    // The far corner adds the same perpendicular offset to the u end that the v end adds to the
    // base, so the four points form a rectangle.
    c.corner = Polar(c.u_end, angle + kRightAngle, length * aspect);
    c.v_end = Polar(base, angle + kRightAngle, length * aspect);
    return c;
}

}  // namespace raster
