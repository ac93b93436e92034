/*
 * Draws the image file named in a host frame record into the device context the record points to,
 * through GDI+. DrawImageIntoFrame reads the record's pointers, wraps the DC in a GDI+ graphics,
 * resolves and opens the image and measures the clip box. Then, under a StoreLock, it hands off to
 * DrawLevel. DrawLevel selects a level for that area, swaps in converted copies where its format
 * needs them, fits it into the target and draws it with the record's brightness, contrast and
 * fade.
 */
#include <cstdint>

#include "host_interface/sds.h"
#include "raster/core/record_layouts.h"
#include "raster/draw/gdiplus_drawing.h"
#include "raster/draw/view_drawing.h"
#include "raster/store/image_files.h"
#include "raster/store/image_store.h"

namespace palumen {
namespace {

using namespace Gdiplus;
namespace gdip = Gdiplus::DllExports;
using raster::ReadField;
namespace layout = raster::frame_record;

// Pointers are kept in the record as 32-bit fields: the value is read with ReadField and widened
// through uintptr_t before it becomes a T*.
template <typename T>
T* PointerField(const void* record, std::size_t offset) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(ReadField<std::uint32_t>(record, offset)));
}

// The image released on every way out, kept cached until the next purge.
struct ReleaseWithoutDestroy {
    void operator()(ImageRecord* image) const { ReleaseImage(image, false); }
};

// Every failure here returns without drawing and without a result, so DrawImageIntoFrame still
// reports true; the optionals keep alive the copies that `level` points into until the draw is
// done.
void DrawLevel(GpGraphics* graphics, ImageRecord& image, const raster::FrameRect& target, double area_width,
               double area_height, const void* record) {
    SelectedLevel selected;
    GpBitmap* level_bitmap = SelectLevel(image, area_width, area_height, selected);
    if (!level_bitmap) return;
    LevelView level(level_bitmap, selected.descriptor);
    std::optional<TemporaryLevel> emphasised, converted;
    // Only a mono selection at 16-bit grey gets the emphasised copy, and a failure to build it
    // abandons the draw.
    if (selected.mono && level.Format() == PixelFormat16bppGrayScale) {
        // A copy of the whole grey level with line emphasis, in the default colours.
        TemporaryLevel copy;
        copy.bitmap = BuildLevel(level.bitmap, level.descriptor, level.Width(), level.Height(), false, copy.descriptor, true);
        if (!copy.bitmap) return;
        emphasised = std::move(copy);
        level = LevelView(*emphasised);
    }
    // A 1-bit full image shows in its own palette; only a grey level, which
    // has no colours of its own, takes the default pair.
    const PixelFormat format = level.Format();
    // A grey level becomes a 32-bit two-colour level, and the draw stops if that fails;
    // OpaqueLevel gives nothing for formats without alpha, so those are drawn as they are.
    if (format == PixelFormat16bppGrayScale) {
        if (!(converted = TwoColourLevel(level, raster::TwoColours{}))) return;
        level = LevelView(*converted);
    } else if ((converted = OpaqueLevel(level))) {
        level = LevelView(*converted);
    }
    auto destination = raster::FitIntoFrame(target, level.Width(), level.Height());
    if (!destination) return;
    // Neutral settings give empty attributes, which reach GdipDrawImageRectRect as null, so the
    // level is drawn unadjusted.
    unique_gp_attributes attributes =
        AttributesFor(ReadField<std::int32_t>(record, layout::kBrightness), ReadField<std::int32_t>(record, layout::kContrast),
                      ReadField<std::int32_t>(record, layout::kFade));
    gdip::GdipSetInterpolationMode(graphics, InterpolationModeLowQuality);
    gdip::GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
    gdip::GdipSetSmoothingMode(graphics, SmoothingModeNone);
    gdip::GdipSetPixelOffsetMode(graphics, PixelOffsetModeHighSpeed);
    // The whole level, from (0,0) to its size in pixels, is stretched onto the fitted destination.
    gdip::GdipDrawImageRectRect(graphics, level.bitmap, static_cast<REAL>(destination->left),
                                static_cast<REAL>(destination->top),
                                static_cast<REAL>(destination->right - destination->left),
                                static_cast<REAL>(destination->bottom - destination->top), 0, 0,
                                static_cast<REAL>(level.Width()), static_cast<REAL>(level.Height()), UnitPixel,
                                attributes.get(), nullptr, nullptr);
}

}  // namespace

// False when the record, its pointers, the DC, GDI+, the graphics, the path or the image is
// missing; true once the image is open, whether or not anything was drawn.
bool DrawImageIntoFrame(const void* record) {
    if (!record) return false;
    const auto* object = PointerField<const std::uint8_t>(record, layout::kDeviceContextObject);
    const char* name = PointerField<const char>(record, layout::kFileName);
    if (!object || !name) return false;
    auto dc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(ReadField<std::uint32_t>(object, layout::kDeviceContextInObject)));
    if (!dc || !EnsureGdiplus()) return false;
    unique_gp_graphics graphics;
    if (gdip::GdipCreateFromHDC(dc, graphics.put()) != Ok) return false;
    const ResolvedPath resolved = ResolveImagePath(name);
    if (!resolved.found) return false;

    // ReleaseWithoutDestroy makes every return below release the image.
    std::unique_ptr<ImageRecord, ReleaseWithoutDestroy> image(OpenImage(resolved.path.c_str()));
    if (!image) return false;
    RECT box{};
    // SelectLevel gets the clip box's size when the clip is a non-empty region, otherwise 256 x
    // 256.
    double area_width = 256, area_height = 256;
    const int clip = GetClipBox(dc, &box);
    if (clip != NULLREGION && clip != ERROR && box.right > box.left && box.bottom > box.top)
        area_width = box.right - box.left, area_height = box.bottom - box.top;
    const raster::FrameRect target{ReadField<std::int32_t>(record, layout::kTarget),
                                   ReadField<std::int32_t>(record, layout::kTarget + 4),
                                   ReadField<std::int32_t>(record, layout::kTarget + 8),
                                   ReadField<std::int32_t>(record, layout::kTarget + 12)};
    const bool draw_nothing = ReadField<std::int32_t>(record, layout::kDrawNothing) != 0;
    if (!draw_nothing && target.right > target.left && target.bottom > target.top) {
        StoreLock lock;
        DrawLevel(graphics.get(), *image, target, area_width, area_height, record);
    }
    return true;
}

}  // namespace palumen
