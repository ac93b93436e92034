#include "emf_xml/core/area_averager.h"

#include <algorithm>
#include <limits>

namespace tessik {

bool AreaAverager::Fits(ImageSize image, ImageSize target) {
    if (image.width == 0 || image.height == 0 || target.width == 0 || target.height == 0) return false;
    const std::uint64_t most_columns = (std::uint64_t{image.width} + target.width - 1) / target.width + 1;
    const std::uint64_t most_rows = (std::uint64_t{image.height} + target.height - 1) / target.height + 1;
    return most_columns * most_rows * 255 <= std::numeric_limits<std::uint32_t>::max();
}

AreaAverager::AreaAverager(ImageSize image, ImageSize target, RowOrder order)
    : image_(image), target_(target), order_(order) {
    column_of_.resize(image.width);
    columns_in_.assign(target.width, 0);
    for (std::uint32_t x = 0; x < image.width; ++x) {
        column_of_[x] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * target.width / image.width);
        ++columns_in_[column_of_[x]];
    }
    // The first source row of result row r is ceil(r * height / result height);
    // counted, not looped over, since a tall image has a great many rows.
    rows_in_.resize(target.height);
    const auto first_row = [&](std::uint64_t r) { return (r * image.height + target.height - 1) / target.height; };
    for (std::uint32_t r = 0; r < target.height; ++r)
        rows_in_[r] = static_cast<std::uint32_t>(first_row(r + 1) - first_row(r));
    if (order == RowOrder::kAny) white_rows_.assign(target.height, 0);
    const std::size_t rows_summed = order == RowOrder::kAny ? target.height : 1;
    sums_.assign(std::size_t{target.width} * 3 * rows_summed, 0);
    pixels_.assign(std::size_t{target.width} * target.height * 4, 255);
    for (std::size_t at = 3; at < pixels_.size(); at += 4) pixels_[at] = 0;
}

void AreaAverager::PutRow(std::uint32_t out_row, std::uint32_t* sums, std::uint32_t white_rows) {
    std::uint8_t* at = pixels_.data() + std::size_t{out_row} * target_.width * 4;
    for (std::uint32_t x = 0; x < target_.width; ++x) {
        const std::uint32_t count = columns_in_[x] * rows_in_[out_row];
        const std::uint32_t white = 255 * columns_in_[x] * white_rows;
        for (int c = 0; c < 3; ++c) {
            at[4 * x + c] = static_cast<std::uint8_t>(count ? (sums[3 * x + c] + white + count / 2) / count : 255);
            sums[3 * x + c] = 0;
        }
    }
}

void AreaAverager::AddRow(std::uint32_t y, const std::uint8_t* bgr, std::uint32_t first_x, std::uint32_t step_x,
                          std::uint32_t count) {
    if (y >= image_.height) return;
    const std::uint32_t out_row = OutRowOf(y);
    std::uint32_t* sums = sums_.data();
    if (order_ == RowOrder::kAny) {
        sums += std::size_t{out_row} * target_.width * 3;
    } else {
        if (!row_started_ || out_row != current_row_) {
            if (row_started_) PutRow(current_row_, sums, rows_in_[current_row_] - rows_added_);
            current_row_ = out_row;
            row_started_ = true;
            rows_added_ = 0;
        }
        ++rows_added_;
    }
    std::uint32_t x = first_x;
    for (std::uint32_t i = 0; i < count && x < image_.width; ++i, x += step_x) {
        std::uint32_t* sum = sums + 3 * std::size_t{column_of_[x]};
        const std::uint8_t* p = bgr + 3 * std::size_t{i};
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
    }
}

void AreaAverager::AddWhiteRows(std::uint32_t first, std::uint32_t end) {
    if (order_ != RowOrder::kAny) return;
    end = std::min(end, image_.height);
    const auto first_row = [&](std::uint64_t r) {
        return static_cast<std::uint32_t>((r * image_.height + target_.height - 1) / target_.height);
    };
    for (std::uint32_t r = first < end ? OutRowOf(first) : target_.height; r < target_.height; ++r) {
        const std::uint32_t from = std::max(first, first_row(r)), to = std::min(end, first_row(r + 1));
        if (from >= to) break;
        white_rows_[r] += to - from;
    }
}

ReducedImage AreaAverager::Finish() {
    if (order_ == RowOrder::kAny) {
        for (std::uint32_t row = 0; row < target_.height; ++row)
            PutRow(row, sums_.data() + std::size_t{row} * target_.width * 3, white_rows_[row]);
    } else if (row_started_) {
        PutRow(current_row_, sums_.data(), rows_in_[current_row_] - rows_added_);
        row_started_ = false;
    }
    ReducedImage out;
    out.size = target_;
    out.pixels = std::move(pixels_);
    return out;
}

}  // namespace tessik
