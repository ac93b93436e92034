// GDI+ pieces of drawing: owners for attributes, paths and brushes, and the
// temporary levels a drawing makes (a crop, a two-colour or opaque copy).
#pragma once

#include <memory>
#include <optional>

#include "raster/core/bitmap_over_pixels.h"
#include "raster/core/draw_geometry.h"
#include "raster/core/two_colour.h"
#include "raster/store/level_builder.h"

namespace palumen {

namespace detail {
inline void dispose_attributes(Gdiplus::GpImageAttributes* a) { Gdiplus::DllExports::GdipDisposeImageAttributes(a); }
inline void delete_path(Gdiplus::GpPath* p) { Gdiplus::DllExports::GdipDeletePath(p); }
inline void delete_brush(Gdiplus::GpBrush* b) { Gdiplus::DllExports::GdipDeleteBrush(b); }
}  // namespace detail

using unique_gp_attributes = support::unique_handle<Gdiplus::GpImageAttributes*, detail::dispose_attributes>;
using unique_gp_path = support::unique_handle<Gdiplus::GpPath*, detail::delete_path>;
using unique_gp_brush = support::unique_handle<Gdiplus::GpBrush*, detail::delete_brush>;

// A bitmap with the pixels under it (when they are ours).
using TemporaryLevel = raster::BitmapOverPixels<unique_gp_bitmap, std::unique_ptr<PixelDescriptor>>;

// A level's bitmap and, when it has one, its descriptor.
struct LevelView {
    Gdiplus::GpBitmap* bitmap = nullptr;
    const PixelDescriptor* descriptor = nullptr;
    LevelView() = default;
    LevelView(Gdiplus::GpBitmap* b, const PixelDescriptor* d) : bitmap(b), descriptor(d) {}
    explicit LevelView(const TemporaryLevel& t) : bitmap(t.bitmap.get()), descriptor(t.descriptor.get()) {}
    Gdiplus::PixelFormat Format() const;
    std::uint32_t Width() const;
    std::uint32_t Height() const;
};

// Copies a rectangle of a level: 16-bit grey and 32-bit levels as they are,
// 1-, 4- and 8-bit indices with their palette (1- and 4-bit crops start on
// a whole byte, so `crop.x` may move left), anything else as 32-bit ARGB.
std::optional<TemporaryLevel> CropLevel(const LevelView& level, raster::CropRect& crop);

// 16-bit grey or 1-bit level in the two colours as 32-bit ARGB.
std::optional<TemporaryLevel> TwoColourLevel(const LevelView& level, const raster::TwoColours& colours);

// A copy with alpha 255 everywhere when the level has an alpha channel, so
// that source-copy and source-over compositing give the same pixels;
// nothing when the level is opaque already.
std::optional<TemporaryLevel> OpaqueLevel(const LevelView& level);

// Colour matrix and gamma, or nothing (null attributes) when neutral.
unique_gp_attributes AttributesFor(int brightness, int contrast, int fade);

// 0xFFRRGGBB of a host colour 0x00BBGGRR.
Gdiplus::ARGB ToArgb(std::uint32_t host_colour);

}  // namespace palumen
