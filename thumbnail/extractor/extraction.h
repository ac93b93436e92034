// One extraction: the drawing library's whole lifecycle around reading the
// preview of one drawing, and the picture made from it (or the substitute).
#pragma once

#include <windows.h>

#include <string>

class OdStreamBuf;

namespace vespari {

// The thumbnail of the drawing at `path` (ANSI), width x height pixels; the
// caller owns it. Library errors (missing or unreadable file, damaged drawing,
// no bitmap preview) and running out of memory give the substitute picture;
// null only for a size no thumbnail has (none, or more than 4096 pixels a
// side) or when GDI fails. Raises nothing.
HBITMAP extract_thumbnail(const std::string& path, int width, int height);
// The same from a stream the caller opened; its errors give the substitute too.
HBITMAP extract_thumbnail(OdStreamBuf& stream, int width, int height);

}  // namespace vespari
