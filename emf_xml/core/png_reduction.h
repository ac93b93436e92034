// PNG images larger than the page, decoded straight to the page's size.
//
// Decoded whole, a 20000 x 20000 PNG takes 1.6 GB of pixels, more than a
// 32-bit host has. Here the compressed data is inflated one row at a time,
// each row unfiltered against the one before it and added to the area
// averages of the result: what is held is two rows of the image and the
// page-sized result (and, for interlaced images, the page-sized sums).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "emf_xml/core/area_averager.h"

namespace tessik {

// The eight bytes every PNG file starts with.
bool LooksLikePng(const std::uint8_t* head, std::size_t size);

// Decodes the PNG in `source` reduced to FitWithin(its size, page) when it is
// larger than the page; transparent pixels are laid over white. Throws
// std::bad_alloc when memory runs out.
ImageReduction ReadPngReduced(const ImageSource& source, ImageSize page, ReducedImage& out);

}  // namespace tessik
