/*
 * Resamples source pixels onto a rectangle of view pixels, for an upright mapping or for a
 * parallelogram. The upright path is separable. TapsFor lists, per axis, each view pixel's source
 * indices and integer weights (nearest, bilinear, or area averaging when reducing). ResampleRow
 * applies the across taps to one source row, giving 16-bit intermediates, and ResampleToView
 * blends a ring of such rows with the down taps; unit-scale pans copy rows instead. The
 * parallelogram path inverts the corner mapping, steps along each view row in 16.16 fixed point
 * and hands each covered run to a callback.
 */
#include "raster/core/view_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace raster {
namespace {

// Weights are fixed point with 14 fraction bits: a 16-bit sample times a
// weight, summed over taps that add up to one, stays within 32 bits.
constexpr int kWeightBits = 14;
// kWeightOne is 16384; one tap at full weight on sample 65535 gives 1073725440.
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;
// Bilinear switches to area averaging when one view pixel spans more than the square root of 2
// source pixels; Smooth does so above 1.
constexpr double kBilinearReductionLimit = 1.4142135623730951;

// The source pixels and weights of every destination pixel along one axis.
struct AxisTaps {
    // Holds one entry per view pixel plus one, starting at 0.
    std::vector<std::uint32_t> begin;  // begin[i] .. begin[i + 1] index `source` and `weight`
    std::vector<std::int32_t> source;
    std::vector<std::uint32_t> weight;
    // The largest number of taps of any view pixel; ResampleToView sizes its ring of rows from it.
    std::uint32_t widest = 0;
    // Filled by AddRunningWeights: whether each pixel's taps read
    // neighbouring source pixels in order, and running[k] the sum of the
    // weights of all taps before k.
    bool consecutive = false;
    std::vector<std::uint32_t> running;
};

// For sources read a byte of pixels at a time.
void AddRunningWeights(AxisTaps& taps) {
    // begin has one more entry than there are view pixels.
    const std::size_t count = taps.begin.size() - 1;
    // running[k + 1] - running[k] is weight[k], so any run of taps sums with one subtraction.
    taps.running.assign(taps.source.size() + 1, 0);
    taps.consecutive = true;
    // Only taps within one view pixel must be neighbours; different pixels may overlap or skip
    // source pixels.
    for (std::size_t i = 0; i < count; ++i)
        for (std::uint32_t k = taps.begin[i] + 1; k < taps.begin[i + 1]; ++k)
            if (taps.source[k] != taps.source[k - 1] + 1) taps.consecutive = false;
    // Every pixel's weights add up to kWeightOne: the total stays within 32 bits for any view.
    for (std::size_t k = 0; k < taps.weight.size(); ++k) taps.running[k + 1] = taps.running[k] + taps.weight[k];
}

// Turns the real weights of one destination pixel into integers that add up
// to kWeightOne exactly (cumulative rounding), so flat areas stay exact.
void AppendWeights(AxisTaps& taps, const std::vector<std::pair<std::int32_t, double>>& raw) {
    // Raw weights need not add up to one (area overlaps add up to the step), so each is taken as a
    // share of their total.
    double total = 0;
    for (const auto& [index, w] : raw) total += w;
    const std::size_t first = taps.source.size();
    double cumulative = 0;
    std::uint32_t given = 0;
    for (const auto& [index, w] : raw) {
        cumulative += w;
        // Three equal weights give upto values of 5461, 10923 and 16384, so the shares are 5461,
        // 5462 and 5461.
        const auto upto = static_cast<std::uint32_t>(std::lround(cumulative / total * kWeightOne));
        // Clamping both values at kWeightOne keeps the pixel's total at exactly kWeightOne, even
        // if the last cumulative value rounds past it.
        const std::uint32_t share = std::min(upto, kWeightOne) - std::min(given, kWeightOne);
        given = std::max(given, upto);
        if (share == 0) continue;
        // Taps clamped to the same edge pixel merge into one: past the last column, bilinear's j
        // and j + 1 both become that pixel.
        if (taps.source.size() > first && taps.source.back() == index) {
            taps.weight.back() += share;
        } else {
            taps.source.push_back(index);
            taps.weight.push_back(share);
        }
    }
    if (taps.source.size() == first) {  // every weight rounded away: the nearest one takes all
        taps.source.push_back(raw.front().first);
        taps.weight.push_back(kWeightOne);
    }
    taps.widest = std::max(taps.widest, static_cast<std::uint32_t>(taps.source.size() - first));
    taps.begin.push_back(static_cast<std::uint32_t>(taps.source.size()));
}

// Destination pixels first .. first + count - 1 (view coordinates) of an axis
// on which destination `origin` shows source coordinate `source_origin` and a
// destination pixel spans `step` source pixels.
AxisTaps TapsFor(std::int32_t first, std::uint32_t count, double origin, double source_origin, double step,
                 std::uint32_t source_count, ViewFilter filter) {
    AxisTaps taps;
    taps.begin.reserve(count + 1);
    taps.begin.push_back(0);
    const auto last = static_cast<std::int32_t>(source_count) - 1;
    // Positions outside the source take the nearest edge pixel, so edges repeat.
    auto clamp = [last](double j) { return static_cast<std::int32_t>(std::clamp(j, 0.0, double(last))); };
    // Nearest ignores this flag; Smooth and Bilinear fall back to two-tap bilinear weights when
    // not reducing.
    const bool area = (filter == ViewFilter::kSmooth && step > 1.0) ||
                      (filter == ViewFilter::kBilinear && step > kBilinearReductionLimit);
    std::vector<std::pair<std::int32_t, double>> raw;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Source pixel j covers j - 0.5 to j + 0.5; u is where view pixel first + i falls on that
        // scale.
        const double u = source_origin + (first + static_cast<double>(i) - origin) * step;
        raw.clear();
        if (filter == ViewFilter::kNearest) {
            raw.push_back({clamp(std::floor(u + 0.5)), 1.0});
        } else if (area) {
            // With step 2 and u 2, the span 1..3 overlaps pixel 1 by 0.5, pixel 2 by 1 and pixel 3
            // by 0.5, giving weights 4096, 8192 and 4096.
            const double a = u - step / 2, b = u + step / 2;
            for (double j = std::floor(a + 0.5); j <= std::floor(b + 0.5); ++j) {
                const double overlap = std::min(b, j + 0.5) - std::max(a, j - 0.5);
                if (overlap > 0) raw.push_back({clamp(j), overlap});
            }
            if (raw.empty()) raw.push_back({clamp(std::floor(u + 0.5)), 1.0});
        } else {
            // u 3.25 gives pixel 3 with weight 0.75 and pixel 4 with weight 0.25.
            const double j = std::floor(u), t = u - j;
            raw.push_back({clamp(j), 1.0 - t});
            raw.push_back({clamp(j + 1), t});
        }
        AppendWeights(taps, raw);
    }
    return taps;
}

