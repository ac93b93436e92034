/*
 * Draws one image entity into a view's device context from a drawing record. DrawImageEntity reads
 * the device context and image handle from the record, holds the store lock, finds the image and
 * hands both to ViewDrawing. ViewDrawing::Draw reads the entity's group list, may rewrite a stale
 * size, and projects the image and its clip boundary into view pixels through the record's matrix.
 * It then fills a clip polygon, fills an outline, or draws pixels. Pixel drawing selects a reduced
 * level for the image's screen size and reuses a kept view picture when its key matches. Otherwise
 * it draws with its own pixels or with GDI+, into a new picture or straight onto the view.
 */
#include "raster/draw/view_drawing.h"

#include <cmath>
#include <vector>

#include "host_interface/sds.h"
#include "raster/core/record_layouts.h"
#include "raster/draw/gdiplus_drawing.h"
#include "raster/draw/scaled_copies.h"
#include "raster/draw/upright_drawing.h"
#include "raster/draw/view_pictures.h"
#include "raster/sds/result_lists.h"
#include "raster/store/image_store.h"

namespace palumen {
namespace {

using namespace Gdiplus;
namespace gdip = Gdiplus::DllExports;
using raster::ReadField;
namespace layout = raster::draw_record;

// Bits of the group 70 display value; Mode values come from the record's mode field, and the two
// outline modes fill an area instead of drawing pixels.
constexpr short kShowImage = 1, kUseClipping = 4, kTransparency = 8;
enum Mode { kImage = 0, kFastImage = 1, kSolidOutline = 2, kHatchedOutline = 3 };

// What a drawing reads from the IMAGE entity.
struct ImageEntity {
    // Kept as doubles from group 13 so that Draw can reject negative, huge or NaN sizes before
    // converting them.
    double pixel_width = 0, pixel_height = 0;
    // These defaults are always overwritten, because ReadEntity returns nothing unless every one
    // of these groups is present.
    short display = 0, clipping = 0, brightness = 50, contrast = 50, fade = 0, boundary_type = 1;
    std::array<double, 3> origin{}, u{}, v{};
    // Taken from group 91 as it stands and passed to MakeClipBoundary; it is not checked against
    // vertices.size().
    std::int32_t vertex_count = 0;
    std::vector<raster::ViewPoint> vertices;
};

// Returns nothing when any required group is missing, including group 340, which is only checked
// for presence; having no group 14 points is allowed and gives no vertices.
std::optional<ImageEntity> ReadEntity(sds_resbuf* list) {
    auto size = PointOf(list, 13);
    auto display = ShortOf(list, 70), clipping = ShortOf(list, 280), brightness = ShortOf(list, 281),
         contrast = ShortOf(list, 282), fade = ShortOf(list, 283), type = ShortOf(list, 71);
    auto u = PointOf(list, 11), v = PointOf(list, 12), origin = PointOf(list, 10);
    auto count = LongOf(list, 91);
    if (!size || !FindGroup(list, 340) || !display || !clipping || !brightness || !contrast || !fade || !type || !u ||
        !v || !origin || !count)
        return std::nullopt;
    ImageEntity e;
    e.pixel_width = (*size)[0], e.pixel_height = (*size)[1];
    e.display = *display, e.clipping = *clipping, e.brightness = *brightness, e.contrast = *contrast;
    e.fade = *fade, e.boundary_type = *type;
    e.origin = *origin, e.u = *u, e.v = *v;
    e.vertex_count = static_cast<std::int32_t>(*count);
    // Each group 14 point in list order, keeping only x and y.
    for (const auto& p : PointsOf(list, 14)) e.vertices.push_back({p[0], p[1]});
    return e;
}

// DrawPixels casts the value of raster::Interpolation straight to a GDI+ InterpolationMode, so
// these two values must match.
static_assert(static_cast<int>(raster::Interpolation::kLowQuality) == InterpolationModeLowQuality &&
              static_cast<int>(raster::Interpolation::kHighQuality) == InterpolationModeHighQuality);

// The view's pixels: the device context's clip box, else the view window's
// client area; nothing when the clip region is empty.
std::optional<raster::ViewRect> ViewRectangle(HDC dc) {
    RECT box{};
    const int kind = GetClipBox(dc, &box);
    // An empty clip region means no pixel of the view can change, so nothing is drawn.
    if (kind == NULLREGION) return std::nullopt;
    // When the clip box cannot be read, the whole client area of the view window is used instead.
    if (kind == ERROR) {
        HWND__* window = nullptr;
        if (sds_getviewhwnd(&window) != RTNORM || !window || !GetClientRect(window, &box)) return std::nullopt;
    }
    // A zero-width or inverted box is treated like an empty view.
    if (box.right <= box.left || box.bottom <= box.top) return std::nullopt;
    // Counted inclusive, one pixel past the box on the right and bottom.
    return raster::ViewRect{double(box.left), double(box.top), double(box.right), double(box.bottom)};
}

// Narrows to float, the precision GDI+ works in.
PointF ToPointF(raster::ViewPoint p) { return PointF(static_cast<REAL>(p.x), static_cast<REAL>(p.y)); }

// One drawing of one record. It keeps references to the record and the image, so it lives only for
// the call in DrawImageEntity, under its store lock. Draw is meant to be called once, because it
// appends to clip_polygon_ without clearing it.
class ViewDrawing {
public:
    // Reads the 3x3 matrix row by row and then the translation, 8 bytes per double.
    ViewDrawing(const void* record, HDC dc, ImageRecord& image) : record_(record), dc_(dc), image_(image) {
        mode_ = ReadField<std::int32_t>(record, layout::kMode);
        for (int i = 0; i < 9; ++i) matrix_[i] = ReadField<double>(record, layout::kMatrix + 8 * i);
        for (int i = 0; i < 3; ++i) translation_[i] = ReadField<double>(record, layout::kTranslation + 8 * i);
    }

