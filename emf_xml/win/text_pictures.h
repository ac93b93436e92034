// Pictures of rich text drawn into a page: metafiles played into their box,
// bitmaps stretched into it, PNG and JPEG decoded through GDI+ at the box's
// size; PNG, JPEG and packed bitmaps with more pixels than their box are
// reduced to it as they are decoded. A picture that cannot be read leaves its
// box empty.
#pragma once

#include <windows.h>

#include "emf_xml/core/text_document.h"

namespace tessik {

// Draws `picture` into `box` of `dc`; false when nothing could be drawn.
bool DrawTextPicture(HDC dc, HDC reference, const TextPicture& picture, const RECT& box);

}  // namespace tessik
