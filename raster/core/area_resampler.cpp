/*
 * Reduces an image to a smaller size by exact area averaging with integer weights. Along each
 * axis, a source pixel is as many units wide as the target has pixels, and a target pixel as many
 * units as the source has. Every target pixel's weights therefore add up to source width times
 * height. ColumnSpans cuts the columns, WalkRows the rows, and RoundingDivider divides each sum by
 * that area. Two accumulator rows are kept because a source row can straddle two target rows.
 * Coverage sources start full and subtract the area of their clear bits.
 */
#include "raster/core/area_resampler.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace raster {
namespace {

// The source pixels under one target column, in units where a source pixel is
// `unit` (the target width) wide: a first pixel with its part, `inner` whole
// pixels, and a last pixel with `last_part` when the column ends inside it.
struct ColumnSpan {
    std::uint32_t first;
    std::uint32_t inner;
    // first_part is at most unit, and equals unit when the column starts on a pixel edge; columns
    // are at least one pixel wide because only reductions are made.
    std::uint32_t first_part;
    std::uint32_t last_part;
};

// Example, 5 source columns to 2 target columns (unit 2, column 5): column 0 takes part 2 of pixel
// 0, one inner pixel and last part 1 of pixel 2. Column 1 takes part 1 of pixel 2 and two inner
// pixels, with no last part. Each column's weights add up to 5.
std::vector<ColumnSpan> ColumnSpans(std::uint32_t source_width, std::uint32_t target_width) {
    std::vector<ColumnSpan> spans(target_width);
    const std::uint64_t unit = target_width, column = source_width;
    for (std::uint32_t t = 0; t < target_width; ++t) {
        // Computed in 64 bits, so t times the source width cannot overflow.
        const std::uint64_t start = t * column, end = start + column;
        const std::uint64_t first = start / unit;
        const std::uint64_t first_end = (first + 1) * unit < end ? (first + 1) * unit : end;
        const std::uint64_t rest = end - first_end;
        spans[t] = ColumnSpan{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(rest / unit),
                              static_cast<std::uint32_t>(first_end - start),
                              static_cast<std::uint32_t>(rest % unit)};
    }
    return spans;
}

// Divides by a fixed divisor with rounding to nearest, ties to even: a double
// estimate of the quotient, corrected exactly in integers.
class RoundingDivider {
public:
    // The divisor must be nonzero.
    explicit RoundingDivider(std::uint64_t divisor) : divisor_(divisor), inverse_(1.0 / double(divisor)) {}
    std::uint64_t operator()(std::uint64_t numerator) const {
        // Example, divisor 4: 10 gives 2 (2.5 rounds to even) and 14 gives 4 (3.5 rounds to even).
        // The numerator must stay below 2^63 for the signed cast.
        auto q = static_cast<std::int64_t>(double(numerator) * inverse_);
        auto r = static_cast<std::int64_t>(numerator) - q * static_cast<std::int64_t>(divisor_);
        const auto d = static_cast<std::int64_t>(divisor_);
        while (r < 0) --q, r += d;
        while (r >= d) ++q, r -= d;
        if (2 * r > d || (2 * r == d && (q & 1))) ++q;
        return static_cast<std::uint64_t>(q);
    }

private:
    std::uint64_t divisor_;
    double inverse_;
};

// Load8 reads byte c of a pixel; Load16 reads one little-endian 16-bit sample and ignores c, so it
// suits one channel only.
struct Load8 {
    static std::uint32_t At(const std::uint8_t* p, int c) { return p[c]; }
};
struct Load16 {
    static std::uint32_t At(const std::uint8_t* p, int) { return p[0] | std::uint32_t{p[1]} << 8; }
};

// Adds one source row, reduced horizontally, to the current target row with
// weight `part_current` and to the next one with `part_next`.
template <int Channels, int Pitch, typename Load>
void AccumulateRow(const std::uint8_t* row, const ColumnSpan* spans, std::uint32_t target_width,
                   std::uint64_t unit, std::uint64_t part_current, std::uint64_t part_next,
                   std::uint64_t* current, std::uint64_t* next) {
    for (std::uint32_t t = 0; t < target_width; ++t) {
        const ColumnSpan& span = spans[t];
        const std::uint8_t* p = row + std::size_t{span.first} * Pitch;
        std::uint64_t sum[Channels];
        // The first pixel is weighted by its part; inner pixels are summed first and scaled by
        // unit once.
        for (int c = 0; c < Channels; ++c) sum[c] = std::uint64_t{Load::At(p, c)} * span.first_part;
        p += Pitch;
        std::uint64_t inner[Channels] = {};
        for (std::uint32_t k = 0; k < span.inner; ++k, p += Pitch)
            for (int c = 0; c < Channels; ++c) inner[c] += Load::At(p, c);
        for (int c = 0; c < Channels; ++c) sum[c] += inner[c] * unit;
        // The last pixel is read only when it has a part, so a column ending on a pixel edge does
        // not read past its row.
        if (span.last_part)
            for (int c = 0; c < Channels; ++c) sum[c] += std::uint64_t{Load::At(p, c)} * span.last_part;
        std::uint64_t* out = current + std::size_t{t} * Channels;
        // With width times height at most 2^32-1, a 16-bit sample times its total weight stays
        // below 2^48, so the 64-bit sums cannot overflow.
        for (int c = 0; c < Channels; ++c) out[c] += sum[c] * part_current;
        if (part_next) {
            std::uint64_t* out_next = next + std::size_t{t} * Channels;
            for (int c = 0; c < Channels; ++c) out_next[c] += sum[c] * part_next;
        }
    }
}

// Clear bits among bits [first, first + count) of a row, most significant bit first.
[[gnu::always_inline]] inline std::uint64_t CountClearBits(const std::uint8_t* row, std::uint32_t row_bytes,
                                                           std::uint64_t first, std::uint64_t count) {
    std::uint64_t clear = 0;
    while (count) {
        const std::uint64_t byte = first >> 3;
        std::uint64_t word = 0;
        // When the 8 bytes fit in the row they are loaded at once and byte-swapped on
        // little-endian, so bit order matches the row's. Near the end, bytes are gathered one by
        // one, and the zeros past the row lie outside the counted range.
        if (byte + 8 <= row_bytes) {
            std::memcpy(&word, row + byte, 8);
            if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        } else {
            for (std::uint64_t i = 0; i < 8; ++i)
                word = word << 8 | (byte + i < row_bytes ? row[byte + i] : 0);
        }
        const unsigned offset = static_cast<unsigned>(first & 7);
        // At most 64 - offset bits come from one word; take is at least 1, so the shift below
        // stays under 64.
        const std::uint64_t take = count < 64 - offset ? count : 64 - offset;
        // The clear bits of the range, moved to the top of the word; paper
        // (all bits set) is the common case and needs no count.
        const std::uint64_t holes = (~word << offset) >> (64 - take);
        if (holes) clear += static_cast<unsigned>(std::popcount(holes));
        first += take;
        count -= take;
    }
    return clear;
}

bool BitClear(const std::uint8_t* row, std::uint32_t index) { return !((row[index >> 3] >> (7 - (index & 7))) & 1); }

// Removes the area of clear bits of one source row from the coverage of the
// current and next target rows.
[[gnu::always_inline]] inline void AccumulateCoverageRowBody(const std::uint8_t* row, std::uint32_t row_bytes,
                                                             const ColumnSpan* spans, std::uint32_t target_width,
                                                             std::uint32_t unit, std::uint32_t part_current,
                                                             std::uint32_t part_next, std::uint32_t* current,
                                                             std::uint32_t* next) {
    for (std::uint32_t t = 0; t < target_width; ++t) {
        const ColumnSpan& span = spans[t];
        std::uint32_t clear;
        // first_part equals unit only when the column starts on a pixel edge.
        if (span.first_part == unit) {
            // The first pixel lies wholly inside: count it with the inner ones.
            clear = static_cast<std::uint32_t>(CountClearBits(row, row_bytes, span.first, std::uint64_t{span.inner} + 1)) * unit;
        } else {
            clear = BitClear(row, span.first) ? span.first_part : 0;
            if (span.inner)
                clear += static_cast<std::uint32_t>(CountClearBits(row, row_bytes, std::uint64_t{span.first} + 1, span.inner)) * unit;
        }
        if (span.last_part && BitClear(row, span.first + 1 + span.inner)) clear += span.last_part;
        if (!clear) continue;
        // Coverage starts at the full area and only decreases; the weights of one target pixel add
        // up to at most width times height, so 32 bits suffice.
        current[t] -= clear * part_current;
        if (part_next) next[t] -= clear * part_next;
    }
}

using CoverageRowFunction = void (*)(const std::uint8_t*, std::uint32_t, const ColumnSpan*, std::uint32_t,
                                     std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*, std::uint32_t*);

void AccumulateCoverageRow(const std::uint8_t* row, std::uint32_t row_bytes, const ColumnSpan* spans,
                           std::uint32_t target_width, std::uint32_t unit, std::uint32_t part_current,
                           std::uint32_t part_next, std::uint32_t* current, std::uint32_t* next) {
    AccumulateCoverageRowBody(row, row_bytes, spans, target_width, unit, part_current, part_next, current, next);
}

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
// The same row with the processor's population count instruction, where it has one.
[[gnu::target("popcnt")]] void AccumulateCoverageRowPopcnt(const std::uint8_t* row, std::uint32_t row_bytes,
                                                           const ColumnSpan* spans, std::uint32_t target_width,
                                                           std::uint32_t unit, std::uint32_t part_current,
                                                           std::uint32_t part_next, std::uint32_t* current,
                                                           std::uint32_t* next) {
    AccumulateCoverageRowBody(row, row_bytes, spans, target_width, unit, part_current, part_next, current, next);
}

// Checked on every coverage resample; the popcnt copy has the same body, inlined under that
// target.
CoverageRowFunction ChooseCoverageRow() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? AccumulateCoverageRowPopcnt : AccumulateCoverageRow;
}
#else
CoverageRowFunction ChooseCoverageRow() { return AccumulateCoverageRow; }
#endif