    int Draw() {
        // The entity name is read as two 32-bit halves of the record field.
        long name[2] = {ReadField<std::int32_t>(record_, layout::kEntityName),
                        ReadField<std::int32_t>(record_, layout::kEntityName + 4)};
        unique_list list(sds_entget(name));
        std::optional<ImageEntity> entity = list ? ReadEntity(list.get()) : std::nullopt;
        // An entity that cannot be read counts as nothing drawn, which ages the image's levels.
        if (!entity) return NothingDrawn();
        entity_ = *entity;
        // After a size rewrite nothing is drawn now; the rewritten entity is drawn next time.
        if (RepairSize(list.get())) return RTNORM;
        // A hidden image returns without ageing its levels, unlike NothingDrawn.
        if (!(entity_.display & kShowImage)) return RTNORM;
        // A size no image has (negative, not a number, beyond 2^30) draws nothing.
        constexpr double kLargestSide = 1 << 30;
        // Written as a negated conjunction so that a NaN fails every comparison and is rejected; a
        // width of 0.5 or 2e9 is rejected too.
        if (!(entity_.pixel_width >= 1 && entity_.pixel_width <= kLargestSide && entity_.pixel_height >= 1 &&
              entity_.pixel_height <= kLargestSide))
            return NothingDrawn();
        // Truncates, so a size of 640.7 gives 640.
        width_ = static_cast<std::uint32_t>(entity_.pixel_width);
        height_ = static_cast<std::uint32_t>(entity_.pixel_height);

        clip_ = {};
        // A clip boundary is used only when the clipping group is non-zero and display bit 4 is
        // set.
        if (entity_.clipping != 0 && (entity_.display & kUseClipping))
            clip_ = raster::MakeClipBoundary(entity_.boundary_type, entity_.vertex_count, entity_.vertices, width_,
                                             height_);
        const raster::ImageRegion region =
            clip_.kind == raster::ClipKind::none ? raster::WholeImage(width_, height_) : raster::BoundingRegion(clip_.vertices);
        auto view = ViewRectangle(dc_);
        // No view rectangle returns without ageing the levels.
        if (!view) return RTNORM;
        auto project = [this](double x, double y, raster::ViewPoint& out) { return Project(x, y, out); };
        auto visible = raster::VisiblePart(region, *view, project);
        if (!visible) return NothingDrawn();
        auto corners = raster::ProjectRegion(*visible, project);
        if (!corners) return NothingDrawn();
        // Every clip vertex must project; if one fails, the whole image is dropped rather than
        // drawn with a partial polygon.
        for (const raster::ViewPoint& vertex : clip_.vertices) {
            raster::ViewPoint p;
            if (!Project(vertex.x, vertex.y, p)) return NothingDrawn();
            // Clip vertices are projected in single precision.
            clip_polygon_.push_back(PointF(static_cast<REAL>(p.x), static_cast<REAL>(p.y)));
        }

        // The outline-only flag takes precedence over the mode.
        const bool outline_only = ReadField<std::int32_t>(record_, layout::kOutlineOnly) != 0;
        if (outline_only) return DrawOutlineOnly();
        if (mode_ == kSolidOutline || mode_ == kHatchedOutline) return DrawOutline();
        return DrawPixels(*visible, *corners);
    }

private:
    // Ages the image's levels when this view uses none of them; DrawPixels clears the ageing mark
    // instead once it has a level.
    int NothingDrawn() {
        image_.AgeLevels();
        return RTNORM;
    }

