#include "raster/draw/scaled_copies.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <new>

#include "raster/store/image_store.h"
#include "raster/store/level_builder.h"

namespace palumen {
namespace {

// All copies together: the zoom ranges of ten zoom steps in and out of a
// 1280 x 1024 view with their margins (a quarter of the view on each
// side), as 16-bit grey or 24-bit colour, a turned view's included (the
// part of the level under it is up to twice the view's area).
constexpr std::size_t kCopyBytes = 96u << 20;
constexpr double kMargin = 0.25;
// A level this small at the view's scale is copied whole whatever the view
// shows of it (a turned image's part under the view changes with each pan).
constexpr double kWholeLevelPixels = 2.5e6;
// Scales that differ by less than this are the same scale (pans compute
// theirs anew from the view each time).
constexpr double kSameScale = 1e-9;

// Most recently used last.
std::vector<std::unique_ptr<ScaledCopy>> g_copies;
std::vector<std::uint8_t> g_grey;

struct AxisPlan {
    double origin = 0;
    std::uint32_t count = 0;
};

// Copy pixel c shows level coordinate origin + c * scale at its centre, as
// view pixel d shows source + (d - left) * scale: the copy's pixels are the
// view's, further out. `whole`: every pixel whose centre lies inside the
// level at this scale and phase; else those within the margin of the span.
std::optional<AxisPlan> PlanAxis(double source, double scale, double left, std::int32_t first, std::int32_t end,
                                 std::uint32_t level_size, bool whole) {
    const double margin = std::ceil(kMargin * (end - first));
    const double lowest = std::ceil(left - source / scale);
    const double highest = std::ceil(left + (level_size - source) / scale) - 1;
    const double d0 = whole ? lowest : std::max(first - margin, lowest);
    const double d1 = whole ? highest : std::min(end - 1 + margin, highest);
    if (!(d1 >= d0) || d1 - d0 > 1 << 20) return std::nullopt;
    return AxisPlan{source + (d0 - left) * scale, static_cast<std::uint32_t>(d1 - d0 + 1)};
}

// The level pixels under copy pixels 0 .. count - 1 with one of margin.
void PartAxis(double origin, double scale, std::uint32_t count, std::uint32_t level_size, std::uint32_t& first,
              std::uint32_t& size) {
    const double from = std::clamp(std::floor(origin - scale / 2) - 1, 0.0, level_size - 1.0);
    const double to = std::clamp(std::ceil(origin + (count - 1) * scale + scale / 2) + 1, from + 1, double(level_size));
    first = static_cast<std::uint32_t>(from);
    size = static_cast<std::uint32_t>(to - from);
}

// Colour without transparency kept as three bytes a pixel.
void PackOpaque(ScaledCopy& copy) {
    const std::size_t count = std::size_t{copy.width} * copy.height;
    for (std::size_t i = 0; i < count; ++i)
        if (copy.pixels[4 * i + 3] != 255) return;
    std::vector<std::uint8_t> packed(count * 3);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(&packed[3 * i], &copy.pixels[4 * i], 3);
    copy.pixels = std::move(packed);
    copy.layout = raster::SourceLayout::Bgr24;
    copy.stride = static_cast<std::ptrdiff_t>(copy.width * 3);
}

// The copies of an image that goes (their key begins with its id).
void ForgetCopiesOfImage(std::uint64_t id) {
    PictureKey image;
    image.Add(id);
    std::erase_if(g_copies, [&](const auto& copy) { return copy->level.BeginsWith(image); });
}

void Touch(std::size_t i) {
    std::rotate(g_copies.begin() + static_cast<std::ptrdiff_t>(i), g_copies.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                g_copies.end());
}

}  // namespace

bool g_scaled_copies = true;

raster::SourcePixels ScaledCopy::Pixels() const {
    return {pixels.data(), stride, width, height, layout, nullptr, 0};
}

raster::UprightMapping MappingInCopy(const ScaledCopy& copy, const ViewOfLevel& view) {
    raster::UprightMapping m{(view.source_x - copy.origin_x) / copy.scale_x, (view.source_y - copy.origin_y) / copy.scale_y,
                             view.source_width / copy.scale_x, view.source_height / copy.scale_y,
                             view.left, view.top, view.width, view.height};
    // The copy's own scale: one copy pixel a view pixel exactly, so a pan
    // by whole pixels copies them.
    if (std::fabs(m.source_width / m.width - 1) < kSameScale) m.source_width = m.width;
    if (std::fabs(m.source_height / m.height - 1) < kSameScale) m.source_height = m.height;
    return m;
}

const ScaledCopy* FindScaledCopy(const PictureKey& level, const ViewOfLevel& view, double widest, double narrowest) {
    const double scale_x = view.source_width / view.width, scale_y = view.source_height / view.height;
    for (std::size_t i = g_copies.size(); i-- > 0;) {
        const ScaledCopy& copy = *g_copies[i];
        if (!(copy.level == level)) continue;
        const double step_x = scale_x / copy.scale_x, step_y = scale_y / copy.scale_y;
        if (step_x < narrowest - kSameScale || step_y < narrowest - kSameScale || step_x >= widest || step_y >= widest)
            continue;
        const raster::UprightMapping m = MappingInCopy(copy, view);
        const double sx = m.source_width / m.width, sy = m.source_height / m.height;
        // Copy coordinates of the first and last view pixels' centres, and
        // how far their taps reach: half a step, and one pixel for sampling.
        const double x0 = m.source_x + (view.span.left - m.left) * sx, x1 = m.source_x + (view.span.right - 1 - m.left) * sx;
        const double y0 = m.source_y + (view.span.top - m.top) * sy, y1 = m.source_y + (view.span.bottom - 1 - m.top) * sy;
        const double reach_x = std::max(sx / 2, 1.0), reach_y = std::max(sy / 2, 1.0);
        constexpr double kSlack = 1e-6;
        if (!copy.left_edge && x0 - reach_x < -0.5 - kSlack) continue;
        if (!copy.top_edge && y0 - reach_y < -0.5 - kSlack) continue;
        if (!copy.right_edge && x1 + reach_x > copy.width - 0.5 + kSlack) continue;
        if (!copy.bottom_edge && y1 + reach_y > copy.height - 0.5 + kSlack) continue;
        Touch(i);
        return g_copies.back().get();
    }
    return nullptr;
}

std::optional<CopyPlan> PlanScaledCopy(const ViewOfLevel& view, std::uint32_t level_width, std::uint32_t level_height) {
    if (!(view.width > 0) || !(view.height > 0) || level_width == 0 || level_height == 0) return std::nullopt;
    const double scale_x = view.source_width / view.width, scale_y = view.source_height / view.height;
    if (!std::isfinite(scale_x) || !std::isfinite(scale_y) || !(scale_x > 1) || !(scale_y > 1)) return std::nullopt;
    auto across = PlanAxis(view.source_x, scale_x, view.left, view.span.left, view.span.right, level_width, false);
    auto down = PlanAxis(view.source_y, scale_y, view.top, view.span.top, view.span.bottom, level_height, false);
    if (!across || !down) return std::nullopt;
    // A level not much larger than the view at this scale is copied whole:
    // every pan then finds it.
    const auto whole_across = PlanAxis(view.source_x, scale_x, view.left, view.span.left, view.span.right, level_width, true);
    const auto whole_down = PlanAxis(view.source_y, scale_y, view.top, view.span.top, view.span.bottom, level_height, true);
    const double span_pixels = double(view.span.Width()) * view.span.Height();
    if (whole_across && whole_down &&
        double(whole_across->count) * whole_down->count <=
            std::max((1 + 2 * kMargin) * (1 + 2 * kMargin) * span_pixels, kWholeLevelPixels))
        across = whole_across, down = whole_down;
    // Four bytes a pixel at most: a copy alone may take the whole budget.
    if (std::uint64_t{across->count} * down->count * 4 > kCopyBytes) return std::nullopt;
    CopyPlan plan;
    plan.scale_x = scale_x, plan.scale_y = scale_y;
    plan.origin_x = across->origin, plan.origin_y = down->origin;
    plan.width = across->count, plan.height = down->count;
    return plan;
}

const ScaledCopy* AlignToKeptCopy(const PictureKey& level, CopyPlan& plan, bool any_phase) {
    for (std::size_t i = g_copies.size(); i-- > 0;) {
        const ScaledCopy& copy = *g_copies[i];
        if (!(copy.level == level) || std::fabs(plan.scale_x / copy.scale_x - 1) > kSameScale ||
            std::fabs(plan.scale_y / copy.scale_y - 1) > kSameScale)
            continue;
        const double shift_x = (plan.origin_x - copy.origin_x) / copy.scale_x;
        const double shift_y = (plan.origin_y - copy.origin_y) / copy.scale_y;
        const double whole_x = std::round(shift_x), whole_y = std::round(shift_y);
        // Off the copy's grid by a part of a pixel: the view would be
        // resampled from it, not copied.
        if (!any_phase && (std::fabs(shift_x - whole_x) > 1e-6 || std::fabs(shift_y - whole_y) > 1e-6)) continue;
        if (whole_x >= copy.width || whole_x + plan.width <= 0 || whole_y >= copy.height || whole_y + plan.height <= 0)
            continue;  // nothing shared
        plan.origin_x = copy.origin_x + whole_x * copy.scale_x;
        plan.origin_y = copy.origin_y + whole_y * copy.scale_y;
        return &copy;
    }
    return nullptr;
}

raster::CropRect PartUnderCopyPixels(const CopyPlan& plan, const raster::PixelSpan& pixels, std::uint32_t level_width,
                                     std::uint32_t level_height) {
    raster::CropRect part;
    PartAxis(plan.origin_x + pixels.left * plan.scale_x, plan.scale_x, pixels.Width(), level_width, part.x, part.width);
    PartAxis(plan.origin_y + pixels.top * plan.scale_y, plan.scale_y, pixels.Height(), level_height, part.y, part.height);
    return part;
}

raster::UprightMapping MappingOfCopy(const CopyPlan& plan, std::uint32_t part_x, std::uint32_t part_y) {
    return {plan.origin_x - part_x - 0.5, plan.origin_y - part_y - 0.5, plan.width * plan.scale_x,
            plan.height * plan.scale_y, 0, 0, double(plan.width), double(plan.height)};
}

const ScaledCopy* MakeScaledCopy(const PictureKey& level, const CopyPlan& plan, bool grey, const ScaledCopy* kept,
                                 const ResampleCopyPixels& resample, std::uint32_t level_width,
                                 std::uint32_t level_height) {
    g_image_destroyed = ForgetCopiesOfImage;
    auto copy = std::make_unique<ScaledCopy>();
    copy->level = level;
    copy->scale_x = plan.scale_x, copy->scale_y = plan.scale_y;
    copy->origin_x = plan.origin_x, copy->origin_y = plan.origin_y;
    copy->width = plan.width, copy->height = plan.height;
    copy->left_edge = plan.origin_x - plan.scale_x < 0;
    copy->top_edge = plan.origin_y - plan.scale_y < 0;
    copy->right_edge = plan.origin_x + plan.width * plan.scale_x >= level_width;
    copy->bottom_edge = plan.origin_y + plan.height * plan.scale_y >= level_height;
    const std::size_t bytes_per_pixel = grey ? 2 : 4;
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(plan.width * bytes_per_pixel);
    // Room for the new copy first: the old ones (but the one it takes
    // pixels from) go before it is made (colour counted as kept, three
    // bytes a pixel, when it is opaque).
    const std::size_t size = static_cast<std::size_t>(stride) * plan.height;
    const std::size_t kept_size = bytes_per_pixel == 4 ? size / 4 * 3 : size;
    std::size_t held = ScaledCopyBytes();
    for (std::size_t i = 0; i < g_copies.size() && held + kept_size > kCopyBytes;) {
        if (g_copies[i].get() == kept) {
            ++i;
            continue;
        }
        held -= g_copies[i]->bytes();
        g_copies.erase(g_copies.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<std::uint8_t> pixels(size);
    const auto width = static_cast<std::int32_t>(plan.width), height = static_cast<std::int32_t>(plan.height);
    auto make = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        if (left >= right || top >= bottom) return true;
        return resample({left, top, right, bottom}, pixels.data() + top * stride + left * std::ptrdiff_t(bytes_per_pixel),
                        stride);
    };
    bool made = true;
    if (kept && (kept->layout == raster::SourceLayout::Grey16) == grey) {
        // The pixels both hold are the kept copy's, whole pixels apart; only
        // the rest is read from the level.
        const auto dx = static_cast<std::int32_t>(std::lround((plan.origin_x - kept->origin_x) / plan.scale_x));
        const auto dy = static_cast<std::int32_t>(std::lround((plan.origin_y - kept->origin_y) / plan.scale_y));
        const std::int32_t x0 = std::max(0, -dx), x1 = std::min(width, static_cast<std::int32_t>(kept->width) - dx);
        const std::int32_t y0 = std::max(0, -dy), y1 = std::min(height, static_cast<std::int32_t>(kept->height) - dy);
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::uint8_t* from = kept->pixels.data() + (y + dy) * kept->stride;
            std::uint8_t* to = pixels.data() + y * stride;
            if (kept->layout == raster::SourceLayout::Bgr24) {
                for (std::int32_t x = x0; x < x1; ++x) {
                    const std::uint8_t* p = from + 3 * std::ptrdiff_t(x + dx);
                    std::uint8_t* q = to + 4 * std::ptrdiff_t(x);
                    q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
                }
            } else {
                std::memcpy(to + x0 * std::ptrdiff_t(bytes_per_pixel), from + (x0 + dx) * std::ptrdiff_t(bytes_per_pixel),
                            std::size_t(x1 - x0) * bytes_per_pixel);
            }
        }
        made = make(0, 0, width, y0) && make(0, y1, width, height) && make(0, y0, x0, y1) && make(x1, y0, width, y1);
    } else {
        made = make(0, 0, width, height);
    }
    if (!made) return nullptr;
    copy->layout = grey ? raster::SourceLayout::Grey16 : raster::SourceLayout::Bgra32;
    copy->stride = stride;
    copy->pixels = std::move(pixels);
    if (copy->layout == raster::SourceLayout::Bgra32) PackOpaque(*copy);
    ++g_levels_built;
    g_copies.reserve(g_copies.size() + 1);
    g_copies.push_back(std::move(copy));
    // Within the bytes again when the copy it took pixels from had to stay.
    held = ScaledCopyBytes();
    for (std::size_t i = 0; i + 1 < g_copies.size() && held > kCopyBytes;) {
        held -= g_copies[i]->bytes();
        g_copies.erase(g_copies.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return g_copies.back().get();
}

std::vector<std::uint8_t>& ViewGreyBuffer(std::size_t size) {
    if (g_grey.size() < size) {
        std::vector<std::uint8_t>().swap(g_grey);
        g_grey.resize(size);
    }
    return g_grey;
}

void ForgetScaledCopies() {
    g_copies.clear();
    std::vector<std::uint8_t>().swap(g_grey);
}

std::size_t ScaledCopyBytes() {
    std::size_t total = 0;
    for (const auto& c : g_copies) total += c->bytes();
    return total;
}

}  // namespace palumen
