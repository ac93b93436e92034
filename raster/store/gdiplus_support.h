// GDI+ for the plug-in: started once, on first need, and kept for the life of
// the process (never from DllMain, where the loader lock makes startup and
// shutdown hang); owners for its objects.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "support/win/unique_handle.h"

namespace palumen {

// True once GDI+ runs in this process.
bool EnsureGdiplus();

namespace detail {
inline void dispose_image(Gdiplus::GpBitmap* bitmap) { Gdiplus::DllExports::GdipDisposeImage(bitmap); }
inline void delete_graphics(Gdiplus::GpGraphics* graphics) { Gdiplus::DllExports::GdipDeleteGraphics(graphics); }
}  // namespace detail

using unique_gp_bitmap = support::unique_handle<Gdiplus::GpBitmap*, detail::dispose_image>;
using unique_gp_graphics = support::unique_handle<Gdiplus::GpGraphics*, detail::delete_graphics>;

}  // namespace palumen