    // Maps image pixel (x, y) to its centre, then into drawing space through origin, u and v. It
    // then applies the record's matrix and translation, and finally the plane and pixel
    // conversions. For example, pixel (0, 0) starts at origin + 0.5u + 0.5v. It fails if either
    // conversion fails.
    bool Project(double x, double y, raster::ViewPoint& out) const {
        double drawing[3], transformed[3];
        for (int i = 0; i < 3; ++i)
            drawing[i] = entity_.origin[i] + entity_.u[i] * (x + 0.5) + entity_.v[i] * (y + 0.5);
        for (int r = 0; r < 3; ++r)
            transformed[r] = matrix_[3 * r] * drawing[0] + matrix_[3 * r + 1] * drawing[1] +
                             matrix_[3 * r + 2] * drawing[2] + translation_[r];
        sds_point plane;
        if (sds_ucs2rp(transformed, plane) != RTNORM) return false;
        return sds_rp2pix_double(plane, &out.x, &out.y) == RTNORM;
    }

    // The real size differs from group 13: write it and draw next time.
    bool RepairSize(sds_resbuf* list) {
        // A zero width or height means the real size is not known, so group 13 is left alone.
        const double w = image_.width(), h = image_.height();
        // size_update stays true during sds_entmod_ex, so a drawing started from inside that call
        // sees it set and does not rewrite the size again.
        if (image_.size_update || w == 0 || h == 0) return false;
        // The comparison is exact, so any difference at all triggers a rewrite.
        if (w == entity_.pixel_width && h == entity_.pixel_height) return false;
        // Group 13 is known to be present because ReadEntity required it.
        sds_resbuf* size = FindGroup(list, 13);
        size->resval.rpoint[0] = w;
        size->resval.rpoint[1] = h;
        image_.size_update = true;
        sds_entmod_ex(list, 1);
        image_.size_update = false;
        return true;
    }

    // `blend`: source-over compositing. Copying replaces what is under the
    // drawn area, and under a turned image some GDI+ versions copy the
    // empty corners of the bounding box too; pixels drawn without
    // transparency are made opaque first, so both give the same picture.
    unique_gp_graphics Graphics(InterpolationMode interpolation, bool blend) { return Graphics(dc_, interpolation, blend); }

    // Returns an empty handle when GDI+ cannot wrap the device context; every caller then skips
    // drawing. Page units are set to pixels only when the record's pixel-unit field is non-zero.
    unique_gp_graphics Graphics(HDC dc, InterpolationMode interpolation, bool blend) {
        unique_gp_graphics graphics;
        if (gdip::GdipCreateFromHDC(dc, graphics.put()) != Ok) return {};
        gdip::GdipSetInterpolationMode(graphics.get(), interpolation);
        if (ReadField<std::int32_t>(record_, layout::kPixelUnit) != 0) gdip::GdipSetPageUnit(graphics.get(), UnitPixel);
        if (blend) {
            gdip::GdipSetCompositingMode(graphics.get(), CompositingModeSourceOver);
            gdip::GdipSetCompositingQuality(graphics.get(), CompositingQualityAssumeLinear);
        } else {
            gdip::GdipSetCompositingMode(graphics.get(), CompositingModeSourceCopy);
        }
        gdip::GdipSetPixelOffsetMode(graphics.get(), PixelOffsetModeHighSpeed);
        return graphics;
    }

