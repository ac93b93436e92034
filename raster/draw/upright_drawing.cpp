/*
 * Draws a level into a view picture, either upright (a scaled rectangle) or turned (a
 * parallelogram given by projected corners). Pixels come from a kept scaled copy when the view
 * averages the level down, which CopyFor finds or makes; otherwise LevelPixels reads the part of
 * the level under the view. Grey samples are resampled to 16-bit coverage, given line emphasis if
 * asked, and converted to the request's two colours. Colour samples are copied straight in. Both
 * paths then get the brightness, contrast and fade table and premultiplication. The turned path
 * first reduces a large part, because sampling there reads only the nearest pixels.
 */
#include "raster/draw/upright_drawing.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <optional>
#include <vector>

#include "raster/core/line_emphasis.h"
#include "raster/core/view_colours.h"
#include "raster/draw/scaled_copies.h"

namespace palumen {
namespace {

using namespace Gdiplus;

// The level pixels a drawing reads: straight from the level's own buffer,
// or locked out of its bitmap (the full image) in a layout we resample.
class LevelPixels {
public:
    // `part` is the rectangle wanted; it may move left to a whole byte for
    // 1-bit pixels.
    bool Open(const LevelView& level, bool mono, raster::CropRect& part) {
        // Fast path: a level with its own pixel buffer is read in place, with no lock. Only 16-bit
        // grey, and 32-bit ARGB when not mono, are accepted; any other format returns false
        // instead of falling back to the bitmap.
        if (level.descriptor && level.descriptor->pixels) {
            const BitmapData& d = level.descriptor->data;
            if (d.PixelFormat == PixelFormat16bppGrayScale) {
                pixels_.layout = raster::SourceLayout::Grey16;
            } else if (d.PixelFormat == PixelFormat32bppARGB && !mono) {
                pixels_.layout = raster::SourceLayout::Bgra32;
            } else {
                return false;
            }
            const std::size_t bytes = pixels_.layout == raster::SourceLayout::Grey16 ? 2 : 4;
            // Points at the part's top left, e.g. part (10, 3) of a Grey16 level with stride 2000
            // starts 3 * 2000 + 2 * 10 = 6020 bytes in.
            pixels_.scan0 = static_cast<const std::uint8_t*>(d.Scan0) + static_cast<std::ptrdiff_t>(part.y) * d.Stride +
                            bytes * part.x;
            pixels_.stride = d.Stride;
            pixels_.width = part.width;
            pixels_.height = part.height;
            g_pixels_fetched += std::uint64_t{part.width} * part.height;
            return true;
        }
        if (!level.bitmap) return false;
        const PixelFormat format = level.Format();
        PixelFormat lock_as;
        // Mono reads only a 1-bit indexed bitmap, as coverage bits; any other format fails.
        if (mono) {
            if (format != PixelFormat1bppIndexed) return false;
            lock_as = PixelFormat1bppIndexed;
            pixels_.layout = raster::SourceLayout::Coverage1;
            // Moves the start left to a byte boundary and widens to keep the right edge: x 13,
            // width 20 becomes x 8, width 25. Callers take part.x after Open for this reason.
            const std::uint32_t aligned = part.x / 8 * 8;
            part.width += part.x - aligned;
            part.x = aligned;
        } else if (format == PixelFormat24bppRGB) {
            lock_as = PixelFormat24bppRGB;
            pixels_.layout = raster::SourceLayout::Bgr24;
        } else {
            lock_as = PixelFormat32bppARGB;
            pixels_.layout = raster::SourceLayout::Bgra32;
        }
        // The lock lives in this object, and pixels_ points into its data, so the LevelPixels must
        // outlive every read of pixels().
        locked_.emplace(level.bitmap, lock_as, part.x, part.y, part.width, part.height);
        if (!locked_->ok()) return false;
        pixels_.scan0 = static_cast<const std::uint8_t*>(locked_->data().Scan0);
        pixels_.stride = locked_->data().Stride;
        pixels_.width = part.width;
        pixels_.height = part.height;
        return true;
    }
    const raster::SourcePixels& pixels() const { return pixels_; }

private:
    raster::SourcePixels pixels_;
    std::optional<LockedPixels> locked_;
};

// Whether LevelPixels reads the level as grey (its view layout): 16-bit
// grey levels, and the 1-bit full image of a two-colour image.
bool ReadsAsGrey(const LevelView& level, bool mono) {
    // Must match the layouts Open chooses: in place, only 16-bit grey is grey; from the bitmap,
    // only mono (Coverage1) is grey. It picks a copy's 2- or 4-byte pixels.
    if (level.descriptor && level.descriptor->pixels) return level.descriptor->data.PixelFormat == PixelFormat16bppGrayScale;
    return mono;
}

// The whole pixels under the source rectangle with one of margin, inside the level.
raster::CropRect PartUnder(const raster::SourceRect& source, std::uint32_t level_width, std::uint32_t level_height) {
    // Example: source x 10.3, width 5.4 gives x = 9 and right = ceil(15.7) + 1 = 17, so 8 pixels.
    // The clamps keep at least one pixel inside the level even when the rectangle lies outside it.
    const double x = std::clamp(std::floor(source.x) - 1, 0.0, level_width - 1.0);
    const double y = std::clamp(std::floor(source.y) - 1, 0.0, level_height - 1.0);
    const double right = std::clamp(std::ceil(source.x + source.width) + 1, x + 1, double(level_width));
    const double bottom = std::clamp(std::ceil(source.y + source.height) + 1, y + 1, double(level_height));
    return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(right - x),
            static_cast<std::uint32_t>(bottom - y)};
}

// Reductions are what a kept copy serves: the view's pixels average the
// level's, and so do the copy's.
bool AveragesLevel(raster::ViewFilter filter, double ratio_x, double ratio_y) {
    // Smooth averages any reduction on both axes; bilinear counts only past a reduction of the
    // square root of two on both. Every other filter never uses copies.
    constexpr double kBilinearReductionLimit = 1.4142135623730951;
    if (filter == raster::ViewFilter::kSmooth) return ratio_x > 1 && ratio_y > 1;
    return filter == raster::ViewFilter::kBilinear && ratio_x > kBilinearReductionLimit &&
           ratio_y > kBilinearReductionLimit;
}

// A kept copy from which `view` may be resampled (reduced at most `widest`
// times), made now when none is kept; null when no copy can serve it.
const ScaledCopy* CopyFor(const UprightRequest& request, const ViewOfLevel& view, double widest, double narrowest = 1.0) {
    // A kept copy is tried first; only when none fits is a copy planned, which fails for a view
    // that is not a reduction or too large.
    if (const ScaledCopy* kept = FindScaledCopy(request.level_key, view, widest, narrowest)) return kept;
    const std::uint32_t level_width = request.level.Width(), level_height = request.level.Height();
    auto plan = PlanScaledCopy(view, level_width, level_height);
    if (!plan) return nullptr;
    // A turned view samples its copy wherever its grid lies.
    const ScaledCopy* kept = AlignToKeptCopy(request.level_key, *plan, narrowest < 1);
    // Called by MakeScaledCopy for each band not taken from the kept copy. Each call opens the
    // level only under those copy pixels and always resamples with kSmooth. MappingOfCopy uses
    // part.x after Open, since Open may move it for 1-bit pixels.
    auto resample = [&](const raster::PixelSpan& pixels, std::uint8_t* out, std::ptrdiff_t stride) {
        raster::CropRect part = PartUnderCopyPixels(*plan, pixels, level_width, level_height);
        LevelPixels level;
        if (!level.Open(request.level, request.mono, part)) return false;
        return raster::ResampleToView(level.pixels(), MappingOfCopy(*plan, part.x, part.y), pixels,
                                      raster::ViewFilter::kSmooth, out, stride);
    };
    return MakeScaledCopy(request.level_key, *plan, ReadsAsGrey(request.level, request.mono), kept, resample,
                          level_width, level_height);
}

}  // namespace

