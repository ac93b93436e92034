/*
 * Reduces a large image file to the page's size through WIC without holding the image whole.
 * ReadWithWicBands decodes the first frame, checks its size against the reduction limits and
 * converts it to 32-bit BGRA. It then copies the image 64 rows at a time, lays each row over white
 * as BGR and feeds the rows in order to an AreaAverager, whose Finish gives the result. WIC's
 * out-of-memory results are raised as std::bad_alloc. Other failures return kNotThisFormat up to
 * opening the decoder and kDamaged after it.
 */
#include "emf_xml/win/wic_band_reduction.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <new>
#include <vector>

#include "support/win/com_apartment.h"
#include "support/win/unique_handle.h"

namespace tessik {
namespace {

// The band buffer holds width * 4 * 64 bytes, so a 10,000-pixel-wide image takes 2,560,000 bytes.
constexpr UINT kBandRows = 64;

// This is a rounded blend over white: colour 200 at alpha 128 gives (25600 + 32385 + 127) / 255 =
// 227.
std::uint8_t OverWhite(unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

ImageReduction ReadWithWicBands(const std::wstring& path, ImageSize page, ReducedImage& out) {
    support::ComApartment com;  // unless the caller has COM already, in any apartment
    // A zero page dimension is refused before any work and reported like an unreadable file.
    if (!com.usable() || page.width == 0 || page.height == 0) return ImageReduction::kNotThisFormat;
    support::com_ptr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void())))
        return ImageReduction::kNotThisFormat;
    support::com_ptr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.put())))
        return ImageReduction::kNotThisFormat;
    support::com_ptr<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    // Once a decoder exists the file is readable by WIC, so a failure to get the frame or its size
    // counts as damage.
    if (FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&width, &height)) || width == 0 ||
        height == 0)
        return ImageReduction::kDamaged;
    const ImageSize image{width, height};
    // The product is taken in 64 bits because two sides of 100,000 pixels give 10^10, beyond 32
    // bits.
    if (std::uint64_t{width} * height > kLargestReducedPixels) return ImageReduction::kDamaged;
    const ImageSize target = FitWithin(image, page);
    // A picture no larger than the page is left for the caller to draw whole.
    if (target.width == width && target.height == height) return ImageReduction::kFitsThePage;
    if (width > kWidestReducedRow || !AreaAverager::Fits(image, target)) return ImageReduction::kDamaged;
    support::com_ptr<IWICFormatConverter> converter;
    HRESULT made = factory->CreateFormatConverter(converter.put());
    // Out of memory is raised rather than folded into kDamaged.
    if (made == E_OUTOFMEMORY) throw std::bad_alloc();
    if (FAILED(made) || FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return ImageReduction::kDamaged;

    AreaAverager averager(image, target, RowOrder::kOneDirection);
    const UINT stride = width * 4;
    std::vector<std::uint8_t> band(std::size_t{stride} * kBandRows), bgr(std::size_t{width} * 3);
    // Rows reach the averager in increasing y, each row once.
    for (UINT y = 0; y < height; y += kBandRows) {
        // The last band may be short: a height of 150 gives bands of 64, 64 and 22 rows.
        const UINT rows = std::min(kBandRows, height - y);
        const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), static_cast<INT>(rows)};
        // stride * rows is this band's exact byte count, within the buffer sized for a full band.
        const HRESULT copied = converter->CopyPixels(&rect, stride, stride * rows, band.data());
        if (copied == E_OUTOFMEMORY) throw std::bad_alloc();
        if (FAILED(copied)) return ImageReduction::kDamaged;
        for (UINT r = 0; r < rows; ++r) {
            const std::uint8_t* p = band.data() + std::size_t{r} * stride;
            for (UINT x = 0; x < width; ++x, p += 4) {
                // Bytes are read as blue, green, red and alpha, and the BGR row keeps that order.
                bgr[3 * x] = OverWhite(p[0], p[3]);
                bgr[3 * x + 1] = OverWhite(p[1], p[3]);
                bgr[3 * x + 2] = OverWhite(p[2], p[3]);
            }
            averager.AddRow(y + r, bgr.data());
        }
    }
    // Finish is called only after every row has been added.
    out = averager.Finish();
    return ImageReduction::kReduced;
}

}  // namespace tessik
