/*
 * Reduces a large image to a target size by area averaging, taking source rows as they arrive. The
 * constructor precomputes the result column of each source column and how many source columns and
 * rows each result cell covers. AddRow and AddRun add colour sums and pixel counts into the
 * accumulator row StartRow picks, and PutRow turns a row of sums into bytes, counting pixels never
 * added as white. In one-direction order a single accumulator row exists, put out whenever the
 * result row changes and once more in Finish; in any order each result row has its own, all put
 * out by Finish. A thread-local counter records the work done.
 */
#include "emf_xml/core/area_averager.h"

#include <algorithm>
#include <limits>

namespace tessik {
namespace {

// Per thread, so averagers on other threads do not mix into what WorkDone gives.
thread_local std::uint64_t g_work_done = 0;

}  // namespace

std::uint64_t AreaAverager::WorkDone() { return g_work_done; }

bool AreaAverager::Fits(ImageSize image, ImageSize target) {
    if (image.width == 0 || image.height == 0 || target.width == 0 || target.height == 0) return false;
    // ceil(width / target width) + 1 bounds the source columns one result column can take; e.g.
    // 8000 onto 794 gives 12, and 6000 rows onto 1123 give 7, so 84 × 255 fits easily.
    const std::uint64_t most_columns = (std::uint64_t{image.width} + target.width - 1) / target.width + 1;
    const std::uint64_t most_rows = (std::uint64_t{image.height} + target.height - 1) / target.height + 1;
    return most_columns * most_rows * 255 <= std::numeric_limits<std::uint32_t>::max();
}

AreaAverager::AreaAverager(ImageSize image, ImageSize target, RowOrder order)
    : image_(image), target_(target), order_(order) {
    column_of_.resize(image.width);
    columns_in_.assign(target.width, 0);
    for (std::uint32_t x = 0; x < image.width; ++x) {
        // Floor of x × target width / width, in 64 bits; e.g. 8000 onto 794 maps x = 10 to column
        // 0 and x = 11 to column 1.
        column_of_[x] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * target.width / image.width);
        ++columns_in_[column_of_[x]];
    }
    // The first source row of result row r is ceil(r * height / result height);
    // counted, not looped over, since a tall image has a great many rows.
    rows_in_.resize(target.height);
    const auto first_row = [&](std::uint64_t r) { return (r * image.height + target.height - 1) / target.height; };
    for (std::uint32_t r = 0; r < target.height; ++r)
        rows_in_[r] = static_cast<std::uint32_t>(first_row(r + 1) - first_row(r));
    const std::size_t rows_summed = order == RowOrder::kAny ? target.height : 1;
    sums_.assign(std::size_t{target.width} * 3 * rows_summed, 0);
    added_.assign(std::size_t{target.width} * rows_summed, 0);
    pixels_.assign(std::size_t{target.width} * target.height * 4, 255);
    // Each pixel starts as 255, 255, 255 with its fourth byte 0.
    for (std::size_t at = 3; at < pixels_.size(); at += 4) pixels_[at] = 0;
}

void AreaAverager::PutRow(std::uint32_t out_row, std::uint32_t* sums, std::uint32_t* added) {
    std::uint8_t* at = pixels_.data() + std::size_t{out_row} * target_.width * 4;
    for (std::uint32_t x = 0; x < target_.width; ++x) {
        const std::uint32_t count = columns_in_[x] * rows_in_[out_row];
        // Source pixels of the cell never added count as 255 each; the guard keeps the subtraction
        // from wrapping.
        const std::uint32_t white = 255 * (count > added[x] ? count - added[x] : 0);
        for (int c = 0; c < 3; ++c) {
            // Rounded to nearest: count 84 with 80 added summing to 8000 gives (8000 + 4 × 255 +
            // 42) / 84 = 107. A cell with no source pixels stays 255.
            at[4 * x + c] = static_cast<std::uint8_t>(count ? (sums[3 * x + c] + white + count / 2) / count : 255);
            // Sums and counts are zeroed so a one-direction averager can reuse its single row.
            sums[3 * x + c] = 0;
        }
        added[x] = 0;
    }
    g_work_done += target_.width;
}

std::size_t AreaAverager::StartRow(std::uint32_t y) {
    const std::uint32_t out_row = OutRowOf(y);
    if (order_ == RowOrder::kAny) return std::size_t{out_row} * target_.width;
    // In one-direction order the single accumulator row is put out as soon as a source row maps to
    // a different result row.
    if (!row_started_ || out_row != current_row_) {
        if (row_started_) PutRow(current_row_, sums_.data(), added_.data());
        current_row_ = out_row;
        row_started_ = true;
    }
    // One-direction sums always start at offset 0.
    return 0;
}

void AreaAverager::AddRow(std::uint32_t y, const std::uint8_t* bgr, std::uint32_t first_x, std::uint32_t step_x,
                          std::uint32_t count) {
    if (y >= image_.height) return;
    const std::size_t cell = StartRow(y);
    std::uint32_t* sums = sums_.data() + 3 * cell;
    std::uint32_t* added = added_.data() + cell;
    std::uint32_t x = first_x, i = 0;
    // Stops after count pixels or at the image's right edge, whichever comes first; i ends as the
    // number actually added.
    for (; i < count && x < image_.width; ++i, x += step_x) {
        const std::uint32_t column = column_of_[x];
        std::uint32_t* sum = sums + 3 * std::size_t{column};
        const std::uint8_t* p = bgr + 3 * std::size_t{i};
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
        ++added[column];
    }
    g_work_done += i;
}

void AreaAverager::AddRun(std::uint32_t y, std::uint32_t first_x, std::uint32_t count, const std::uint8_t* bgr) {
    if (y >= image_.height || first_x >= image_.width || count == 0) return;
    const std::size_t cell = StartRow(y);
    std::uint32_t* sums = sums_.data() + 3 * cell;
    std::uint32_t* added = added_.data() + cell;
    // Summed in 64 bits so first_x + count cannot wrap before it is clamped to the width.
    const std::uint32_t end = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{first_x} + count, image_.width));
    for (std::uint32_t column = column_of_[first_x], from = first_x; from < end; ++column) {
        // FirstColumnOf(column + 1) is where the next result column begins; e.g. 8000 onto 794
        // with first_x 5 and count 20 adds 6, 10 and 4 pixels to columns 0, 1 and 2.
        const std::uint32_t to = std::min(end, FirstColumnOf(column + 1));
        const std::uint32_t n = to - from;
        std::uint32_t* sum = sums + 3 * std::size_t{column};
        sum[0] += n * bgr[0];
        sum[1] += n * bgr[1];
        sum[2] += n * bgr[2];
        added[column] += n;
        from = to;
        // One unit of work per result column, however many pixels it takes.
        ++g_work_done;
    }
}

ReducedImage AreaAverager::Finish() {
    if (order_ == RowOrder::kAny) {
        // Every row has its own sums, so all are put here, rows never added coming out white.
        for (std::uint32_t row = 0; row < target_.height; ++row)
            PutRow(row, sums_.data() + std::size_t{row} * target_.width * 3,
                   added_.data() + std::size_t{row} * target_.width);
    } else if (row_started_) {
        // Puts the last pending row, which no later StartRow would put.
        PutRow(current_row_, sums_.data(), added_.data());
        row_started_ = false;
    }
    ReducedImage out;
    out.size = target_;
    // pixels_ is moved out, so the image is given by one Finish call.
    out.pixels = std::move(pixels_);
    return out;
}

}  // namespace tessik