// A little-endian 16-bit store, the layout of a Grey16 target pixel.
void StoreGrey(std::uint8_t* p, std::uint64_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Expands palette and 1555 pixels of one row to blue, green, red, alpha bytes.
class ColourExpander {
public:
    // Palette entries beyond palette_count, or beyond 256, stay zero; each entry's bytes go out
    // low byte first.
    explicit ColourExpander(const SourcePixels& source) : layout_(source.layout), row_(std::size_t{source.width} * 4) {
        if (source.layout == SourceLayout::Indexed4 || source.layout == SourceLayout::Indexed8) {
            for (std::uint32_t i = 0; i < 256 && i < source.palette_count; ++i) {
                const std::uint32_t c = source.palette[i];
                palette_[i] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24)};
            }
        }
    }
    const std::uint8_t* Expand(const std::uint8_t* src, std::uint32_t width) {
        std::uint8_t* out = row_.data();
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            switch (layout_) {
            // Indexed4 packs two pixels per byte, with the even pixel in the high nibble.
            case SourceLayout::Indexed4: std::memcpy(out, palette_[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15].data(), 4); break;
            case SourceLayout::Indexed8: std::memcpy(out, palette_[src[x]].data(), 4); break;
            default: {
                // In 1555, blue is in bits 0-4, green in 5-9 and red in 10-14; bit 15 gives alpha
                // 255 or 0.
                const std::uint32_t v = src[2 * x] | std::uint32_t{src[2 * x + 1]} << 8;
                out[0] = Widen(v & 31);
                out[1] = Widen((v >> 5) & 31);
                out[2] = Widen((v >> 10) & 31);
                out[3] = (v & 0x8000) ? 255 : 0;
            }
            }
        }
        return row_.data();
    }