    // Both brushes take the record's background colour. A hatch draws its lines in the inverse RGB
    // value, so 0x000000 gives 0xFFFFFF, over a background of 0x00000000.
    unique_gp_brush Brush(bool hatched) const {
        const std::uint32_t colour = ReadField<std::uint32_t>(record_, layout::kBackgroundColour);
        unique_gp_brush brush;
        if (hatched) {
            const std::uint32_t inverse = (~colour) & 0xFFFFFF;
            GpHatch* hatch = nullptr;
            if (gdip::GdipCreateHatchBrush(HatchStyleDiagonalCross, ToArgb(inverse), 0x00000000, &hatch) == Ok)
                brush.reset(hatch);
        } else {
            GpSolidFill* fill = nullptr;
            if (gdip::GdipCreateSolidFill(ToArgb(colour), &fill) == Ok) brush.reset(fill);
        }
        return brush;
    }

    // The four projected image corners in order around the image. The result is empty when
    // projection fails, and Fill then draws nothing.
    std::vector<PointF> WholeOutline() {
        std::vector<PointF> outline;
        auto corners = raster::ProjectRegion(raster::WholeImage(width_, height_),
                                             [this](double x, double y, raster::ViewPoint& out) { return Project(x, y, out); });
        if (corners)
            outline = {ToPointF(corners->top_left), ToPointF(corners->top_right), ToPointF(corners->bottom_right),
                       ToPointF(corners->bottom_left)};
        return outline;
    }

    // Draws nothing when the brush could not be made or the polygon has fewer than three points.
    void Fill(GpGraphics* graphics, const std::vector<PointF>& polygon, bool hatched) {
        unique_gp_brush brush = Brush(hatched);
        if (brush && polygon.size() >= 3)
            gdip::GdipFillPolygon(graphics, brush.get(), polygon.data(), static_cast<INT>(polygon.size()),
                                  FillModeAlternate);
    }

    // A hatch is drawn over what is there: copying its transparent
    // background would blacken the view between the lines.
    int DrawOutline() {
        unique_gp_graphics graphics = Graphics(InterpolationModeLowQuality, mode_ == kHatchedOutline);
        if (!graphics) return RTNORM;
        // Without a usable clip polygon, the whole image's outline is filled.
        const bool clipped = clip_.kind != raster::ClipKind::none && clip_polygon_.size() > 2;
        Fill(graphics.get(), clipped ? clip_polygon_ : WholeOutline(), mode_ == kHatchedOutline);
        return RTNORM;
    }

    // Only the clip polygon's area, and only when clipping: an image without
    // a clip boundary shows nothing in this kind of drawing.
    int DrawOutlineOnly() {
        const bool clipped = clip_.kind != raster::ClipKind::none && clip_polygon_.size() >= 3;
        if (!clipped) return RTNORM;
        unique_gp_graphics graphics =
            Graphics(InterpolationModeLowQuality, (entity_.display & kTransparency) != 0 || mode_ == kHatchedOutline);
        if (!graphics) return RTNORM;
        Fill(graphics.get(), clip_polygon_, mode_ == kHatchedOutline);
        return RTNORM;
    }

