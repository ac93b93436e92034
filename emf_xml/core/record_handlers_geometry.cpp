// Records that draw lines, curves and blocks of pixels.
#include <cmath>
#include <cstdint>

#include "emf_xml/core/emf_format.h"
#include "emf_xml/core/emf_xml_writer.h"
#include "emf_xml/core/xml_fragments.h"

namespace tessik {
namespace {

using support::ByteReader;

// Adds in unsigned arithmetic so overflow wraps instead of being undefined; INT32_MAX + 1 gives
// INT32_MIN.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Truncation toward zero as the 32-bit platform's conversion does it: a value
// outside the int32 range gives INT32_MIN (there is no such value in C++).
std::int32_t TruncateToInt32(double value) {
    // NaN fails both comparisons too, and so also gives INT32_MIN.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// A point list record: the count and `count` points of `point_size` bytes.
std::span<const std::uint8_t> ReadPointList(ByteReader& reader, std::size_t point_size) {
    // Callers must check reader.ok(): a count larger than the record makes the read fail.
    reader.seek(emf::poly::kCount);
    const std::uint32_t count = reader.u32();
    return reader.array(count, point_size);
}

struct Point {
    std::int32_t x = 0, y = 0;
};

// Lines of a poly-draw record. Before the first move-to the current point and
// the figure start are the origin, and the figure counts as closed.
void AppendPolyDrawLines(std::string& out, std::span<const std::uint8_t> points, std::size_t point_size,
                         std::span<const std::uint8_t> types) {
    // A move-to needs both of its bits, so a plain line-to (0x02) is not taken for one. A Bezier
    // point (0x04) sets neither test, and the close flag acts only on a line-to.
    constexpr std::uint8_t kCloseFigure = 0x01, kLineTo = 0x02, kMoveTo = 0x06;
    Point current, figure_start;
    bool figure_open = false;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::uint8_t* p = points.data() + i * point_size;
        // 8-byte points are pairs of 32-bit coordinates, 4-byte points pairs of 16-bit ones.
        Point point = point_size == 8 ? Point{ByteReader::load_le<std::int32_t>(p), ByteReader::load_le<std::int32_t>(p + 4)}
                                      : Point{ByteReader::load_le<std::int16_t>(p), ByteReader::load_le<std::int16_t>(p + 2)};
        const std::uint8_t type = types[i];
        if ((type & kMoveTo) == kMoveTo) {
            current = figure_start = point;
            figure_open = true;
        } else if (type & kLineTo) {
            out += "<line>\n";
            AppendPoint(out, current.x, current.y);
            AppendPoint(out, point.x, point.y);
            out += "</line>\n";
            current = point;
            // The closing line runs from the figure's start to this point. Clearing figure_open
            // stops a second close flag from drawing it again before the next move-to.
            if ((type & kCloseFigure) && figure_open) {
                out += "<line>\n";
                AppendPoint(out, figure_start.x, figure_start.y);
                AppendPoint(out, point.x, point.y);
                out += "</line>\n";
                figure_open = false;
            }
        }
        // Bezier points draw nothing here and leave the current point where it was.
    }
}

// Angles are written with six decimals. The element is left open: callers add the centre point and
// then close it.
void AppendArcElement(std::string& out, std::int32_t radius, double start_angle, double end_angle) {
    out += "<arc radius=\"";
    AppendInt(out, radius);
    out += "\" startangle=\"";
    AppendFixed6(out, start_angle);
    out += "\" endangle=\"";
    AppendFixed6(out, end_angle);
    out += "\">\n";
}

}  // namespace

std::int32_t EmfXmlWriter::OnPolyline() {
    ByteReader reader = RecordReader();
    auto points = ReadPointList(reader, 8);
    block_.clear();
    // All the points form one pline element.
    AppendPline32(block_, points);
    block_ += "<!-- Polyline -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnPolygon() {
    ByteReader reader = RecordReader();
    auto points = ReadPointList(reader, 8);
    // The first point is repeated after the rest to close the polygon; an empty list repeats
    // nothing.
    block_.assign("<pline>\n");
    AppendPoints32(block_, points);
    AppendPoints32(block_, points.first(std::min<std::size_t>(points.size(), 8)));
    block_ += "</pline>\n<!-- Polygon -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnPolylineTo() {
    ByteReader reader = RecordReader();
    auto points = ReadPointList(reader, 8);
    block_.assign("<lineto>\n");
    // The lineto element takes only the first point; the whole list follows as a pline.
    AppendPoints32(block_, points.first(std::min<std::size_t>(points.size(), 8)));
    block_ += "</lineto>\n";
    AppendPline32(block_, points);
    block_ += "<!-- PolylineTo -->\n";
    // The lineto element needs a first point.
    return EmitOrLog(reader.ok() && !points.empty());
}

std::int32_t EmfXmlWriter::OnPolyPolyline() {
    ByteReader reader = RecordReader();
    // Every polyline's points go into one pline, so the polylines are joined end to end; the
    // per-polyline counts are read past and not used.
    reader.seek(emf::poly_poly::kPolygonCount);
    const std::uint32_t polygons = reader.u32();
    const std::uint32_t total = reader.u32();
    // Reads past the counts array to reach the points that follow it.
    reader.array(polygons, 4);
    auto points = reader.array(total, 8);
    block_.clear();
    AppendPline32(block_, points);
    block_ += "<!-- PolyPolygon -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnPolyline16() {
    ByteReader reader = RecordReader();
    auto points = ReadPointList(reader, 4);
    block_.clear();
    AppendPline16(block_, points);
    block_ += "<!-- Polyline16 -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnPolygon16() {
    ByteReader reader = RecordReader();
    auto points = ReadPointList(reader, 4);
    block_.assign("<pline>\n");
    AppendPoints16(block_, points);
    AppendPoints16(block_, points.first(std::min<std::size_t>(points.size(), 4)));
    block_ += "</pline>\n<!-- Polygon16 -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnPolylineTo16() {
    ByteReader reader = RecordReader();
    auto points = ReadPointList(reader, 4);
    block_.assign("<lineto>\n");
    AppendPoints16(block_, points.first(std::min<std::size_t>(points.size(), 4)));
    block_ += "</lineto>\n";
    AppendPline16(block_, points);
    block_ += "<!-- PolylineTo16 -->\n";
    return EmitOrLog(reader.ok() && !points.empty());
}

std::int32_t EmfXmlWriter::OnPolyPolyline16() {
    ByteReader reader = RecordReader();
    reader.seek(emf::poly_poly::kPolygonCount);
    const std::uint32_t polygons = reader.u32();
    const std::uint32_t total = reader.u32();
    auto counts = reader.array(polygons, 4);
    auto points = reader.array(total, 4);
    // Counts and points must both be in the record before any polyline is cut from them.
    if (!reader.ok()) return EmitOrLog(false);
    block_.clear();
    std::uint64_t used = 0;
    for (std::size_t i = 0; i < polygons; ++i) {
        const std::uint32_t count = ByteReader::load_le<std::uint32_t>(counts.data() + 4 * i);
        // The polygons may not take more points than the record holds.
        if (count > total - used) return EmitOrLog(false);
        // Each polyline is its own pline, starting where the one before it ended.
        AppendPline16(block_, points.subspan(static_cast<std::size_t>(used) * 4, std::size_t{count} * 4));
        used += count;
    }
    block_ += "<!-- PolyPolygon16 -->\n";
    return EmitOrLog(true);
}

std::int32_t EmfXmlWriter::OnPolyDraw() {
    ByteReader reader = RecordReader();
    auto points = ReadPointList(reader, 8);
    // The type bytes follow the points, one per point; points.size() / 8 is the point count.
    auto types = reader.array(points.size() / 8, 1);
    block_.clear();
    // Lines are drawn only when both arrays were fully in the record; otherwise only the comment
    // is written.
    if (reader.ok()) AppendPolyDrawLines(block_, points, 8, types);
    block_ += "<!-- PolyDraw -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnPolyDraw16() {
    ByteReader reader = RecordReader();
    auto points = ReadPointList(reader, 4);
    // Points here take 4 bytes each, so the same division gives the point count.
    auto types = reader.array(points.size() / 4, 1);
    block_.clear();
    if (reader.ok()) AppendPolyDrawLines(block_, points, 4, types);
    block_ += "<!-- PolyDraw16 -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnMoveTo() {
    ByteReader reader = RecordReader();
    // The point is the record's first field.
    reader.seek(emf::kFirstField);
    const std::int32_t x = reader.i32(), y = reader.i32();
    block_.assign("<moveto>\n");
    AppendPoint(block_, x, y);
    block_ += "</moveto>\n<!-- MOVETOEX -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnLineTo() {
    ByteReader reader = RecordReader();
    reader.seek(emf::kFirstField);
    const std::int32_t x = reader.i32(), y = reader.i32();
    block_.assign("<lineto>\n");
    AppendPoint(block_, x, y);
    block_ += "</lineto>\n<!-- LINETO -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnAngleArc() {
    ByteReader reader = RecordReader();
    // The centre comes before the radius and the two angles.
    reader.seek(emf::angle_arc::kCenter);
    const std::int32_t x = reader.i32(), y = reader.i32();
    const std::int32_t radius = reader.i32();
    const float start = reader.f32(), sweep = reader.f32();
    // The end angle is start plus sweep, added in single precision; the angles are written as the
    // record gives them.
    const float end = start + sweep;
    block_.clear();
    AppendArcElement(block_, radius, start, end);
    AppendPoint(block_, x, y);
    block_ += "</arc>\n<!-- ANGLEARC -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnArc() {
    ByteReader reader = RecordReader();
    reader.seek(emf::arc::kBox);
    const std::int32_t left = reader.i32(), top = reader.i32(), right = reader.i32(), bottom = reader.i32();
    const std::int32_t start_x = reader.i32(), start_y = reader.i32();
    const std::int32_t end_x = reader.i32(), end_y = reader.i32();
    // Centre, differences and squares in single precision; root and angles in double.
    const float cx = (static_cast<float>(left) + static_cast<float>(right)) * 0.5f;
    const float cy = (static_cast<float>(top) + static_cast<float>(bottom)) * 0.5f;
    // The radius and start angle are measured from the centre to the start point. For box
    // 0,0,10,10 with start (10,5), the centre is (5,5), the radius 5 and the start angle 0; end
    // (5,0) gives an end angle of -1.570796.
    const float dx = static_cast<float>(start_x) - cx, dy = static_cast<float>(start_y) - cy;
    const float squares = dx * dx + dy * dy;
    const float end_dx = static_cast<float>(end_x) - cx, end_dy = static_cast<float>(end_y) - cy;
    block_.clear();
    // The root is truncated toward zero; an out-of-range or NaN root gives INT32_MIN.
    AppendArcElement(block_, TruncateToInt32(std::sqrt(static_cast<double>(squares))),
                     std::atan2(static_cast<double>(dy), static_cast<double>(dx)),
                     std::atan2(static_cast<double>(end_dy), static_cast<double>(end_dx)));
    // The centre can fall on a half unit, so it is written as a floating point.
    AppendFloatPoint(block_, cx, cy);
    block_ += "</arc>\n<!-- ARC -->\n";
    return EmitOrLog(reader.ok());
}

std::int32_t EmfXmlWriter::OnBitBlt() {
    ByteReader reader = RecordReader();
    reader.seek(emf::bit_blt::kDestination);
    const std::int32_t x = reader.i32(), y = reader.i32(), cx = reader.i32(), cy = reader.i32();
    reader.seek(emf::bit_blt::kBackgroundColor);
    // Only the destination rectangle and the background colour are used from the record.
    const Color color = ColorOf(reader.u32());
    // The far corner wraps rather than overflowing when x + cx leaves the int32 range.
    const std::int32_t right = WrappingAdd(x, cx), bottom = WrappingAdd(y, cy);
    block_.assign("<bitblt");
    AppendColorAttributes(block_, color);
    block_ += " >\n";
    // Five points trace the rectangle and return to the first corner to close it.
    AppendPoint(block_, x, y);
    AppendPoint(block_, right, y);
    AppendPoint(block_, right, bottom);
    AppendPoint(block_, x, bottom);
    AppendPoint(block_, x, y);
    block_ += "</bitblt>\n<!-- BitBlt -->\n";
    return EmitOrLog(reader.ok());
}

}  // namespace tessik
