#include "emf_xml/win/source_loaders.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "emf_xml/core/emf_format.h"
#include "emf_xml/core/bmp_reduction.h"
#include "emf_xml/core/gif_reduction.h"
#include "emf_xml/core/image_size_claims.h"
#include "emf_xml/core/jpeg_reduction.h"
#include "emf_xml/core/png_reduction.h"
#include "emf_xml/core/windows_metafile.h"
#include "emf_xml/win/quiet_error_mode.h"
#include "emf_xml/win/reference_device.h"
#include "emf_xml/win/wic_band_reduction.h"
#include "emf_xml/win/gdiplus_owners.h"
#include "support/win/dib_info.h"
#include "support/core/byte_reader.h"
#include "support/win/text_encoding.h"

namespace tessik {
namespace {

namespace gp = Gdiplus::DllExports;


constexpr std::size_t kLongestImagePath = 260;

// True when the metafile draws a bitmap (the record GDI+ or GDI made for the image).
bool DrawsBitmap(std::span<const std::uint8_t> metafile) {
    std::size_t offset = 0;
    while (metafile.size() - offset >= emf::kRecordHeadSize) {
        const auto type = support::ByteReader::load_le<std::uint32_t>(metafile.data() + offset);
        const auto size = support::ByteReader::load_le<std::uint32_t>(metafile.data() + offset + 4);
        if (size < emf::kRecordHeadSize || size > metafile.size() - offset) return false;
        if (type == 76 || type == 77 || type == 80 || type == 81) return true;  // bit-block and DIB records
        offset += size;
    }
    return false;
}

// The image as GDI+ records it into a metafile of its own.
std::optional<std::vector<std::uint8_t>> RecordWithGdiplus(Gdiplus::GpImage* image, HDC reference, UINT width,
                                                           UINT height) {
    Gdiplus::GpMetafile* recording = nullptr;
    if (gp::GdipRecordMetafile(reference, Gdiplus::EmfTypeEmfOnly, nullptr, Gdiplus::MetafileFrameUnitGdi, nullptr,
                               &recording) != Gdiplus::Ok)
        return std::nullopt;
    unique_gp_image metafile(recording);
    {
        Gdiplus::GpGraphics* raw = nullptr;
        if (gp::GdipGetImageGraphicsContext(metafile.get(), &raw) != Gdiplus::Ok) return std::nullopt;
        unique_gp_graphics graphics(raw);
        if (gp::GdipDrawImageRectI(graphics.get(), image, 0, 0, static_cast<INT>(width), static_cast<INT>(height)) !=
            Gdiplus::Ok)
            return std::nullopt;
    }  // the recording ends with its graphics
    HENHMETAFILE handle = nullptr;
    if (gp::GdipGetHemfFromMetafile(static_cast<Gdiplus::GpMetafile*>(metafile.get()), &handle) != Gdiplus::Ok)
        return std::nullopt;
    support::unique_henhmetafile taken(handle);
    return EnhancedMetafileBytes(taken.get());
}

// The image's pixels at the given size, laid over white (StretchDIBits copies
// colours and drops alpha: transparent parts show as on a page). Gives none
// when GDI+ cannot give them; std::bad_alloc when it runs out of memory.
std::optional<std::vector<std::uint8_t>> PixelsOf(Gdiplus::GpBitmap* bitmap, UINT width, UINT height) {
    Gdiplus::Rect whole(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data{};
    const Gdiplus::Status locked =
        gp::GdipBitmapLockBits(bitmap, &whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data);
    if (locked == Gdiplus::OutOfMemory) throw std::bad_alloc();
    if (locked != Gdiplus::Ok) return std::nullopt;
    struct Unlock {
        Gdiplus::GpBitmap* bitmap;
        Gdiplus::BitmapData* data;
        ~Unlock() { gp::GdipBitmapUnlockBits(bitmap, data); }
    } unlock{bitmap, &data};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (UINT row = 0; row < height; ++row)
        std::memcpy(pixels.data() + static_cast<std::size_t>(row) * width * 4,
                    static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(row) * data.Stride,
                    static_cast<std::size_t>(width) * 4);
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
        const unsigned alpha = pixels[at + 3];
        for (std::size_t c = 0; c < 3; ++c)
            pixels[at + c] = static_cast<std::uint8_t>((pixels[at + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        pixels[at + 3] = 0;
    }
    return pixels;
}

// Top-down 32-bit pixels drawn with GDI (StretchDIBits at their size) into a
// metafile of the reference device.
std::optional<std::vector<std::uint8_t>> RecordPixels(HDC reference, const std::vector<std::uint8_t>& pixels,
                                                      UINT width, UINT height) {
    BITMAPINFO info = support::top_down_32bit_info(static_cast<LONG>(width), static_cast<LONG>(height));
    HDC dc = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
    if (!dc) return std::nullopt;
    const int drawn = StretchDIBits(dc, 0, 0, static_cast<int>(width), static_cast<int>(height), 0, 0,
                                    static_cast<int>(width), static_cast<int>(height), pixels.data(), &info,
                                    DIB_RGB_COLORS, SRCCOPY);
    support::unique_henhmetafile metafile(CloseEnhMetaFile(dc));
    if (drawn == 0 || !metafile) return std::nullopt;
    return EnhancedMetafileBytes(metafile.get());
}

// What the recording gives where GDI+ cannot record into an EMF-only metafile.
std::optional<std::vector<std::uint8_t>> RecordWithGdi(Gdiplus::GpImage* image, HDC reference, UINT width,
                                                       UINT height) {
    const auto pixels = PixelsOf(static_cast<Gdiplus::GpBitmap*>(image), width, height);
    return pixels ? RecordPixels(reference, *pixels, width, height) : std::nullopt;
}

// An image larger than the page, drawn by GDI+ into a bitmap of the page's
// size (its proportions kept) and recorded at that size.
std::optional<std::vector<std::uint8_t>> RecordReduced(Gdiplus::GpImage* image, HDC reference, ImageSize fitted) {
    const INT width = static_cast<INT>(fitted.width), height = static_cast<INT>(fitted.height);
    Gdiplus::GpBitmap* raw = nullptr;
    const Gdiplus::Status made = gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &raw);
    if (made == Gdiplus::OutOfMemory) throw std::bad_alloc();
    if (made != Gdiplus::Ok) return std::nullopt;
    unique_gp_image reduced(raw);
    {
        Gdiplus::GpGraphics* graphics_raw = nullptr;
        if (gp::GdipGetImageGraphicsContext(reduced.get(), &graphics_raw) != Gdiplus::Ok) return std::nullopt;
        unique_gp_graphics graphics(graphics_raw);
        gp::GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeHighQualityBilinear);
        gp::GdipSetPixelOffsetMode(graphics.get(), Gdiplus::PixelOffsetModeHalf);
        const Gdiplus::Status drawn = gp::GdipDrawImageRectI(graphics.get(), image, 0, 0, width, height);
        if (drawn == Gdiplus::OutOfMemory) throw std::bad_alloc();
        if (drawn != Gdiplus::Ok) return std::nullopt;
    }
    return RecordWithGdi(reduced.get(), reference, fitted.width, fitted.height);
}

// The first bytes of a file, to tell its format by.
struct FileHead {
    std::uint8_t bytes[8] = {};
    DWORD size = 0;
};
FileHead ReadFileHead(const std::string& path) {
    QuietErrorMode quiet;
    support::unique_file file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    FileHead head;
    if (!file || !ReadFile(file.get(), head.bytes, sizeof head.bytes, &head.size, nullptr)) head.size = 0;
    return head;
}

ImageReduction AsImageReduction(JpegReduction result) {
    switch (result) {
        case JpegReduction::kReduced: return ImageReduction::kReduced;
        case JpegReduction::kDamaged: return ImageReduction::kDamaged;
        case JpegReduction::kFitsThePage: return ImageReduction::kFitsThePage;
        case JpegReduction::kNotJpeg: break;
    }
    return ImageReduction::kNotThisFormat;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EnhancedMetafileBytes(HENHMETAFILE metafile) {
    const UINT size = metafile ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
    if (size == 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (GetEnhMetaFileBits(metafile, size, bytes.data()) != size) return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::size_t limit) {
    QuietErrorMode quiet;
    support::unique_file file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) > limit) return std::nullopt;
    // No room for it in this process is running out of memory, not a damaged file.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr))
            return std::nullopt;
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> ConvertWindowsMetafile(std::span<const std::uint8_t> file) {
    const std::optional<WindowsMetafileBits> bits = PrepareWindowsMetafile(file);
    if (!bits) return std::nullopt;
    METAFILEPICT picture{};
    if (bits->picture) {
        picture.mm = bits->picture->mapping_mode;
        picture.xExt = bits->picture->width;
        picture.yExt = bits->picture->height;
    }
    support::window_dc screen(nullptr);
    support::unique_henhmetafile metafile(SetWinMetaFileBits(static_cast<UINT>(bits->bytes.size()), bits->bytes.data(),
                                                             screen.get(), bits->picture ? &picture : nullptr));
    return EnhancedMetafileBytes(metafile.get());
}

std::optional<std::vector<std::uint8_t>> RecordImage(const std::string& path) {
    const std::wstring wide = support::ansi_to_wide(path);
    if (wide.empty() || wide.size() >= kLongestImagePath) return std::nullopt;
    ReferenceDevice reference;
    const SIZE page_pixels = reference.PagePixels();
    const ImageSize page{static_cast<std::uint32_t>(std::max<LONG>(page_pixels.cx, 1)),
                         static_cast<std::uint32_t>(std::max<LONG>(page_pixels.cy, 1))};
    // An image larger than the page is decoded at the page's size, a row at a
    // time, never whole; a damaged one is an unreadable image.
    const FileHead head = ReadFileHead(path);
    ReducedImage reduced;
    ImageReduction reduction = ImageReduction::kNotThisFormat;
    if (LooksLikeJpeg(head.bytes, head.size)) {
        reduction = AsImageReduction(ReadJpegReduced(path, page, reduced));
    } else if (LooksLikePng(head.bytes, head.size)) {
        reduction = ReadPngReduced(path, page, reduced);
    } else if (LooksLikeBmp(head.bytes, head.size)) {
        reduction = ReadBmpReduced(path, page, reduced);
    } else if (LooksLikeGif(head.bytes, head.size)) {
        reduction = ReadGifReduced(path, page, reduced);
    } else if (const std::optional<TiffLayout> tiff = ReadTiffLayout(path)) {
        // The platform decodes a TIFF one strip or tile at a time, so one
        // larger than the page is read in bands of rows; one whose pieces are
        // too large to decode, or that cannot be read in bands and is too
        // large to decode whole, is refused as if memory had run out, before
        // it can exhaust the host.
        const ImageSize fitted = FitWithin(tiff->size, page);
        const bool larger_than_page = fitted.width != tiff->size.width || fitted.height != tiff->size.height;
        if (larger_than_page && tiff->largest_piece_bytes > kLargestDecodedPieceBytes) throw std::bad_alloc();
        if (larger_than_page) reduction = ReadWithWicBands(wide, page, reduced);
        if (reduction == ImageReduction::kNotThisFormat &&
            std::uint64_t{tiff->size.width} * tiff->size.height > kLargestWholeDecodedPixels)
            throw std::bad_alloc();
    }
    if (reduction == ImageReduction::kReduced)
        return RecordPixels(reference.get(), reduced.pixels, reduced.size.width, reduced.size.height);
    if (reduction == ImageReduction::kDamaged) return std::nullopt;
    Gdiplus::GpImage* raw = nullptr;
    const Gdiplus::Status loaded = gp::GdipLoadImageFromFile(wide.c_str(), &raw);
    if (loaded == Gdiplus::OutOfMemory) throw std::bad_alloc();
    if (loaded != Gdiplus::Ok) return std::nullopt;
    unique_gp_image image(raw);
    UINT width = 0, height = 0;
    if (gp::GdipGetImageWidth(image.get(), &width) != Gdiplus::Ok ||
        gp::GdipGetImageHeight(image.get(), &height) != Gdiplus::Ok || width == 0 || height == 0)
        return std::nullopt;
    // Other images larger than the page (formats without a reader above, and
    // TIFF files WIC cannot read, below the limit above) are decoded by GDI+
    // and then reduced.
    const ImageSize fitted = FitWithin({width, height}, page);
    if (fitted.width != width || fitted.height != height) return RecordReduced(image.get(), reference.get(), fitted);
    std::optional<std::vector<std::uint8_t>> recorded = RecordWithGdiplus(image.get(), reference.get(), width, height);
    if (recorded && DrawsBitmap(*recorded)) return recorded;
    return RecordWithGdi(image.get(), reference.get(), width, height);
}

}  // namespace tessik