std::uint32_t ChannelsOf(SourceLayout layout) {
    // Bgr24 also gets 4 intermediates a pixel, because ResampleRow adds an opaque alpha.
    return layout == SourceLayout::Coverage1 || layout == SourceLayout::Grey16 ? 1 : 4;
}

// One source row resampled across: 16-bit samples for grey sources, bytes
// times 256 for colour ones (so the second pass rounds only once).
void ResampleRow(const SourcePixels& source, std::uint32_t row, const AxisTaps& across, std::uint16_t* out) {
    // Negative strides reach rows stored bottom-up.
    const std::uint8_t* p = source.scan0 + static_cast<std::ptrdiff_t>(row) * source.stride;
    const std::size_t count = across.begin.size() - 1;
    const std::int32_t* index = across.source.data();
    const std::uint32_t* weight = across.weight.data();
    switch (source.layout) {
    case SourceLayout::Coverage1:
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t first = across.begin[i], last = across.begin[i + 1];
            std::uint32_t sum = 0;
            if (across.consecutive) {
                // The taps read source pixels index[first], index[first] + 1, ...:
                // a byte of all paper adds its taps' weights at once (their
                // running total), a byte of all ink adds nothing; only mixed
                // bytes are read bit by bit. Scans are mostly paper.
                const std::uint32_t* running = across.running.data();
                std::uint32_t k = first;
                while (k < last) {
                    const std::int32_t j = index[k];
                    // These are the taps left in the current byte: j 13 leaves pixels 13, 14 and
                    // 15, capped by the taps the view pixel still has.
                    const std::uint32_t in_byte = std::min<std::uint32_t>(8 - (j & 7), last - k);
                    const std::uint32_t bits = p[j >> 3];
                    if (bits == 0xFF) {
                        sum += running[k + in_byte] - running[k];
                    } else if (bits != 0) {
                        for (std::uint32_t m = 0; m < in_byte; ++m)
                            if ((bits >> (7 - ((j + m) & 7))) & 1) sum += weight[k + m];
                    }
                    k += in_byte;
                }
            } else {
                for (std::uint32_t k = first; k < last; ++k) {
                    const std::int32_t j = index[k];
                    if ((p[j >> 3] >> (7 - (j & 7))) & 1) sum += weight[k];
                }
            }
            // sum counts paper in weight units: scaled to 0..65535.
            out[i] = static_cast<std::uint16_t>((sum * 65535ull + kWeightOne / 2) >> kWeightBits);
        }
        break;
    case SourceLayout::Grey16:
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t sum = 0;
            for (std::uint32_t k = across.begin[i]; k < across.begin[i + 1]; ++k) {
                const std::uint8_t* s = p + 2 * std::size_t(index[k]);
                // Weights add up to kWeightOne, so the sum stays below 2^30.
                sum += weight[k] * (s[0] | s[1] << 8);
            }
            out[i] = static_cast<std::uint16_t>((sum + kWeightOne / 2) >> kWeightBits);
        }
        break;
    case SourceLayout::Bgr24:
    case SourceLayout::Bgra32: {
        const std::size_t bytes = source.layout == SourceLayout::Bgr24 ? 3 : 4;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t b = 0, g = 0, r = 0, a = 0;
            for (std::uint32_t k = across.begin[i]; k < across.begin[i + 1]; ++k) {
                const std::uint8_t* s = p + bytes * std::size_t(index[k]);
                const std::uint32_t w = weight[k];
                b += w * s[0], g += w * s[1], r += w * s[2];
                a += w * (bytes == 4 ? s[3] : 255u);
            }
            // Keeps 8 of the 14 weight bits, so a flat 200 becomes 51200, the byte times 256.
            constexpr int kShift = kWeightBits - 8;
            constexpr std::uint32_t kHalf = 1u << (kShift - 1);
            std::uint16_t* o = out + 4 * i;
            o[0] = static_cast<std::uint16_t>((b + kHalf) >> kShift);
            o[1] = static_cast<std::uint16_t>((g + kHalf) >> kShift);
            o[2] = static_cast<std::uint16_t>((r + kHalf) >> kShift);
            o[3] = static_cast<std::uint16_t>((a + kHalf) >> kShift);
        }
        break;
    }
    // Other layouts leave out untouched; both callers reject them through ViewLayoutFor first.
    default: break;
    }
}

