// Owners of the GDI+ objects the source loaders and text pages make.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "support/win/unique_handle.h"

namespace tessik {
namespace detail {
inline void DisposeGdiplusImage(Gdiplus::GpImage* image) { Gdiplus::DllExports::GdipDisposeImage(image); }
inline void DeleteGdiplusGraphics(Gdiplus::GpGraphics* graphics) { Gdiplus::DllExports::GdipDeleteGraphics(graphics); }
}  // namespace detail

using unique_gp_image = support::unique_handle<Gdiplus::GpImage*, detail::DisposeGdiplusImage>;
using unique_gp_graphics = support::unique_handle<Gdiplus::GpGraphics*, detail::DeleteGdiplusGraphics>;

}  // namespace tessik
