// The image information record the host reads: a fixed byte layout.
//
//   0  int32   bits per pixel (-1 for pixel formats without an entry)
//   4  int32   colour kind
//   8  uint32  file size in bytes
//  12  int32   format code (left as it was for unknown file formats)
//  16  uint32  width    20 uint32 height
//  24  double  horizontal resolution    32 double vertical resolution
//  40  char[100] creation time (UTC, strftime "%#c")
// 140  char[]  resolved path, zero-terminated, at most 256 bytes
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace palumen {

namespace image_info_layout {
constexpr std::size_t kBits = 0, kColourKind = 4, kFileSize = 8, kFormatCode = 12, kWidth = 16, kHeight = 20,
                      kHorizontalResolution = 24, kVerticalResolution = 32, kCreated = 40, kCreatedBytes = 100,
                      kPath = 140;
}  // namespace image_info_layout

struct PixelFormatClass {
    std::int32_t bits;
    std::int32_t colour_kind;
};
PixelFormatClass ClassifyPixelFormat(Gdiplus::PixelFormat format);
// False when the raw format matches no known file format.
bool FormatCodeOf(const GUID& raw_format, std::int32_t& code);

// Fills `info` for the named image: 1 when the file was found, 0 (and
// `info` untouched) when not. Damaged files give zero sizes.
int GetImageInfo(const char* name, void* info);

}  // namespace palumen