// Every destination pixel takes one source pixel whole; `in_order`: the
// next one each time.
bool IsStraightCopy(const AxisTaps& taps, bool in_order = true) {
    // A view pixel with two or more taps means filtering, not a copy.
    if (taps.widest != 1) return false;
    // Down taps may repeat or skip rows, since each row is copied on its own; across taps must
    // form one run so the row copies as a block.
    if (in_order)
        for (std::size_t k = 1; k < taps.source.size(); ++k)
            if (taps.source[k] != taps.source[k - 1] + 1) return false;
    return true;
}

bool Finite(const UprightMapping& m) {
    // Also demands positive sizes, so the steps source_width / width and source_height / height
    // are positive.
    return std::isfinite(m.source_x) && std::isfinite(m.source_y) && std::isfinite(m.source_width) &&
           std::isfinite(m.source_height) && std::isfinite(m.left) && std::isfinite(m.top) && std::isfinite(m.width) &&
           std::isfinite(m.height) && m.width > 0 && m.height > 0 && m.source_width > 0 && m.source_height > 0;
}

}  // namespace

std::optional<PixelSpan> CoveredPixels(const UprightMapping& m, const PixelSpan& view) {
    if (!Finite(m)) return std::nullopt;
    // Pixel d is drawn when left <= d < left + width.
    auto from = [](double edge, std::int32_t low) { return std::max(std::ceil(edge), double(low)); };
    auto to = [](double edge, std::int32_t high) { return std::min(std::ceil(edge), double(high)); };
    const double left = from(m.left, view.left), right = to(m.left + m.width, view.right);
    const double top = from(m.top, view.top), bottom = to(m.top + m.height, view.bottom);
    // An image wholly outside the view leaves an empty span and gives nothing.
    if (!(left < right) || !(top < bottom)) return std::nullopt;
    return PixelSpan{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
                     static_cast<std::int32_t>(bottom)};
}