private:
    // A 5-bit channel c becomes 8c + 4, except that 0 stays 0.
    static std::uint8_t Widen(std::uint32_t c) { return static_cast<std::uint8_t>(c ? 8 * c + 4 : 0); }

    SourceLayout layout_;
    std::vector<std::uint8_t> row_;
    std::array<std::array<std::uint8_t, 4>, 256> palette_{};
};

// Walks the source rows, giving each row's parts of the current and next
// target rows, and calls `finish(target_row)` when a target row is complete.
template <typename AddRow, typename FinishRow>
void WalkRows(std::uint32_t source_height, std::uint32_t target_height, AddRow add_row, FinishRow finish) {
    // Example, 5 source rows to 2: rows 0 and 1 each give weight 2 to target 0. Row 2 gives 1 to
    // target 0, which then finishes, and 1 to target 1. Rows 3 and 4 give 2 each, and target 1
    // finishes at row 4. Each target row totals 5.
    std::uint32_t budget = source_height, target_row = 0;
    for (std::uint32_t y = 0; y < source_height; ++y) {
        if (budget > target_height) {
            add_row(y, target_height, 0u);
            budget -= target_height;
        } else {
            const std::uint32_t rest = target_height - budget;
            add_row(y, budget, rest);
            finish(target_row++);
            budget = source_height - rest;
        }
    }
}

