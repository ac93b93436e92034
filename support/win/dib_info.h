// The header of a 32-bit device-independent bitmap with its top row first,
// the layout that pixel buffers here are read and written in.
#pragma once

#include <windows.h>

namespace support {

inline BITMAPINFO top_down_32bit_info(LONG width, LONG height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace support