std::optional<LevelLayout> ViewLayoutFor(SourceLayout layout) {
    switch (layout) {
    case SourceLayout::Coverage1:
    case SourceLayout::Grey16: return LevelLayout::Grey16;
    case SourceLayout::Bgr24:
    case SourceLayout::Bgra32: return LevelLayout::Bgra32;
    // Indexed and Argb1555 sources have no view resampler here.
    default: return std::nullopt;
    }
}

bool ResampleToView(const SourcePixels& source, const UprightMapping& mapping, const PixelSpan& span, ViewFilter filter,
                    std::uint8_t* out, std::ptrdiff_t out_stride) {
    const auto layout = ViewLayoutFor(source.layout);
    const auto row_bytes = RowBytes(source.layout, source.width);
    // The stride's magnitude must hold one full row, and widths whose rows overflow 32 bits are
    // refused through RowBytes.
    if (!layout || !row_bytes || !source.scan0 || !out || source.width == 0 || source.height == 0 ||
        static_cast<std::uint64_t>(source.stride < 0 ? -source.stride : source.stride) < *row_bytes ||
        !Finite(mapping) || span.right <= span.left || span.bottom <= span.top)
        return false;
    const std::uint32_t width = span.Width(), height = span.Height();
    // The step is source pixels per view pixel: 2 means a halving reduction.
    AxisTaps across = TapsFor(span.left, width, mapping.left, mapping.source_x, mapping.source_width / mapping.width,
                              source.width, filter);
    // Only the 1-bit path reads running weights.
    if (source.layout == SourceLayout::Coverage1) AddRunningWeights(across);
    const AxisTaps down = TapsFor(span.top, height, mapping.top, mapping.source_y, mapping.source_height / mapping.height,
                                  source.height, filter);
    const std::uint32_t channels = ChannelsOf(source.layout);
    const std::size_t row_values = std::size_t{width} * channels;

    // One whole source pixel for each view pixel, in order (a pan of a kept
    // copy at its own scale): the rows are copied as they are.
    if ((source.layout == SourceLayout::Grey16 || source.layout == SourceLayout::Bgra32) && IsStraightCopy(across) &&
        IsStraightCopy(down, false)) {
        const std::size_t bytes = source.layout == SourceLayout::Grey16 ? 2 : 4;
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(out + static_cast<std::ptrdiff_t>(y) * out_stride,
                        source.scan0 + static_cast<std::ptrdiff_t>(down.source[y]) * source.stride +
                            bytes * static_cast<std::size_t>(across.source[0]),
                        bytes * width);
        return true;
    }
    // Bgr24 has no alpha, so the copy widens each pixel to four bytes with alpha 255.
    if (source.layout == SourceLayout::Bgr24 && IsStraightCopy(across) && IsStraightCopy(down, false)) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* from = source.scan0 + static_cast<std::ptrdiff_t>(down.source[y]) * source.stride +
                                       3 * static_cast<std::size_t>(across.source[0]);
            std::uint8_t* to = out + static_cast<std::ptrdiff_t>(y) * out_stride;
            for (std::uint32_t x = 0; x < width; ++x, from += 3, to += 4) to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
        }
        return true;
    }

    // Rows resampled across, kept in a ring: the rows under one view row
    // move down with it and never span more than the widest tap set.
    const std::uint32_t ring_rows = down.widest + 1;
    std::vector<std::uint16_t> ring(row_values * ring_rows);
    // -1 marks an empty slot, since no source row has that index.
    std::vector<std::int64_t> ring_holds(ring_rows, -1);
    std::vector<std::uint32_t> sums(row_values);

    for (std::uint32_t y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::uint32_t k = down.begin[y]; k < down.begin[y + 1]; ++k) {
            const auto row = static_cast<std::uint32_t>(down.source[k]);
            const std::uint32_t slot = row % ring_rows;
            std::uint16_t* resampled = ring.data() + slot * row_values;
            // A row is resampled across once while it stays in its slot; neighbouring view rows
            // that share it reuse the result.
            if (ring_holds[slot] != row) {
                ResampleRow(source, row, across, resampled);
                ring_holds[slot] = row;
            }
            const std::uint32_t w = down.weight[k];
            // Grey intermediates up to 65535 and colour ones up to 65280, times weights summing to
            // kWeightOne, stay within 32 bits.
            for (std::size_t i = 0; i < row_values; ++i) sums[i] += w * resampled[i];
        }
        std::uint8_t* target = out + static_cast<std::ptrdiff_t>(y) * out_stride;
        if (channels == 1) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // Removes the 14 weight bits, rounding half up, and stores the sample
                // little-endian.
                const std::uint32_t v = (sums[x] + kWeightOne / 2) >> kWeightBits;
                target[2 * x] = static_cast<std::uint8_t>(v);
                target[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            }
        } else {
            // Shifts out the 14 weight bits and the factor 256: 51200 at full weight gives back
            // 200.
            constexpr int kShift = kWeightBits + 8;
            for (std::size_t i = 0; i < row_values; ++i)
                target[i] = static_cast<std::uint8_t>((sums[i] + (1u << (kShift - 1))) >> kShift);
        }
    }
    return true;
}

}  // namespace raster

