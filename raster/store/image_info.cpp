/*
 * Fills the host's fixed-layout image information record for a named image file. The name is
 * resolved to a path, GDI+ decodes the file for its pixel format, raw file format, resolution and
 * size, and the file's status supplies its byte size and creation time. ClassifyPixelFormat and
 * FormatCodeOf turn GDI+ identifiers into the record's integer codes, and Put writes each value at
 * its layout offset.
 */
#include "raster/store/image_info.h"

#include <cstring>
#include <ctime>
#include <string>

#include "raster/store/gdiplus_support.h"
#include "raster/store/image_files.h"
#include "support/win/text_encoding.h"

namespace palumen {
namespace {

namespace gdip = Gdiplus::DllExports;
namespace layout = image_info_layout;

// memcpy writes the value's bytes at any offset, so fields such as the doubles at 24 and 32 need
// no alignment in the caller's buffer.
template <typename T>
void Put(std::uint8_t* info, std::size_t offset, T value) {
    std::memcpy(info + offset, &value, sizeof value);
}

// The creation time as the C library prints it ("%#c", UTC); empty when it cannot.
std::string CreationText(const FILETIME& created) {
    // 100-ns ticks since 1601 to seconds since 1970.
    const std::uint64_t ticks = (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
    constexpr std::uint64_t kEpochDifference = 116444736000000000ull;
    // A time before 1970 would give a negative count, so it yields an empty text instead.
    if (ticks < kEpochDifference) return {};
    // Example: ticks of 116444736000000000 plus 10000000 give 1 second.
    const auto seconds = static_cast<std::time_t>((ticks - kEpochDifference) / 10000000ull);
    const std::tm* utc = std::gmtime(&seconds);
    if (!utc) return {};
    char text[256] = {};
    // strftime returns 0 when the text does not fit in 256 bytes, and that also gives an empty
    // text.
    if (std::strftime(text, sizeof text, "%#c", utc) == 0) return {};
    return text;
}

}  // namespace

PixelFormatClass ClassifyPixelFormat(Gdiplus::PixelFormat format) {
    switch (format) {
    case PixelFormat1bppIndexed: return {1, 1};
    case PixelFormat4bppIndexed: return {4, 1};
    case PixelFormat8bppIndexed: return {8, 1};
    case PixelFormat16bppGrayScale: return {16, 2};
    case PixelFormat16bppRGB555: return {16, 3};
    case PixelFormat16bppRGB565: return {16, 4};
    case PixelFormat16bppARGB1555: return {16, 5};
    case PixelFormat24bppRGB: return {24, 6};
    case PixelFormat32bppRGB: return {32, 6};
    case PixelFormat48bppRGB: return {48, 6};
    case PixelFormat32bppARGB: return {32, 7};
    case PixelFormat64bppARGB: return {64, 7};
    case PixelFormat32bppPARGB: return {32, 8};
    case PixelFormat64bppPARGB: return {64, 8};
    // A format without an entry gives bits -1 and colour kind 0, and so does the 0 left by a
    // failed decode.
    default: return {-1, 0};
    }
}

bool FormatCodeOf(const GUID& raw, std::int32_t& code) {
    // GDI+'s raw format identifiers differ only in their first byte:
    // {b96b3cXX-0728-11d3-9d7b-0000f81ef32e}.
    const GUID family = {0xb96b3c00, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    // The low byte of Data1 is masked off so that every member of the family passes; any other
    // GUID is refused before the table is searched.
    if ((raw.Data1 & 0xFFFFFF00u) != family.Data1 || raw.Data2 != family.Data2 || raw.Data3 != family.Data3 ||
        std::memcmp(raw.Data4, family.Data4, sizeof raw.Data4) != 0)
        return false;
    const struct {
        std::uint8_t id;
        std::int32_t code;
    } table[] = {
        {0xa9, 0},  // undefined
        {0xab, 1},  // BMP
        {0xac, 2},  // EMF
        {0xb2, 3},  // EXIF
        {0xb0, 4},  // GIF
        {0xb5, 5},  // icon
        {0xae, 6},  // JPEG
        {0xaa, 7},  // memory bitmap
        {0xaf, 8},  // PNG
        {0xb1, 9},  // TIFF
        {0xad, 10}, // WMF
    };
    // Example: Data1 0xb96b3cae matches row 0xae and sets code 6; the comma operator stores the
    // code and then yields true.
    for (const auto& row : table)
        if ((raw.Data1 & 0xFF) == row.id) return code = row.code, true;
    return false;
}

int GetImageInfo(const char* name, void* info_record) {
    if (!info_record) return 0;
    const ResolvedPath resolved = ResolveImagePath(name);
    // Returning here, before any write, leaves the record as the caller had it.
    if (!resolved.found) return 0;
    auto* info = static_cast<std::uint8_t*>(info_record);
    // The path fits: ResolveImagePath refuses longer ones.
    std::memcpy(info + layout::kPath, resolved.path.c_str(), resolved.path.size() + 1);

    unique_gp_bitmap bitmap;
    // When GDI+ cannot start or cannot decode the file, the bitmap stays empty and every field
    // below is written from the zero values set next.
    if (EnsureGdiplus()) gdip::GdipCreateBitmapFromFile(support::ansi_to_wide(resolved.path).c_str(), bitmap.put());
    Gdiplus::PixelFormat format = 0;
    UINT width = 0, height = 0;
    Gdiplus::REAL horizontal = 0, vertical = 0;
    GUID raw{};
    bool raw_known = false;
    if (bitmap) {
        gdip::GdipGetImagePixelFormat(bitmap.get(), &format);
        raw_known = gdip::GdipGetImageRawFormat(bitmap.get(), &raw) == Gdiplus::Ok;
        gdip::GdipGetImageHorizontalResolution(bitmap.get(), &horizontal);
        gdip::GdipGetImageVerticalResolution(bitmap.get(), &vertical);
        gdip::GdipGetImageWidth(bitmap.get(), &width);
        gdip::GdipGetImageHeight(bitmap.get(), &height);
    }
    const PixelFormatClass kind = ClassifyPixelFormat(format);
    Put<std::int32_t>(info, layout::kBits, kind.bits);
    Put<std::int32_t>(info, layout::kColourKind, kind.colour_kind);
    std::int32_t code = 0;
    // An unreadable or unmatched raw format leaves the format code field unwritten.
    if (raw_known && FormatCodeOf(raw, code)) Put<std::int32_t>(info, layout::kFormatCode, code);
    Put<double>(info, layout::kHorizontalResolution, horizontal);
    Put<double>(info, layout::kVerticalResolution, vertical);
    Put<std::uint32_t>(info, layout::kWidth, width);
    Put<std::uint32_t>(info, layout::kHeight, height);
    // When the file's status cannot be read, the creation text and file size fields keep their
    // earlier contents.
    if (const auto status = ReadFileStatus(resolved.path)) {
        // The field holds 100 bytes; a longer text is cut, never written past it.
        const std::string created = CreationText(status->created);
        // n is the text length capped at 99: a 120-character text copies 99 bytes, and its
        // terminator lands at offset 139, just before the path at 140.
        const std::size_t n = created.size() < layout::kCreatedBytes - 1 ? created.size() : layout::kCreatedBytes - 1;
        std::memcpy(info + layout::kCreated, created.data(), n);
        info[layout::kCreated + n] = 0;
        Put<std::uint32_t>(info, layout::kFileSize, status->size);
    }
    return 1;
}

}  // namespace palumen