// False when the level is empty, the picture has no bits, or reading, resampling or conversion
// fails. True with nothing drawn when the view misses every pixel.
bool DrawUprightIntoPicture(const UprightRequest& request, ViewPicture& picture, const RECT& area) {
    const std::uint32_t level_width = request.level.Width(), level_height = request.level.Height();
    if (level_width == 0 || level_height == 0 || !picture.bits()) return false;
    const raster::SourceRect& source_rect = request.source;
    // The area is clipped to the picture, since it may reach past it.
    const raster::PixelSpan view{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                                 std::min<LONG>(area.right, picture.width()), std::min<LONG>(area.bottom, picture.height())};
    const raster::UprightMapping on_view{source_rect.x, source_rect.y, source_rect.width, source_rect.height,
                                         request.box.left, request.box.top, request.box.width, request.box.height};
    const auto span = raster::CoveredPixels(on_view, view);

    // The pixels to resample: a kept copy near the view's scale, else the
    // part of the level under the view.
    raster::SourcePixels source;
    raster::UprightMapping mapping;
    LevelPixels level;
    const ScaledCopy* copy = nullptr;
    // Copies serve only averaging reductions. Widest 2.0 lets the view reduce a copy at most twice
    // further.
    if (span && request.scaled_copies &&
        AveragesLevel(request.filter, source_rect.width / request.box.width, source_rect.height / request.box.height)) {
        const ViewOfLevel view_of_level{source_rect.x, source_rect.y, source_rect.width, source_rect.height,
                                        request.box.left, request.box.top, request.box.width, request.box.height, *span};
        if ((copy = CopyFor(request, view_of_level, 2.0))) {
            source = copy->Pixels();
            mapping = MappingInCopy(*copy, view_of_level);
        }
    }
    // Example: source x 10.3 read from part.x 9 gives a mapping source x of 10.3 - 9 - 0.5 = 0.8.
    if (!copy) {
        raster::CropRect part = PartUnder(source_rect, level_width, level_height);
        if (!level.Open(request.level, request.mono, part)) return false;
        source = level.pixels();
        // Level pixel j has its centre at j: the source rectangle's edge lies
        // half a pixel before its first centre.
        mapping = {source_rect.x - part.x - 0.5, source_rect.y - part.y - 0.5, source_rect.width, source_rect.height,
                   request.box.left, request.box.top, request.box.width, request.box.height};
    }
    // An opaque drawing writes every pixel it shows and is copied; anything
    // else is blended from a transparent picture.
    if (!span || request.transparent) picture.Clear();
    if (!span) return true;  // nothing of it falls on a pixel of the view
    const std::ptrdiff_t stride = std::ptrdiff_t{picture.width()} * 4;
    // Picture rows are taken as width * 4 bytes with no padding.
    std::uint8_t* target = picture.bits() + span->top * stride + std::ptrdiff_t{span->left} * 4;
    const std::uint32_t width = span->Width(), height = span->Height();

    // Grey sources (1-bit coverage or 16-bit) go through a 16-bit coverage buffer, since line
    // emphasis and two-colour conversion both work on it.
    if (source.layout == raster::SourceLayout::Coverage1 || source.layout == raster::SourceLayout::Grey16) {
        const auto grey_stride = static_cast<std::ptrdiff_t>(width) * 2;
        // The buffer is shared between draws and only grows, so its contents are scratch.
        std::vector<std::uint8_t>& grey = ViewGreyBuffer(static_cast<std::size_t>(grey_stride) * height);
        if (!raster::ResampleToView(source, mapping, *span, request.filter, grey.data(), grey_stride)) return false;
        if (request.line_emphasis) raster::ApplyLineEmphasis(grey.data(), width, height, static_cast<std::uint32_t>(grey_stride));
        const raster::SourcePixels coverage{grey.data(), grey_stride, width, height, raster::SourceLayout::Grey16, nullptr, 0};
        if (!raster::ConvertTwoColour(coverage, request.colours, target, static_cast<std::uint32_t>(stride))) return false;
    } else {
        if (!raster::ResampleToView(source, mapping, *span, request.filter, target, stride)) return false;
        // An opaque drawing is copied, not blended, so Bgra32 samples get alpha 255.
        if (!request.transparent && source.layout == raster::SourceLayout::Bgra32)
            for (std::uint32_t y = 0; y < height; ++y)
                for (std::uint32_t x = 0; x < width; ++x) target[y * stride + 4 * x + 3] = 255;
    }
    std::optional<raster::ChannelTable> table;
    if (!raster::IsNeutral(request.brightness, request.contrast, request.fade))
        table = raster::ColourTableFor(request.brightness, request.contrast, request.fade);
    // An opaque, neutral drawing skips this pass; a transparent one always needs premultiplying
    // for blending, with a null table when neutral.
    if (table || request.transparent) raster::AdjustAndPremultiply(target, width, height, stride, table ? &*table : nullptr);
    // Only the span is marked opaque; the rest of the picture is left as it was.
    if (!request.transparent) picture.SetOpaquePart({span->left, span->top, span->right, span->bottom});
    return true;
}