template <int Channels, int Pitch, typename Load, typename RowSource>
void ResampleChannels(const SourcePixels& source, std::uint32_t tw, std::uint32_t th, std::uint8_t* target,
                      std::uint32_t target_stride, RowSource row_source) {
    const auto spans = ColumnSpans(source.width, tw);
    // Two accumulator rows, current and next, each holding tw times Channels sums.
    std::vector<std::uint64_t> rows(std::size_t{tw} * Channels * 2, 0);
    std::uint64_t* current = rows.data();
    std::uint64_t* next = current + std::size_t{tw} * Channels;
    // Every target pixel's weights add up to source width times height.
    const RoundingDivider divide(std::uint64_t{source.width} * source.height);
    const bool grey = Channels == 1;
    WalkRows(
        source.height, th,
        [&](std::uint32_t y, std::uint32_t part, std::uint32_t rest) {
            AccumulateRow<Channels, Pitch, Load>(row_source(y), spans.data(), tw, tw, part, rest, current, next);
        },
        [&](std::uint32_t ty) {
            std::uint8_t* out = target + std::size_t{ty} * target_stride;
            for (std::uint32_t t = 0; t < tw; ++t) {
                const std::uint64_t* sum = current + std::size_t{t} * Channels;
                if (grey) {
                    StoreGrey(out + 2 * t, divide(sum[0]));
                } else {
                    std::uint8_t* px = out + 4 * std::size_t{t};
                    for (int c = 0; c < Channels; ++c) px[c] = static_cast<std::uint8_t>(divide(sum[c]));
                    // Three-channel sources get an opaque alpha.
                    if (Channels == 3) px[3] = 255;
                }
            }
            // The finished row is cleared and becomes next, while the old next, holding the parts
            // of a straddling row, becomes current.
            std::memset(current, 0, sizeof(std::uint64_t) * tw * Channels);
            std::swap(current, next);
        });
}