    int DrawPixels(const raster::ImageRegion& visible, const raster::ProjectedCorners& corners) {
        // The screen size of the projected corners of the visible part.
        const raster::ScreenSize screen = raster::OnScreenSize(corners);
        // The level is chosen for the size the whole image has on screen:
        // zoomed in, the visible part is a few pixels of a large image, and a
        // level for the visible part's screen size would be a blur of the whole.
        const double across = visible.right - visible.left, down = visible.top - visible.bottom;
        if (across <= 0 || down <= 0) return NothingDrawn();
        SelectedLevel selected;
        // Example: the visible 100 of 1000 image pixels span 200 screen pixels across, so a level
        // about 2000 pixels wide is asked for.
        GpBitmap* level_bitmap =
            SelectLevel(image_, screen.width * width_ / across, screen.height * height_ / down, selected);
        if (!level_bitmap) return NothingDrawn();
        // A level is in use, so the image's ageing mark is cleared.
        image_.ClearAgingMark();
        const bool transparent = (entity_.display & kTransparency) != 0;

        // Level pixels per image pixel, across and down.
        const double scale_x = double(selected.width) / image_.width(), scale_y = double(selected.height) / image_.height();
        // The source is computed in full image pixels and then scaled into the selected level's
        // pixels.
        raster::SourceRect source = raster::SourceOf(visible, height_, 1.0);
        source.x *= scale_x, source.width *= scale_x, source.y *= scale_y, source.height *= scale_y;

        const raster::DeviceBox box = raster::BoundingBox(corners);
        const bool upright = raster::IsUpright(corners, box);
        const InterpolationMode interpolation = static_cast<InterpolationMode>(DrawingInterpolation());
        const raster::TwoColours colours{ReadField<std::uint32_t>(record_, layout::kInkColour),
                                         ReadField<std::uint32_t>(record_, layout::kBackgroundColour), transparent};

        // Everything below is decided by these: an unchanged view shows the
        // picture drawn last time. Pictures stand only for memory and display
        // device contexts drawn in pixels; any other device is drawn directly.
        const bool pixel_units = ReadField<std::int32_t>(record_, layout::kPixelUnit) != 0;
        RECT area{};
        // A picture is kept only when view pictures exist, the units are pixels and PictureArea
        // finds an area on this device context.
        bool keep = g_view_pictures && pixel_units && PictureArea(dc_, area);
        bool blend_failed = false;
        PictureKey key;
        // The key holds every input that changes the picture; any change, even in a single clip
        // polygon coordinate, gives a different key and a new picture.
        if (keep) {
            key.Add(image_.id()), key.Add(image_.content_serial());
            key.Add(level_bitmap), key.Add(selected.descriptor), key.Add(selected.width), key.Add(selected.height);
            key.Add(selected.mono), key.Add(source), key.Add(screen), key.Add(mode_), key.Add(colours.ink);
            key.Add(colours.background), key.Add(transparent), key.Add(interpolation), key.Add(entity_.brightness);
            key.Add(entity_.contrast), key.Add(entity_.fade), key.Add(upright), key.Add(box), key.Add(corners);
            key.Add(clip_.kind), key.Add(area), key.Add(g_scaled_copies);
            key.AddBytes(clip_polygon_.data(), clip_polygon_.size() * sizeof(PointF));
            // Showing a matching kept picture finishes the drawing.
            if (const ViewPicture* kept = FindViewPicture(key)) {
                if (kept->Show(dc_, area)) return RTNORM;
                // A blend that failed shows nothing: draw directly instead.
                DropViewPicture(kept);
                // Noted so that, if the direct drawing below also fails, the call reports an
                // error.
                keep = false, blend_failed = true;
            }
        }

        LevelView level(level_bitmap, selected.descriptor);
        // A two-colour image whose level is stored as 16-bit grey.
        const bool grey_of_mono = selected.mono && level.Format() == PixelFormat16bppGrayScale;
        // Own pixels are tried only without a polygon clip, which needs a GDI+ clip path, and only
        // when own view pixels are enabled.
        if (keep && clip_.kind != raster::ClipKind::polygon && g_own_view_pixels) {
            if (ViewPicture* picture = NewViewPicture(key, area, false)) {
                UprightRequest request;
                request.level = level;
                request.source = source;
                request.box = box;
                // An upright one-to-one copy uses nearest sampling.
                request.filter = ViewFilterFor(upright && raster::IsPixelCopy(DestinationOf(box), GdiplusSource(source))
                                                   ? InterpolationModeNearestNeighbor
                                                   : interpolation);
                request.mono = selected.mono;
                // Set when a refit would be made for this two-colour level, the same test the GDI+
                // path applies below.
                request.line_emphasis =
                    selected.mono && raster::RefitFor(source, level.Width(), level.Height(), screen, grey_of_mono);
                request.colours = colours;
                request.transparent = transparent;
                request.brightness = entity_.brightness, request.contrast = entity_.contrast, request.fade = entity_.fade;
                request.scaled_copies = g_scaled_copies;
                // Identifies the level regardless of the view, so reduced copies kept of it are
                // found again from other views.
                request.level_key.Add(image_.id()), request.level_key.Add(image_.content_serial());
                request.level_key.Add(level_bitmap), request.level_key.Add(selected.descriptor);
                request.level_key.Add(selected.width), request.level_key.Add(selected.height);
                request.level_key.Add(selected.mono), request.level_key.Add(mode_);
                const bool drawn = upright ? DrawUprightIntoPicture(request, *picture, area)
                                           : DrawTurnedIntoPicture(request, corners, screen, *picture, area);
                if (drawn && picture->Show(dc_, area)) return RTNORM;
                DropViewPicture(picture);
                // A picture that was drawn but failed to show counts as a failed blend; a false
                // return from the draw function only means GDI+ takes over below.
                keep = false, blend_failed = drawn;
            }
        }

        // Declared here so that the temporary levels outlive every LevelView pointing into them
        // until the end of the drawing.
        std::optional<TemporaryLevel> cropped, refitted, converted;
        // Cropping shifts the source by the crop's origin: a crop at x 100 turns source x 130 into
        // 30.
        if (auto crop = raster::CropFor(source, selected.width, selected.height)) {
            if ((cropped = CropLevel(level, *crop))) {
                level = LevelView(*cropped);
                source.x -= crop->x;
                source.y -= crop->y;
            }
        }
        // The level is rebuilt at the refit size and the source is scaled by the same factor.
        // Example: 400 pixels refitted to 200 gives fx 0.5, and source x 30 becomes 15. If the
        // rebuild fails, the level is kept as it was.
        if (auto refit = raster::RefitFor(source, level.Width(), level.Height(), screen, grey_of_mono)) {
            TemporaryLevel built;
            built.bitmap = BuildLevel(level.bitmap, level.descriptor, refit->width, refit->height, mode_ == kFastImage,
                                      built.descriptor, selected.mono);
            if (built.bitmap) {
                const double fx = double(refit->width) / level.Width(), fy = double(refit->height) / level.Height();
                source.x *= fx, source.width *= fx, source.y *= fy, source.height *= fy;
                refitted = std::move(built);
                level = LevelView(*refitted);
            }
        }
        const PixelFormat format = level.Format();
        // Grey and 1-bit levels must be turned into colours; if that fails nothing is drawn, and
        // the levels are not aged.
        if (format == PixelFormat16bppGrayScale || format == PixelFormat1bppIndexed) {
            if (!(converted = TwoColourLevel(level, colours))) return RTNORM;
            level = LevelView(*converted);
        } else if (!transparent) {
            // If the opaque conversion fails, the level is drawn as it is.
            if ((converted = OpaqueLevel(level))) level = LevelView(*converted);
        }

        // Moves the source back half a pixel, so source x 29.5 is passed for 30.
        const raster::DrawRect gdiplus_source = GdiplusSource(source);
        const raster::DrawRect destination = DestinationOf(box);
        // A one-to-one copy gives the same pixels in every mode; Wine's GDI+
        // takes several times longer over a view in its filtered ones. Only
        // in pixel units: other page units scale to the device.
        const InterpolationMode used = pixel_units && upright && raster::IsPixelCopy(destination, gdiplus_source)
                                           ? InterpolationModeNearestNeighbor
                                           : interpolation;
        // The same attributes carry brightness, contrast and fade on the picture path and on the
        // direct path.
        unique_gp_attributes attributes = AttributesFor(entity_.brightness, entity_.contrast, entity_.fade);
        // Always blends. Only polygon clips get a clip path here; other clip kinds are limited
        // only by the region chosen in Draw.
        auto draw_onto = [&](HDC target) -> GpStatus {
            unique_gp_graphics graphics = Graphics(target, used, true);
            if (!graphics) return GenericError;
            unique_gp_path clip_path;
            if (clip_.kind == raster::ClipKind::polygon && clip_polygon_.size() > 2 &&
                gdip::GdipCreatePath(FillModeAlternate, clip_path.put()) == Ok) {
                gdip::GdipAddPathPolygon(clip_path.get(), clip_polygon_.data(), static_cast<INT>(clip_polygon_.size()));
                gdip::GdipSetClipPath(graphics.get(), clip_path.get(), CombineModeReplace);
            }
            const REAL sx = gdiplus_source.x, sy = gdiplus_source.y, sw = gdiplus_source.width, sh = gdiplus_source.height;
            if (upright)
                return gdip::GdipDrawImageRectRect(graphics.get(), level.bitmap, destination.x, destination.y,
                                                   destination.width, destination.height, sx, sy, sw, sh, UnitPixel,
                                                   attributes.get(), nullptr, nullptr);
            // GDI+ takes three corners of the parallelogram and puts the fourth opposite the
            // top-left corner.
            const PointF points[3] = {ToPointF(corners.top_left), ToPointF(corners.top_right),
                                      ToPointF(corners.bottom_left)};
            return gdip::GdipDrawImagePointsRect(graphics.get(), level.bitmap, points, 3, sx, sy, sw, sh, UnitPixel,
                                                 attributes.get(), nullptr, nullptr);
        };

        if (ViewPicture* picture = keep ? NewViewPicture(key, area) : nullptr) {
            const GpStatus status = draw_onto(picture->dc());
            // A drawing that failed is not kept: the next one tries again.
            if (status == Ok && picture->Show(dc_, area)) return RTNORM;
            DropViewPicture(picture);
            // Ok with a failed Show means the picture was drawn but not shown, which counts as a
            // failed blend.
            blend_failed = blend_failed || status == Ok;
        }
        // GDI+ errors are noted and passed over, as everywhere in drawing;
        // only a failed blend that leaves the view without the image is reported.
        const GpStatus status = draw_onto(dc_);
        // Errors in the direct drawing are reported only after a failed blend.
        return status != Ok && blend_failed ? RTERROR : RTNORM;
    }