namespace raster {

std::optional<PixelSpan> ParallelogramBox(const ParallelogramMapping& m, const PixelSpan& view) {
    // The fourth corner completes the parallelogram: top_right + bottom_left - top_left.
    const double bottom_right[2] = {m.top_right[0] + m.bottom_left[0] - m.top_left[0],
                                    m.top_right[1] + m.bottom_left[1] - m.top_left[1]};
    const double* corners[4] = {m.top_left, m.top_right, m.bottom_left, bottom_right};
    double left = corners[0][0], right = left, top = corners[0][1], bottom = top;
    for (const double* c : corners) {
        // Any non-finite corner gives nothing.
        if (!std::isfinite(c[0]) || !std::isfinite(c[1])) return std::nullopt;
        left = std::min(left, c[0]), right = std::max(right, c[0]);
        top = std::min(top, c[1]), bottom = std::max(bottom, c[1]);
    }
    // Uses the same rounding as CoveredPixels: edges round up, and the right and bottom ones are
    // excluded.
    const double l = std::max(std::ceil(left), double(view.left)), r = std::min(std::ceil(right), double(view.right));
    const double t = std::max(std::ceil(top), double(view.top)), b = std::min(std::ceil(bottom), double(view.bottom));
    if (!(l < r) || !(t < b)) return std::nullopt;
    return PixelSpan{static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(r),
                     static_cast<std::int32_t>(b)};
}

bool ResampleParallelogram(const SourcePixels& source, const ParallelogramMapping& m, const PixelSpan& span,
                           ViewFilter filter,
                           const std::function<void(std::int32_t, std::int32_t, std::uint32_t, const std::uint8_t*)>& row_out) {
    const auto layout = ViewLayoutFor(source.layout);
    const auto row_bytes = RowBytes(source.layout, source.width);
    // Makes the same checks as ResampleToView, except that output goes to row_out rather than a
    // buffer.
    if (!layout || !row_bytes || !source.scan0 || source.width == 0 || source.height == 0 ||
        static_cast<std::uint64_t>(source.stride < 0 ? -source.stride : source.stride) < *row_bytes ||
        span.right <= span.left || span.bottom <= span.top)
        return false;
    // View point p = top_left + a (top_right - top_left) + b (bottom_left - top_left).
    const double ex[2] = {m.top_right[0] - m.top_left[0], m.top_right[1] - m.top_left[1]};
    const double ey[2] = {m.bottom_left[0] - m.top_left[0], m.bottom_left[1] - m.top_left[1]};
    const double determinant = ex[0] * ey[1] - ex[1] * ey[0];
    // A flat or nearly flat parallelogram cannot be inverted, so nothing is drawn.
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-9) return false;
    // a and b of a view point, and their steps along a row.
    const double da = ey[1] / determinant, db = -ex[1] / determinant;
    // Cramer's rule on the two edge vectors gives a and b; both lie in [0, 1) inside the image.
    auto a_of = [&](double x, double y) { return ((x - m.top_left[0]) * ey[1] - (y - m.top_left[1]) * ey[0]) / determinant; };
    auto b_of = [&](double x, double y) { return ((y - m.top_left[1]) * ex[0] - (x - m.top_left[0]) * ex[1]) / determinant; };
    const bool grey = *layout == LevelLayout::Grey16;
    const std::size_t pixel_bytes = grey ? 2 : 4;
    // One buffer serves every view row, so row_out sees pixels that the next row overwrites.
    std::vector<std::uint8_t> row(std::size_t{span.Width()} * pixel_bytes);
    const double last_x = source.width - 1.0, last_y = source.height - 1.0;