void ResampleCoverage(const SourcePixels& source, std::uint32_t tw, std::uint32_t th, std::uint8_t* target,
                      std::uint32_t target_stride, std::uint32_t row_bytes) {
    const auto spans = ColumnSpans(source.width, tw);
    const std::uint32_t area = source.width * source.height;
    // Both rows start at the full area, so a target pixel with no clear bits keeps full coverage.
    std::vector<std::uint32_t> rows(std::size_t{tw} * 2, area);
    std::uint32_t* current = rows.data();
    std::uint32_t* next = current + tw;
    const RoundingDivider divide(area);
    const CoverageRowFunction accumulate = ChooseCoverageRow();
    WalkRows(
        source.height, th,
        [&](std::uint32_t y, std::uint32_t part, std::uint32_t rest) {
            accumulate(source.scan0 + static_cast<std::ptrdiff_t>(y) * source.stride, row_bytes, spans.data(), tw,
                       tw, part, rest, current, next);
        },
        [&](std::uint32_t ty) {
            std::uint8_t* out = target + std::size_t{ty} * target_stride;
            // Example, 2 by 2 source to 1 by 1 with one clear bit: coverage 3 of 4 gives 3 × 65535
            // / 4 = 49151.25, stored as 49151.
            for (std::uint32_t t = 0; t < tw; ++t) StoreGrey(out + 2 * t, divide(std::uint64_t{current[t]} * 65535));
            std::fill(current, current + tw, area);
            std::swap(current, next);
        });
}

}  // namespace

// The divisor must be nonzero.
std::uint64_t RoundedQuotient(std::uint64_t numerator, std::uint64_t divisor) {
    return RoundingDivider(divisor)(numerator);
}

bool ResampleArea(const SourcePixels& source, std::uint32_t tw, std::uint32_t th, std::uint8_t* target,
                  std::uint32_t target_stride) {
    const std::uint32_t w = source.width, h = source.height;
    if (!source.scan0 || !target || w == 0 || h == 0 || tw == 0 || th == 0) return false;
    if (tw > w || th > h) return false;  // the resamplers only reduce
    // Keeps the area of each target pixel, and so the coverage sums, within 32 bits.
    if (std::uint64_t{w} * h > UINT32_MAX) return false;
    const auto row_bytes = RowBytes(source.layout, w);
    // Negative strides are accepted; only their size is compared with the row's bytes.
    const std::uint64_t stride_bytes = source.stride < 0 ? 0 - static_cast<std::uint64_t>(source.stride)
                                                         : static_cast<std::uint64_t>(source.stride);
    if (!row_bytes || stride_bytes < *row_bytes) return false;
    const bool indexed = source.layout == SourceLayout::Indexed4 || source.layout == SourceLayout::Indexed8;
    if (indexed && !source.palette) return false;
    // A Grey16 level layout needs 2 bytes per target pixel; any other layout needs 4.
    const std::uint64_t target_row = LevelLayoutFor(source.layout) == LevelLayout::Grey16 ? 2ull * tw : 4ull * tw;
    if (target_stride < target_row) return false;

    // Every allocation happens before the first target row is written, so a false from bad_alloc
    // leaves the target unchanged.
    try {
        auto row_at = [&](std::uint32_t y) { return source.scan0 + static_cast<std::ptrdiff_t>(y) * source.stride; };
        switch (source.layout) {
        case SourceLayout::Coverage1: ResampleCoverage(source, tw, th, target, target_stride, *row_bytes); break;
        case SourceLayout::Grey16: ResampleChannels<1, 2, Load16>(source, tw, th, target, target_stride, row_at); break;
        case SourceLayout::Bgr24: ResampleChannels<3, 3, Load8>(source, tw, th, target, target_stride, row_at); break;
        case SourceLayout::Bgra32: ResampleChannels<4, 4, Load8>(source, tw, th, target, target_stride, row_at); break;
        case SourceLayout::Indexed4:
        case SourceLayout::Indexed8:
        case SourceLayout::Argb1555: {
            ColourExpander expander(source);
            ResampleChannels<4, 4, Load8>(source, tw, th, target, target_stride,
                                          [&](std::uint32_t y) { return expander.Expand(row_at(y), w); });
            break;
        }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace raster
