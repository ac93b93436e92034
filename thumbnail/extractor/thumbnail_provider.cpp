// The extractor as a thumbnail provider: the shell hands over the drawing as a
// stream and asks for a square thumbnail. The picture is the one Extract makes
// for that size, handed over as a 32-bit top-down bitmap.
#include <cstddef>
#include <cstdint>

#include "thumbnail/extractor/com_stream_buf.h"
#include "thumbnail/extractor/extraction.h"
#include "thumbnail/extractor/vespari_extractor.h"

#include "support/win/dib_info.h"
#include "support/win/guarded_entry.h"

namespace vespari {
namespace {

// The shell asks for a few hundred pixels at most; the extraction's own limit.
constexpr UINT kMaxProviderSide = 4096;

// A 32-bit device-independent copy of `picture` (side x side), every pixel
// opaque; null when the system cannot make one.
HBITMAP as_opaque_32bit_bitmap(HBITMAP picture, int side) {
    BITMAPINFO info = support::top_down_32bit_info(side, side);
    support::unique_hdc dc(CreateCompatibleDC(nullptr));
    if (!dc) return nullptr;
    void* bits = nullptr;
    support::unique_hbitmap copy(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!copy || !bits) return nullptr;
    if (GetDIBits(dc.get(), picture, 0, static_cast<UINT>(side), bits, &info, DIB_RGB_COLORS) != side) return nullptr;
    // GDI leaves the fourth byte of each pixel zero; a reader that takes it as
    // alpha after all sees the picture, not a transparent square.
    auto* pixel = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0, n = static_cast<std::size_t>(side) * side; i < n; ++i) pixel[4 * i + 3] = 0xFF;
    return copy.release();
}

}  // namespace

IFACEMETHODIMP VespariExtractor::Initialize(IStream* stream, DWORD) {
    return support::GuardedComMethod([&]() -> HRESULT {
        if (!stream) return E_INVALIDARG;
        // A provider is initialised once; the shell makes a new one for another file.
        if (stream_) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
        stream->AddRef();
        stream_ = support::com_ptr<IStream>(stream);
        return S_OK;
    });
}

IFACEMETHODIMP VespariExtractor::GetThumbnail(UINT size, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) {
    return support::GuardedComMethod([&]() -> HRESULT {
        if (!bitmap || !alpha) return E_POINTER;
        *bitmap = nullptr;
        *alpha = WTSAT_UNKNOWN;
        if (!stream_) return E_UNEXPECTED;
        if (size == 0 || size > kMaxProviderSide) return E_INVALIDARG;
        const int side = static_cast<int>(size);

        ComStreamBuf drawing(*stream_.get());
        support::unique_hbitmap picture(extract_thumbnail(drawing, side, side));
        // A damaged drawing has its substitute picture; a stream that could not be
        // read is the caller's to know about (the shell may try again).
        if (FAILED(drawing.failure())) return drawing.failure();
        if (!picture) return E_FAIL;
        HBITMAP copy = as_opaque_32bit_bitmap(picture.get(), side);
        if (!copy) return E_OUTOFMEMORY;
        *bitmap = copy;
        *alpha = WTSAT_RGB;
        return S_OK;
    });
}

}  // namespace vespari