    auto sample_grey = [&](std::int32_t j, std::int32_t i) -> std::uint32_t {
        const std::uint8_t* p = source.scan0 + static_cast<std::ptrdiff_t>(i) * source.stride;
        // 1-bit pixels read as 0 or 65535, so bilinear blending gives grey edges.
        if (source.layout == SourceLayout::Coverage1) return (p[j >> 3] >> (7 - (j & 7))) & 1 ? 65535u : 0u;
        return p[2 * j] | p[2 * j + 1] << 8;
    };

    // Source positions step along a row in 16.16 fixed point: no conversion
    // from floating point for each pixel (slow on the x87 unit).
    constexpr double kFixedOne = 65536.0;
    // These are the clamp limits in 16.16: a source 100 pixels wide gives last_u = 99 x 65536.
    const auto last_u = static_cast<std::int64_t>(last_x * kFixedOne), last_v = static_cast<std::int64_t>(last_y * kFixedOne);
    // a runs from 0 to 1 across the source width, so the step in source pixels is da x
    // source_width.
    const auto step_u = static_cast<std::int64_t>(std::llround(da * m.source_width * kFixedOne));
    const auto step_v = static_cast<std::int64_t>(std::llround(db * m.source_height * kFixedOne));
    const std::size_t bytes = source.layout == SourceLayout::Bgr24 ? 3 : 4;
    for (std::int32_t y = span.top; y < span.bottom; ++y) {
        std::int32_t first = -1, count = 0;
        double a = a_of(span.left, y), b = b_of(span.left, y);
        // Each row starts again from floating point, so fixed-point error never carries from one
        // row to the next.
        auto u = static_cast<std::int64_t>(std::llround((m.source_x + a * m.source_width) * kFixedOne));
        auto v = static_cast<std::int64_t>(std::llround((m.source_y + b * m.source_height) * kFixedOne));
        for (std::int32_t x = span.left; x < span.right; ++x, a += da, b += db, u += step_u, v += step_v) {
            if (!(a >= 0 && a < 1 && b >= 0 && b < 1)) {
                if (first >= 0) break;  // a row meets a convex shape in one run
                continue;
            }
            if (first < 0) first = x;
            // Positions before the first pixel or past the last take the edge pixel.
            const std::int64_t cu = std::clamp<std::int64_t>(u, 0, last_u), cv = std::clamp<std::int64_t>(v, 0, last_v);
            std::uint8_t* out = row.data() + std::size_t(count) * pixel_bytes;
            std::int32_t j, i;
            std::uint32_t fx = 0, fy = 0;
            if (filter == ViewFilter::kNearest) {
                // Adding half a pixel rounds to the nearest pixel; fx and fy stay 0, so w00 takes
                // the full weight of 65536.
                j = static_cast<std::int32_t>((cu + 32768) >> 16), i = static_cast<std::int32_t>((cv + 32768) >> 16);
            } else {
                j = static_cast<std::int32_t>(cu >> 16), i = static_cast<std::int32_t>(cv >> 16);
                // These are the top 8 fraction bits: u 3.75 is 245760, giving j 3 and fx 192.
                fx = static_cast<std::uint32_t>((cu >> 8) & 255), fy = static_cast<std::uint32_t>((cv >> 8) & 255);
            }
            // At the last column or row, the second tap repeats the edge pixel.
            const std::int32_t j1 = std::min<std::int32_t>(j + 1, static_cast<std::int32_t>(last_x));
            const std::int32_t i1 = std::min<std::int32_t>(i + 1, static_cast<std::int32_t>(last_y));
            // Weights in 8 fraction bits each: 16 bits together.
            const std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
            if (grey) {
                const std::uint64_t sum = std::uint64_t{w00} * sample_grey(j, i) + std::uint64_t{w10} * sample_grey(j1, i) +
                                          std::uint64_t{w01} * sample_grey(j, i1) + std::uint64_t{w11} * sample_grey(j1, i1);
                const auto v16 = static_cast<std::uint32_t>((sum + 32768) >> 16);
                out[0] = static_cast<std::uint8_t>(v16), out[1] = static_cast<std::uint8_t>(v16 >> 8);
            } else {
                const std::uint8_t* r0 = source.scan0 + static_cast<std::ptrdiff_t>(i) * source.stride;
                const std::uint8_t* r1 = source.scan0 + static_cast<std::ptrdiff_t>(i1) * source.stride;
                const std::uint8_t *p00 = r0 + bytes * j, *p10 = r0 + bytes * j1, *p01 = r1 + bytes * j, *p11 = r1 + bytes * j1;
                for (std::size_t c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint8_t>((w00 * p00[c] + w10 * p10[c] + w01 * p01[c] + w11 * p11[c] + 32768) >> 16);
                // Bgr24 has no alpha, so the result is opaque.
                out[3] = bytes == 3 ? 255
                                    : static_cast<std::uint8_t>((w00 * p00[3] + w10 * p10[3] + w01 * p01[3] + w11 * p11[3] + 32768) >> 16);
            }
            ++count;
        }
        // Passes the view row, the x of its first covered pixel, the pixel count and the packed
        // pixels; rows that miss the shape are not reported.
        if (count > 0) row_out(y, first, static_cast<std::uint32_t>(count), row.data());
    }
    return true;
}

}  // namespace raster
