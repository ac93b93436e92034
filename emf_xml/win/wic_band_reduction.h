// Images the platform's decoders read in pieces (TIFF strips and tiles),
// decoded at the page's size through WIC in bands of rows: the decoder holds
// one piece at a time, this code one band, and the result is the page's size.
#pragma once

#include <string>

#include "emf_xml/core/area_averager.h"

namespace tessik {

// Decodes the first frame of the image at `path` (UTF-16) reduced to
// FitWithin(its size, page) when it is larger than the page, transparent
// parts over white. kNotThisFormat when WIC cannot be had or cannot read the
// file; std::bad_alloc when memory runs out.
ImageReduction ReadWithWicBands(const std::wstring& path, ImageSize page, ReducedImage& out);

}  // namespace tessik
