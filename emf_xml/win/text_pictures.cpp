/*
 * Draws one rich-text picture into a rectangle of a device context. DrawTextPicture first offers
 * DIB, PNG and JPEG pictures to DrawReduced, which averages a picture larger than its box down
 * while decoding. When DrawReduced declines because the picture fits or is not a reduced format,
 * the picture goes by format to DrawMetafile, DrawDib, DrawDdb or DrawEncoded. The bitmap paths
 * end in StretchInto. The checks before it keep each bitmap within kLargestBitmapPixels and each
 * pixel read within the bytes given. Enhanced metafiles are walked record by record before the
 * platform is handed them.
 */
#include "emf_xml/win/text_pictures.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "emf_xml/core/bmp_reduction.h"
#include "emf_xml/core/jpeg_reduction.h"
#include "emf_xml/core/png_reduction.h"
#include "emf_xml/core/windows_metafile.h"
#include "emf_xml/win/gdiplus_owners.h"
#include "support/win/unique_handle.h"

namespace tessik {
namespace {

namespace gp = Gdiplus::DllExports;


// Bitmaps larger than this are not drawn: a picture box is at most a page, and
// a 32-bit process should not hold more for one picture.
constexpr std::uint64_t kLargestBitmapPixels = std::uint64_t{64} << 20;

// `height` counts rows; whether they run top down is the header's business.
bool StretchInto(HDC dc, const RECT& box, const BITMAPINFO* info, const void* bits, int width, int height) {
    // HALFTONE makes the following StretchDIBits average the source pixels that fall on each
    // destination pixel, so a shrunk picture keeps its tones.
    SetStretchBltMode(dc, HALFTONE);
    // StretchDIBits returns the count of scan lines copied and zero on failure, so any nonzero
    // count counts as drawn.
    return StretchDIBits(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, 0, 0, width, height, bits,
                         info, DIB_RGB_COLORS, SRCCOPY) != 0;
}

// A packed device-independent bitmap: header, colour table, pixels.
bool DrawDib(HDC dc, const RECT& box, const std::vector<std::uint8_t>& bytes) {
    // The basic header must be present before it is copied out; memcpy is used because the bytes
    // need not be aligned for BITMAPINFOHEADER.
    if (bytes.size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // biSize may be larger than the basic header (a larger header version), but never smaller, and
    // never past the end of the bytes.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > bytes.size()) return false;
    // A negative height means rows stored top first; INT32_MIN is refused because its negation
    // does not fit a 32-bit int.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN || header.biPlanes != 1) return false;
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    // The row count is taken in 64 bits regardless of direction, so a height of -600 gives 600.
    const std::uint64_t height = static_cast<std::uint64_t>(header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight);
    const WORD bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) return false;
    // Each factor is below 2^31, so the product cannot overflow 64 bits; the cap is 64 << 20 =
    // 67,108,864 pixels.
    if (width * height > kLargestBitmapPixels) return false;
    // Palette entries are biClrUsed when it is given, else 2, 16 or 256 for 1, 4 or 8 bits per
    // pixel, else none.
    std::uint64_t colors = header.biClrUsed ? header.biClrUsed : bits <= 8 ? (1u << bits) : 0;
    if (colors > 256) return false;
    // For BI_BITFIELDS, three 4-byte colour masks follow a plain 40-byte header; a larger header
    // holds the masks itself, so nothing is added.
    const std::uint64_t masks = header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
    // Example: a 40-byte header at 8 bits with no biClrUsed puts the pixels at 40 + 0 + 256 * 4 =
    // 1064 bytes.
    const std::uint64_t offset = header.biSize + masks + colors * 4;
    // DIB rows are padded to 4 bytes: 100 pixels at 24 bits is 2400 bits, and (2400 + 31) / 32 * 4
    // = 300 bytes.
    const std::uint64_t stride = (width * bits + 31) / 32 * 4;
    // The subtraction is made only after offset is known to lie within the bytes, so it cannot
    // wrap.
    if (offset > bytes.size() || stride * height > bytes.size() - offset) return false;
    // The header bytes serve as the BITMAPINFO with their colour table in place; the pixel pointer
    // skips the header, masks and palette.
    return StretchInto(dc, box, reinterpret_cast<const BITMAPINFO*>(bytes.data()), bytes.data() + offset,
                       static_cast<int>(width), static_cast<int>(height));
}

// A device-dependent bitmap's rows (word-aligned, top first) as a DIB.
bool DrawDdb(HDC dc, const RECT& box, const TextPicture& picture) {
    // Only 1, 24 and 32 bits per pixel are accepted; 1-bit rows use the two-entry palette built
    // below.
    const std::int32_t bits = picture.bits_per_pixel;
    if (bits != 1 && bits != 24 && bits != 32) return false;
    const std::int64_t width = picture.source_width, height = picture.source_height;
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width * height) > kLargestBitmapPixels) return false;
    // Without a stated line length, rows are taken as padded to 2 bytes: 10 pixels at 1 bit give
    // (10 + 15) / 16 * 2 = 2 bytes.
    const std::int64_t row = picture.bytes_per_line > 0 ? picture.bytes_per_line : (width * bits + 15) / 16 * 2;
    // The picture is refused when a stated line length is too short for its pixels or when the
    // rows reach past the bytes.
    if (row < (width * bits + 7) / 8 || static_cast<std::uint64_t>(row * height) > picture.bytes.size()) return false;
    // A DIB needs rows padded to 4 bytes, so each source row is copied into a stride that may
    // differ from `row`; min copies what both hold.
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    // The vector starts zeroed, so any padding beyond the copied part of a row is zero.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * height));
    for (std::int64_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + y * stride, picture.bytes.data() + y * row, static_cast<std::size_t>(std::min(row, stride)));
    // The header and a two-entry colour table laid out together as a BITMAPINFO.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = static_cast<LONG>(width);
    // Negative height marks the rows as top first, the order in which the source stores them.
    info.header.biHeight = -static_cast<LONG>(height);
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biCompression = BI_RGB;
    // Entry 0 stays black from the zero initialisation and entry 1 is white, so a set bit draws
    // white; the table is not used for 24 and 32 bits.
    info.colors[1] = {255, 255, 255, 0};
    return StretchInto(dc, box, reinterpret_cast<const BITMAPINFO*>(&info), pixels.data(), static_cast<int>(width),
                       static_cast<int>(height));
}

