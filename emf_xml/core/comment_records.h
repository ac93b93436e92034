// The record types that write nothing but one comment line, each with its
// line. The writer's record map registers exactly these types for the comment
// handler, and the handler writes the line found here, so the two cannot
// disagree. Several records share a comment, and a few comments are spelled as
// callers have always matched them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tessik {

struct CommentRecord {
    std::int32_t type;
    std::string_view comment;
};

inline constexpr CommentRecord kCommentRecords[] = {
    {9, "<!-- SETWINDOWEXTEX -->\n"},
    {10, "<!-- SETWINDOWORGEX -->\n"},
    {11, "<!-- SETVIEWPORTEXTEX -->\n"},
    {12, "<!-- SETVIEWPORTORGEX -->\n"},
    {13, "<!-- SETBRUSHORGEX -->\n"},
    {15, "<!-- SETPIXELV -->\n"},
    {16, "<!-- SETMAPPERFLAGS -->\n"},
    {17, "<!-- SETMAPMODE -->\n"},
    {18, "<!-- SETBKMODE -->\n"},
    {19, "<!-- SETPOLYFILLMODE -->\n"},
    {20, "<!-- SETROP2 -->\n"},
    {21, "<!-- SETSTRETCHBLTMODE -->\n"},
    {25, "<!-- SETBKCOLOR -->\n"},
    {26, "<!-- OFFSETCLIPRGN -->\n"},
    {29, "<!-- EXCLUDECLIPRECT -->\n"},
    {30, "<!-- NTERSECTCLIPRECT -->\n"},
    {31, "<!-- SCALEVIEWPORTEXTEX -->\n"},
    {32, "<!-- SCALEWINDOWEXTEX -->\n"},
    {34, "<!-- RESTOREDC -->\n"},
    {42, "<!-- ELLIPSE -->\n"},
    {43, "<!-- RECTANGLE -->\n"},
    {44, "<!-- ROUNDRECT -->\n"},
    {48, "<!-- SELECTPALETTE -->\n"},
    {49, "<!-- CREATEPALETTE -->\n"},
    {50, "<!-- SETPALETTEENTRIES -->\n"},
    {51, "<!-- RESIZEPALETTE -->\n"},
    {53, "<!-- EXTFLOODFILL -->\n"},
    {57, "<!-- SETARCDIRECTION -->\n"},
    {58, "<!-- SETMITERLIMIT -->\n"},
    {62, "<!-- FILLPATH -->\n"},
    {63, "<!-- FILLPATH -->\n"},
    {64, "<!-- FILLPATH -->\n"},
    {67, "<!-- SELECTCLIPPATH -->\n"},
    {70, "<!-- GDICOMMENT -->\n"},
    {71, "<!-- FILLRGN -->\n"},
    {72, "<!-- FRAMERGN -->\n"},
    {73, "<!-- PAINTRGN -->\n"},
    {74, "<!-- PAINTRGN -->\n"},
    {75, "<!-- EXTSELECTCLIPRGN -->\n"},
    {77, "<!-- STRETCHBLT -->\n"},
    {78, "<!-- MASKBLT -->\n"},
    {79, "<!-- PLGBLT -->\n"},
    {80, "<!-- SETDIBITSTODEVICE -->\n"},
    {81, "<!-- STRETCHDIBITS -->\n"},
    {93, "<!-- CREATEMONOBRUSH -->\n"},
    {94, "<!-- CREATEDIBPATTERNBRUSHP -->\n"},
    {96, "<!-- POLYTEXTOUTA -->\n"},
    {97, "<!-- POLYTEXTOUTA -->\n"},
    {98, "<!-- SETICMMODE -->\n"},
    {99, "<!-- CREATECOLORSPACE -->\n"},
    {100, "<!-- SETCOLORSPACE -->\n"},
    {101, "<!-- SETCOLORSPACE -->\n"},
    {102, "<!-- GLSRECORD -->\n"},
    {103, "<!-- GLSBOUNDEDRECORD -->\n"},
    {104, "<!-- PIXELFORMAT -->\n"},
    {111, "<!-- COLORCORRECTPALETTE -->\n"},
    {112, "<!-- SETICMPROFILEA -->\n"},
    {113, "<!-- SETICMPROFILEA -->\n"},
    {114, "<!-- ALPHABLEND -->\n"},
    {115, "<!-- ALPHADIBBLEND -->\n"},
    {116, "<!-- TRANSPARENTBLT -->\n"},
    {118, "<!-- GRADIENTFILL -->\n"},
    {122, "<!-- CREATECOLORSPACEW -->\n"},
};

// The table by record type, for the handler's one lookup per record.
inline constexpr std::size_t kCommentTypeLimit = 123;
inline constexpr std::array<std::string_view, kCommentTypeLimit> kCommentByType = [] {
    std::array<std::string_view, kCommentTypeLimit> byType{};
    for (const CommentRecord& record : kCommentRecords) byType[static_cast<std::size_t>(record.type)] = record.comment;
    return byType;
}();

inline std::string_view CommentOfRecord(std::int32_t type) {
    if (type < 0 || static_cast<std::size_t>(type) >= kCommentTypeLimit) return {};
    return kCommentByType[static_cast<std::size_t>(type)];
}

}  // namespace tessik
