// Photographs larger than the page, decoded straight to the page's size.
//
// A 50-megapixel JPEG decoded whole takes 150 to 200 MB, more than a 32-bit
// host can be expected to spare. The decoder reduces while it decodes (the
// format's own scaling by 1/2, 1/4 or 1/8), and the rows it gives are averaged
// down to the page one at a time: what is held is the page-sized result and a
// row or two, whatever the photograph's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emf_xml/core/image_byte_reader.h"

namespace tessik {

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The image's own size when it fits the page; otherwise the largest size of
// the same proportions that does (at least 1 x 1).
ImageSize FitWithin(ImageSize image, ImageSize page);

// Pixels top-down, 4 bytes each (blue, green, red, 0), no padding.
struct ReducedImage {
    ImageSize size;
    std::vector<std::uint8_t> pixels;
};

enum class JpegReduction {
    kNotJpeg,     // not a JPEG file, or a header that cannot be read
    kFitsThePage, // nothing decoded: the image is no larger than the page
    kReduced,
    kDamaged,     // the header promised an image the data could not give
};

// The first bytes of a JPEG file (start of image, then a marker).
bool LooksLikeJpeg(const std::uint8_t* head, std::size_t size);

// Decodes the JPEG in `source` reduced to FitWithin(its size, page) when it is
// larger than the page. Throws std::bad_alloc when memory runs out.
JpegReduction ReadJpegReduced(const ImageSource& source, ImageSize page, ReducedImage& out);

}  // namespace tessik