    // The half-pixel shift turns the source into the corner-based rectangle that GDI+ expects.
    static raster::DrawRect GdiplusSource(const raster::SourceRect& source) {
        return {static_cast<REAL>(source.x - 0.5), static_cast<REAL>(source.y - 0.5), static_cast<REAL>(source.width),
                static_cast<REAL>(source.height)};
    }
    static raster::DrawRect DestinationOf(const raster::DeviceBox& box) {
        return {static_cast<REAL>(box.left), static_cast<REAL>(box.top), static_cast<REAL>(box.width),
                static_cast<REAL>(box.height)};
    }
    // Nearest maps to kNearest and low quality to kBilinear; every other mode gives kSmooth.
    static raster::ViewFilter ViewFilterFor(InterpolationMode mode) {
        if (mode == InterpolationModeNearestNeighbor) return raster::ViewFilter::kNearest;
        return mode == InterpolationModeLowQuality ? raster::ViewFilter::kBilinear : raster::ViewFilter::kSmooth;
    }

    const void* record_;
    HDC dc_;
    // Points into the image store, so it stays valid only while DrawImageEntity holds the
    // StoreLock.
    ImageRecord& image_;
    int mode_ = kImage;
    double matrix_[9] = {};
    double translation_[3] = {};
    ImageEntity entity_;
    // The truncated pixel size, set in Draw after the size check.
    std::uint32_t width_ = 0, height_ = 0;
    raster::ClipBoundary clip_;
    // Clip vertices in view pixels, in float, filled in Draw and used both as a fill polygon and
    // as a clip path.
    std::vector<PointF> clip_polygon_;
};

}  // namespace

// A null record or a null device context draws nothing and still returns RTNORM; a GDI+ startup
// failure returns RTERROR.
int DrawImageEntity(const void* record) {
    if (!record) return RTNORM;
    // The device context is stored as a 32-bit field and zero-extended to a handle.
    auto dc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(ReadField<std::uint32_t>(record, layout::kDeviceContext)));
    if (!dc) return RTNORM;
    if (!EnsureGdiplus()) return RTERROR;
    // The whole drawing holds the store: the level it draws stays alive.
    StoreLock lock;
    // FindImage checks the handle against the store rather than following it directly.
    ImageRecord* image =
        FindImage(reinterpret_cast<void*>(static_cast<std::uintptr_t>(ReadField<std::uint32_t>(record, layout::kImageHandle))));
    if (!image) return RTERROR;  // a stale or foreign handle is never followed
    return ViewDrawing(record, dc, *image).Draw();
}

// Reads group 71 of the ACAD_IMAGE_VARS dictionary; when the dictionary or the group is missing,
// InterpolationFor receives no value.
int DrawingInterpolation() {
    sds_name dictionary;
    std::optional<short> quality;
    if (sds_namedobjdict(dictionary) == RTNORM) {
        unique_list variables(sds_dictsearch(dictionary, "ACAD_IMAGE_VARS", 0));
        if (variables) quality = ShortOf(variables.get(), 71);
    }
    return static_cast<int>(raster::InterpolationFor(quality));
}

}  // namespace palumen
