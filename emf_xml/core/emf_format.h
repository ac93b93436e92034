// Enhanced-metafile record types and the byte offsets of the fields the
// converter reads, laid out as the published EMF format stores them (every
// record starts with a 32-bit type and a 32-bit size; all values little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessik::emf {

// Record types.
enum RecordType : std::int32_t {
    kHeader = 1,
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kEof = 14,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kMoveToEx = 27,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kAngleArc = 41,
    kArc = 45,
    kChord = 46,
    kPie = 47,
    kLineTo = 54,
    kArcTo = 55,
    kPolyDraw = 56,
    kBitBlt = 76,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kPolyDraw16 = 92,
    kExtCreatePen = 95,
    kDrawEscape = 105,
    kExtEscape = 106,
    kSmallTextOut = 108,
    kNamedEscape = 110,
    kCreateColorSpaceW = 122,
};

// Every record: type, size.
constexpr std::size_t kRecordType = 0;
constexpr std::size_t kRecordSize = 4;
constexpr std::size_t kRecordHeadSize = 8;

// Header record: rclBounds, rclFrame, dSignature, nVersion, nBytes, nRecords, nHandles, ...
namespace header {
constexpr std::size_t kBounds = 8;
constexpr std::size_t kSignature = 40;
constexpr std::size_t kRecordCount = 52;
constexpr std::size_t kHandleCount = 56;
constexpr std::size_t kMinimumSize = 88;
constexpr std::uint32_t kSignatureValue = 0x464D4520;  // " EMF"
}  // namespace header

// Point lists (POLYLINE, POLYLINE16 and their kin): rclBounds, count, points.
namespace poly {
constexpr std::size_t kCount = 24;
constexpr std::size_t kPoints = 28;
}  // namespace poly

// POLYPOLYLINE and kin: rclBounds, nPolys, total count, aPolyCounts, points.
namespace poly_poly {
constexpr std::size_t kPolygonCount = 24;
constexpr std::size_t kPointCount = 28;
constexpr std::size_t kPolygonPointCounts = 32;
}  // namespace poly_poly

// Records of one field after the head: SETTEXTALIGN iMode, SETTEXTCOLOR crColor,
// SELECTOBJECT/DELETEOBJECT ihObject, CREATEBRUSHINDIRECT ihBrush, MOVETOEX/LINETO ptl.
constexpr std::size_t kFirstField = 8;

// XFORM: eM11, eM12, eM21, eM22, eDx, eDy (single precision); MODIFYWORLDTRANSFORM adds iMode.
namespace xform {
constexpr std::size_t kM11 = 8;
constexpr std::size_t kM12 = 12;
constexpr std::size_t kM21 = 16;
constexpr std::size_t kM22 = 20;
constexpr std::size_t kDx = 24;
constexpr std::size_t kDy = 28;
constexpr std::size_t kModifyMode = 32;
}  // namespace xform

// CREATEPEN: ihPen, LOGPEN {lopnStyle, lopnWidth (POINTL), lopnColor}.
namespace create_pen {
constexpr std::size_t kIndex = 8;
constexpr std::size_t kStyle = 12;
constexpr std::size_t kWidthX = 16;
constexpr std::size_t kColor = 24;
}  // namespace create_pen

// EXTCREATEPEN: ihPen, offBmi, cbBmi, offBits, cbBits, EXTLOGPEN {elpPenStyle, elpWidth, elpBrushStyle, elpColor, ...}.
namespace ext_create_pen {
constexpr std::size_t kIndex = 8;
constexpr std::size_t kStyle = 28;
constexpr std::size_t kWidth = 32;
constexpr std::size_t kColor = 40;
constexpr std::uint32_t kGeometric = 0x10000;
}  // namespace ext_create_pen

// ANGLEARC: ptlCenter, nRadius, eStartAngle, eSweepAngle.
namespace angle_arc {
constexpr std::size_t kCenter = 8;
constexpr std::size_t kRadius = 16;
constexpr std::size_t kStartAngle = 20;
constexpr std::size_t kSweepAngle = 24;
}  // namespace angle_arc

// ARC, CHORD, PIE, ARCTO: rclBox, ptlStart, ptlEnd.
namespace arc {
constexpr std::size_t kBox = 8;
constexpr std::size_t kStart = 24;
constexpr std::size_t kEnd = 32;
}  // namespace arc

// BITBLT: rclBounds, xDest, yDest, cxDest, cyDest, dwRop, xSrc, ySrc, xformSrc, crBkColorSrc, ...
namespace bit_blt {
constexpr std::size_t kDestination = 24;
constexpr std::size_t kBackgroundColor = 76;
}  // namespace bit_blt

// EXTCREATEFONTINDIRECTW: ihFont, LOGFONTW, then (in the full form) elfFullName.
namespace font {
constexpr std::size_t kIndex = 8;
constexpr std::size_t kHeight = 12;
constexpr std::size_t kWidth = 16;
constexpr std::size_t kWeight = 28;
constexpr std::size_t kItalic = 32;
constexpr std::size_t kUnderline = 33;
constexpr std::size_t kStrikeOut = 34;
constexpr std::size_t kCharSet = 35;
constexpr std::size_t kOutPrecision = 36;
constexpr std::size_t kPitchAndFamily = 39;
constexpr std::size_t kFaceName = 40;
constexpr std::size_t kFaceNameUnits = 32;
constexpr std::size_t kFullName = 104;
constexpr std::size_t kFullNameUnits = 64;
}  // namespace font

// EXTTEXTOUTA/W: rclBounds, iGraphicsMode, exScale, eyScale, EMRTEXT
// {ptlReference, nChars, offString, fOptions, rcl, offDx}; offsets are from the record start.
namespace ext_text {
constexpr std::size_t kBounds = 8;
constexpr std::size_t kXScale = 28;
constexpr std::size_t kYScale = 32;
constexpr std::size_t kReference = 36;
constexpr std::size_t kCharCount = 44;
constexpr std::size_t kStringOffset = 48;
constexpr std::size_t kOptions = 52;
constexpr std::size_t kSpacingOffset = 72;
}  // namespace ext_text

// SMALLTEXTOUT: x, y, cChars, fuOptions, iGraphicsMode, exScale, eyScale, [rclClip], text.
namespace small_text {
constexpr std::size_t kX = 8;
constexpr std::size_t kY = 12;
constexpr std::size_t kCharCount = 16;
constexpr std::size_t kOptions = 20;
constexpr std::size_t kXScale = 28;
constexpr std::size_t kYScale = 32;
constexpr std::size_t kClipOrText = 36;
constexpr std::uint32_t kNoRect = 0x100;
constexpr std::uint32_t kSmallChars = 0x200;
}  // namespace small_text

}  // namespace tessik::emf