bool DrawTurnedIntoPicture(const UprightRequest& request, const raster::ProjectedCorners& corners,
                           const raster::ScreenSize& screen, ViewPicture& picture, const RECT& area) {
    const std::uint32_t level_width = request.level.Width(), level_height = request.level.Height();
    if (level_width == 0 || level_height == 0 || !picture.bits() || !(screen.width > 0) || !(screen.height > 0))
        return false;
    // Sampling reads the four nearest pixels: a part much larger than on
    // screen is first averaged down to about its size there, or read from
    // a kept copy near that size.
    constexpr double kLargest = 1.4142135623730951;
    // At least 1. Example: 4000 source pixels across onto 1000 on screen gives 4, past the square
    // root of two, so the part is reduced.
    const double ratio_x = std::max(1.0, request.source.width / screen.width);
    const double ratio_y = std::max(1.0, request.source.height / screen.height);
    const bool reduce = request.filter != raster::ViewFilter::kNearest && (ratio_x > kLargest || ratio_y > kLargest);
    raster::SourcePixels pixels;
    double x = 0, y = 0, width = 0, height = 0;
    LevelPixels level;
    std::vector<std::uint8_t> reduced;
    const ScaledCopy* copy = nullptr;
    // Copies need both ratios above 1, since PlanScaledCopy plans only reductions on both axes,
    // while reduction needs just one ratio past the limit.
    if (reduce && request.scaled_copies && ratio_x > 1 && ratio_y > 1) {
        // The copy is planned as if the source were shown upright on an across by down box at the
        // origin, e.g. a 4000 x 3000 source at ratios 4 and 3 gives 1000 x 1000.
        const double across = request.source.width / ratio_x, down = request.source.height / ratio_y;
        const raster::PixelSpan whole{0, 0, static_cast<std::int32_t>(std::ceil(across)),
                                      static_cast<std::int32_t>(std::ceil(down))};
        const ViewOfLevel view_of_level{request.source.x, request.source.y, request.source.width, request.source.height,
                                        0, 0, across, down, whole};
        // The size on screen of the part under a turned view moves a little
        // with each pan: a copy up to 2% larger than that is sampled as it is.
        copy = CopyFor(request, view_of_level, kLargest, 1 / 1.02);
        if (copy) {
            // In the copy's own coordinates, where its pixel c has its centre at c + 0.5.
            x = (request.source.x - copy->origin_x) / copy->scale_x + 0.5;
            y = (request.source.y - copy->origin_y) / copy->scale_y + 0.5;
            width = request.source.width / copy->scale_x, height = request.source.height / copy->scale_y;
            pixels = copy->Pixels();
        }
    }
    // Emphasis works in place, so it is done on a window copied out of the kept copy, which later
    // views still read unemphasised. The window is clamped to the copy with one pixel of margin,
    // and x, y move to its origin.
    if (copy && copy->layout == raster::SourceLayout::Grey16 && request.line_emphasis) {
        // Line emphasis stretches the samples of what is drawn: the part of
        // the copy under the view, on a copy of its own.
        const double from_x = std::clamp(std::floor(x) - 1, 0.0, pixels.width - 1.0);
        const double from_y = std::clamp(std::floor(y) - 1, 0.0, pixels.height - 1.0);
        const auto w = static_cast<std::uint32_t>(std::clamp(std::ceil(x + width) + 1, from_x + 1, double(pixels.width)) - from_x);
        const auto h = static_cast<std::uint32_t>(std::clamp(std::ceil(y + height) + 1, from_y + 1, double(pixels.height)) - from_y);
        const auto stride = static_cast<std::ptrdiff_t>(w) * 2;
        reduced.resize(static_cast<std::size_t>(stride) * h);
        for (std::uint32_t row = 0; row < h; ++row)
            std::memcpy(reduced.data() + row * stride,
                        pixels.scan0 + (static_cast<std::ptrdiff_t>(from_y) + row) * pixels.stride + 2 * static_cast<std::ptrdiff_t>(from_x),
                        static_cast<std::size_t>(stride));
        raster::ApplyLineEmphasis(reduced.data(), w, h, static_cast<std::uint32_t>(stride));
        pixels = {reduced.data(), stride, w, h, raster::SourceLayout::Grey16, nullptr, 0};
        x -= from_x, y -= from_y;
    }
    // No copy: the part of the level under the source, with x, y relative to that part.
    if (!copy) {
        raster::CropRect part = PartUnder(request.source, level_width, level_height);
        if (!level.Open(request.level, request.mono, part)) return false;
        pixels = level.pixels();
        x = request.source.x - part.x, y = request.source.y - part.y;
        width = request.source.width, height = request.source.height;
    }
    const bool grey = pixels.layout == raster::SourceLayout::Coverage1 || pixels.layout == raster::SourceLayout::Grey16;
    // Without a copy, the part is averaged down to ceil(size / ratio). Grey with emphasis goes
    // this way even at ratio 1, because emphasis needs a writable 16-bit buffer, not 1-bit
    // coverage.
    if (!copy && (reduce || (grey && request.line_emphasis))) {
        const raster::CropRect part{0, 0, pixels.width, pixels.height};
        const auto w = static_cast<std::uint32_t>(std::max(1.0, std::ceil(part.width / ratio_x)));
        const auto h = static_cast<std::uint32_t>(std::max(1.0, std::ceil(part.height / ratio_y)));
        const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(w) * (grey ? 2 : 4);
        reduced.resize(static_cast<std::size_t>(stride) * h);
        // Maps the whole part onto w by h, with the -0.5 pixel-centre offset used elsewhere.
        const raster::UprightMapping whole{-0.5, -0.5, double(part.width), double(part.height), 0, 0, double(w), double(h)};
        if (!raster::ResampleToView(pixels, whole, {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)},
                                    raster::ViewFilter::kSmooth, reduced.data(), stride))
            return false;
        if (grey && request.line_emphasis)
            raster::ApplyLineEmphasis(reduced.data(), w, h, static_cast<std::uint32_t>(stride));
        // Rescales source coordinates onto the reduced grid, e.g. 4002 wide at ratio 4 gives w =
        // 1001 and fx = 1001 / 4002.
        const double fx = double(w) / part.width, fy = double(h) / part.height;
        x *= fx, width *= fx, y *= fy, height *= fy;
        pixels = {reduced.data(), stride, w, h, grey ? raster::SourceLayout::Grey16 : raster::SourceLayout::Bgra32,
                  nullptr, 0};
    }

    raster::ParallelogramMapping mapping;
    // The -0.5 puts the source edge half a pixel before the first pixel centre.
    mapping.source_x = x - 0.5, mapping.source_y = y - 0.5, mapping.source_width = width, mapping.source_height = height;
    mapping.top_left[0] = corners.top_left.x, mapping.top_left[1] = corners.top_left.y;
    mapping.top_right[0] = corners.top_right.x, mapping.top_right[1] = corners.top_right.y;
    mapping.bottom_left[0] = corners.bottom_left.x, mapping.bottom_left[1] = corners.bottom_left.y;
    const raster::PixelSpan view{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                                 std::min<LONG>(area.right, picture.width()), std::min<LONG>(area.bottom, picture.height())};
    picture.Clear();  // the corners around a turned image show the view
    const auto span = raster::ParallelogramBox(mapping, view);
    if (!span) return true;
    const std::ptrdiff_t stride = std::ptrdiff_t{picture.width()} * 4;
    bool converted = true;
    // The callback gets one row run at a time. Grey runs are converted to the two colours; colour
    // runs are copied, with alpha 255 when opaque.
    const bool drawn = raster::ResampleParallelogram(
        pixels, mapping, *span, request.filter,
        [&](std::int32_t row, std::int32_t first, std::uint32_t count, const std::uint8_t* samples) {
            std::uint8_t* target = picture.bits() + row * stride + std::ptrdiff_t{first} * 4;
            if (grey) {
                const raster::SourcePixels run{samples, static_cast<std::ptrdiff_t>(count) * 2, count, 1, raster::SourceLayout::Grey16,
                                               nullptr, 0};
                // converted is ANDed after the call, so a failed run does not stop later runs from
                // being converted.
                converted = raster::ConvertTwoColour(run, request.colours, target, count * 4) && converted;
            } else {
                std::memcpy(target, samples, std::size_t{count} * 4);
                if (!request.transparent)
                    for (std::uint32_t i = 0; i < count; ++i) target[4 * i + 3] = 255;
            }
        });
    if (!drawn || !converted) return false;
    std::optional<raster::ChannelTable> table;
    if (!raster::IsNeutral(request.brightness, request.contrast, request.fade))
        table = raster::ColourTableFor(request.brightness, request.contrast, request.fade);
    std::uint8_t* first_pixel = picture.bits() + span->top * stride + std::ptrdiff_t{span->left} * 4;
    // Always premultiplied, unlike the upright path, because the cleared corners make the picture
    // one that is blended.
    raster::AdjustAndPremultiply(first_pixel, span->Width(), span->Height(), stride, table ? &*table : nullptr);
    return true;
}

}  // namespace palumen
