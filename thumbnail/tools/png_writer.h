// Saves a bitmap handle as a PNG file through GDI+ (for looking at thumbnails).
#pragma once

#include <windows.h>

#include <string>

namespace vespari {
bool save_bitmap_as_png(HBITMAP bitmap, const std::wstring& path);
}