// An enhanced metafile whose records lie within its bytes, header first and
// end-of-file record last: the platform plays nothing else.
bool WholeEnhancedMetafile(const std::vector<std::uint8_t>& bytes) {
    // Walks the records by their size fields. Success comes at the first EMR_EOF record; running
    // out of bytes without one fails.
    std::size_t offset = 0;
    std::uint32_t type = 0;
    while (offset + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&type, bytes.data() + offset, 4);
        std::memcpy(&size, bytes.data() + offset + 4, 4);
        // Each record needs its 8-byte type and size, a multiple of 4 bytes and no more than the
        // remaining bytes; the subtraction cannot wrap because offset + 8 fits.
        if (size < 8 || size % 4 != 0 || size > bytes.size() - offset) return false;
        // The first record must be EMR_HEADER and hold at least the 88 bytes of ENHMETAHEADER's
        // fields through szlMillimeters.
        if (offset == 0 && (type != EMR_HEADER || size < 88)) return false;
        offset += size;
        // Bytes after the end-of-file record are not looked at.
        if (type == EMR_EOF) return true;
    }
    return false;
}

// Enhanced metafiles go to the platform once every record has been walked. Windows metafiles go
// through PrepareWindowsMetafile and are converted by SetWinMetaFileBits, which takes `reference`
// as the device whose resolution the conversion uses.
bool DrawMetafile(HDC dc, HDC reference, const RECT& box, const TextPicture& picture) {
    support::unique_henhmetafile metafile;
    if (picture.format == PictureFormat::kEnhancedMetafile) {
        if (!WholeEnhancedMetafile(picture.bytes)) return false;
        metafile.reset(SetEnhMetaFileBits(static_cast<UINT>(picture.bytes.size()), picture.bytes.data()));
    } else {
        // The records are checked as for a Windows metafile source.
        const std::optional<WindowsMetafileBits> bits = PrepareWindowsMetafile(picture.bytes);
        if (!bits) return false;
        // \picw and \pich give the picture's size in 0.01 mm for the scalable mapping modes.
        METAFILEPICT description{};
        // A mapping mode stated by the picture is kept; zero or less falls back to MM_ANISOTROPIC,
        // which lets the picture stretch to the box in both directions.
        description.mm = picture.mapping_mode > 0 ? picture.mapping_mode : MM_ANISOTROPIC;
        description.xExt = picture.source_width;
        description.yExt = picture.source_height;
        // When either size is missing, no description is passed and the platform sizes the picture
        // itself.
        metafile.reset(SetWinMetaFileBits(static_cast<UINT>(bits->bytes.size()), bits->bytes.data(), reference,
                                          picture.source_width > 0 && picture.source_height > 0 ? &description : nullptr));
    }
    if (!metafile) return false;
    // SaveDC and RestoreDC bracket the playback, so the page's DC state afterwards is the state
    // before it, whatever the records set.
    const int saved = SaveDC(dc);
    const BOOL played = PlayEnhMetaFile(dc, metafile.get(), &box);
    RestoreDC(dc, saved);
    return played != FALSE;
}

