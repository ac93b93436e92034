// BMP images larger than the page, decoded straight to the page's size.
//
// The rows are read from the file one at a time, in the order the file keeps
// them (bottom-up or top-down), and added to the area averages of the result:
// what is held is one row of the image and the page-sized result, never the
// file or the whole image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "emf_xml/core/area_averager.h"

namespace tessik {

// "BM", the file header's signature.
bool LooksLikeBmp(const std::uint8_t* head, std::size_t size);

// Decodes the BMP in `source` reduced to FitWithin(its size, page) when it is
// larger than the page: palette images of 1, 4 and 8 bits (run-length encoded
// ones too), 16, 24 and 32 bits with or without bit-field masks; pixels with
// an alpha mask are laid over white. Throws std::bad_alloc when memory runs out.
ImageReduction ReadBmpReduced(const ImageSource& source, ImageSize page, ReducedImage& out);

// The same for a packed bitmap, as the clipboard and documents embed them: the
// info header first, then masks and colour table, then the pixels.
ImageReduction ReadPackedDibReduced(const ImageSource& source, ImageSize page, ReducedImage& out);

}  // namespace tessik
