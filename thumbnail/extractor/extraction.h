// One extraction: the drawing library's whole lifecycle around reading the
// preview of one drawing, and the picture made from it (or the substitute).
#pragma once

#include <windows.h>

#include <string>

namespace vespari {

// The thumbnail of the drawing at `path` (ANSI), width x height pixels; the
// caller owns it. Library errors (missing or unreadable file, damaged drawing,
// no bitmap preview) give the substitute picture; null only when no bitmap of
// that size can be made at all.
HBITMAP extract_thumbnail(const std::string& path, int width, int height);

}  // namespace vespari
