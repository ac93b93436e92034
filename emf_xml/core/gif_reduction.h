// GIF images larger than the page, decoded straight to the page's size.
//
// The first frame's LZW codes are decoded as they are read, one row of colour
// indexes at a time, and each row goes into the area averages of the result:
// what is held is the code table, a row of the image and the page-sized
// result (and, for interlaced frames, the page-sized sums).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "emf_xml/core/area_averager.h"

namespace tessik {

// "GIF87a" or "GIF89a".
bool LooksLikeGif(const std::uint8_t* head, std::size_t size);

// Decodes the first frame of the GIF in `source`, on its logical screen,
// reduced to FitWithin(its size, page) when it is larger than the page. The
// screen outside the frame and transparent pixels show white. Throws
// std::bad_alloc when memory runs out.
ImageReduction ReadGifReduced(const ImageSource& source, ImageSize page, ReducedImage& out);

}  // namespace tessik