// PNG and JPEG through GDI+, drawn at the box's size into a bitmap that is
// stretched into the page. Without GDI+ started the box stays empty.
bool DrawEncoded(HDC dc, const RECT& box, const std::vector<std::uint8_t>& bytes) {
    // The target bitmap below is the box's size, so the box's pixel count is capped like any
    // bitmap's.
    const int width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kLargestBitmapPixels)
        return false;
    // GDI+ reads from an IStream, so the bytes are copied into movable global memory for
    // CreateStreamOnHGlobal to wrap.
    support::unique_hglobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
    if (!memory) return false;
    void* locked = GlobalLock(memory.get());
    if (!locked) return false;
    std::memcpy(locked, bytes.data(), bytes.size());
    GlobalUnlock(memory.get());
    support::com_ptr<IStream> stream;
    // FALSE leaves the memory owned by `memory`. The stream and the decoded image are declared
    // after it, so they are released before it is freed.
    if (FAILED(CreateStreamOnHGlobal(memory.get(), FALSE, stream.put()))) return false;
    Gdiplus::GpBitmap* decoded = nullptr;
    if (gp::GdipCreateBitmapFromStream(stream.get(), &decoded) != Gdiplus::Ok || !decoded) return false;
    unique_gp_image image(decoded);
    Gdiplus::GpBitmap* target = nullptr;
    // This is a 32-bit ARGB canvas of the box's size; stride 0 and a null buffer let GDI+ allocate
    // the pixels.
    if (gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &target) != Gdiplus::Ok || !target)
        return false;
    unique_gp_image canvas(target);
    {
        Gdiplus::GpGraphics* raw = nullptr;
        if (gp::GdipGetImageGraphicsContext(canvas.get(), &raw) != Gdiplus::Ok || !raw) return false;
        unique_gp_graphics graphics(raw);
        gp::GdipGraphicsClear(graphics.get(), 0xFFFFFFFF);  // transparent parts show the white page
        gp::GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeHighQualityBicubic);
        // The image is scaled to fill the whole canvas with bicubic interpolation; its own aspect
        // ratio is not kept, so the box's shape decides.
        if (gp::GdipDrawImageRectI(graphics.get(), image.get(), 0, 0, width, height) != Gdiplus::Ok) return false;
    }
    Gdiplus::BitmapData data{};
    Gdiplus::GpRect whole(0, 0, width, height);
    // Locking in the canvas's own format gives 4-byte BGRA pixels, which the 32-bit BI_RGB header
    // below describes.
    if (gp::GdipBitmapLockBits(target, &whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The rows are top first, as the locked scanlines are.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bool drawn = false;
    // The DIB's row layout matches only a stride of exactly 4 bytes per pixel; for any other
    // stride nothing is drawn.
    if (data.Stride == width * 4) drawn = StretchInto(dc, box, &info, data.Scan0, width, height);
    // The bits are unlocked whether or not drawing succeeded, before the canvas is released.
    gp::GdipBitmapUnlockBits(target, &data);
    return drawn;
}

// A picture with more pixels than its box is averaged down to the box while
// it is decoded: decoded whole, a photograph of 50 megapixels would take 200 MB
// of a 32-bit host (and a metafile being recorded would keep all of them).
// Nothing when the picture fits its box or is none of the formats reduced
// here; those take the usual way.
std::optional<bool> DrawReduced(HDC dc, const RECT& box, const TextPicture& picture) {
    // An empty box or damaged data returns false, so neither falls through to a full decode.
    const int width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0) return false;
    const ImageSource source(picture.bytes.data(), picture.bytes.size());
    const ImageSize page{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    const std::uint8_t* head = picture.bytes.data();
    const std::size_t size = picture.bytes.size();
    ReducedImage reduced;
    ImageReduction result = ImageReduction::kNotThisFormat;
    // Packed DIBs go by their stated format; PNG and JPEG readers are chosen by the picture's own
    // leading bytes.
    if (picture.format == PictureFormat::kDib) {
        result = ReadPackedDibReduced(source, page, reduced);
    } else if (LooksLikePng(head, size)) {
        result = ReadPngReduced(source, page, reduced);
    } else if (LooksLikeJpeg(head, size)) {
        // The JPEG reader has its own result type, and each of its outcomes is mapped to the
        // shared one.
        switch (ReadJpegReduced(source, page, reduced)) {
            case JpegReduction::kNotJpeg: result = ImageReduction::kNotThisFormat; break;
            case JpegReduction::kFitsThePage: result = ImageReduction::kFitsThePage; break;
            case JpegReduction::kReduced: result = ImageReduction::kReduced; break;
            case JpegReduction::kDamaged: result = ImageReduction::kDamaged; break;
        }
    }
    switch (result) {
        // nullopt sends the caller to the format's ordinary drawing; only kReduced draws here.
        case ImageReduction::kNotThisFormat: case ImageReduction::kFitsThePage: return std::nullopt;
        case ImageReduction::kDamaged: return false;
        case ImageReduction::kReduced: break;
    }
    // The reduced pixels are described to GDI as 32-bit BI_RGB rows, top first, reduced.size wide
    // and high.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(reduced.size.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(reduced.size.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The reduction gives at most the box's size, and the result is still stretched to fill the
    // box exactly.
    return StretchInto(dc, box, &info, reduced.pixels.data(), static_cast<int>(reduced.size.width),
                       static_cast<int>(reduced.size.height));
}

}  // namespace

// Empty bytes and unknown formats return false, which leaves the box empty.
bool DrawTextPicture(HDC dc, HDC reference, const TextPicture& picture, const RECT& box) {
    if (picture.bytes.empty()) return false;
    if (picture.format == PictureFormat::kDib || picture.format == PictureFormat::kPng ||
        picture.format == PictureFormat::kJpeg) {
        // A reduced result, true or false, is final; nullopt means the picture fits or was not
        // recognised, and it falls to the switch.
        if (const std::optional<bool> drawn = DrawReduced(dc, box, picture)) return *drawn;
    }
    switch (picture.format) {
        case PictureFormat::kEnhancedMetafile: case PictureFormat::kWindowsMetafile:
            return DrawMetafile(dc, reference, box, picture);
        case PictureFormat::kDib: return DrawDib(dc, box, picture.bytes);
        case PictureFormat::kDdb: return DrawDdb(dc, box, picture);
        case PictureFormat::kPng: case PictureFormat::kJpeg: return DrawEncoded(dc, box, picture.bytes);
        default: return false;
    }
}

}  // namespace tessik
