// Area averaging of an image larger than the page into the page's size, fed
// one source row at a time, so that a reader never holds the whole image.
//
// Each result pixel is the mean of the source pixels whose column and row map
// onto it, those never added counting as white (source x maps to result x * width / image width, likewise for
// rows). Rows that arrive in one direction, top-down or bottom-up, are summed
// one result row at a time; rows that arrive in any order (interlaced images)
// are summed into page-sized accumulators. Either way, what is held depends
// on the page, never on the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emf_xml/core/jpeg_reduction.h"

namespace tessik {

// What a streaming reader of an image larger than the page gives.
enum class ImageReduction {
    kNotThisFormat,  // not this reader's format, or a header that cannot be read
    kFitsThePage,    // nothing decoded: the image is no larger than the page
    kReduced,
    kDamaged,        // the header promised an image the data could not give, or one past the limits below
};

// Claims beyond a gigapixel are not images anyone converts, and a row wider
// than a million pixels would take tens of megabytes in every buffer of it.
constexpr std::uint64_t kLargestReducedPixels = std::uint64_t{1} << 30;
constexpr std::uint32_t kWidestReducedRow = 1u << 20;

enum class RowOrder { kOneDirection, kAny };

class AreaAverager {
public:
    // The sums are 32-bit: an image whose result pixels would each take more
    // than 2^32 / 255 source pixels cannot be averaged (only a page a few
    // pixels wide gets there); check with Fits first.
    static bool Fits(ImageSize image, ImageSize target);

    AreaAverager(ImageSize image, ImageSize target, RowOrder order);

    // Adds `count` pixels of source row `y` (blue, green, red, 3 bytes each,
    // already laid over white), at columns first_x, first_x + step_x, ...
    void AddRow(std::uint32_t y, const std::uint8_t* bgr, std::uint32_t first_x, std::uint32_t step_x,
                std::uint32_t count);
    void AddRow(std::uint32_t y, const std::uint8_t* bgr) { AddRow(y, bgr, 0, 1, image_.width); }

    // Adds `count` pixels of one colour (blue, green, red) to source row `y`
    // from column first_x on, a result column at a time: the cost is the
    // result columns the run covers, however long it is.
    void AddRun(std::uint32_t y, std::uint32_t first_x, std::uint32_t count, const std::uint8_t* bgr);

    // The result. Pixels never added are white, so that what a format leaves
    // blank (skipped stretches, the area around a frame, the rest of an image
    // whose data ends) costs nothing. Each pixel is added at most once.
    ReducedImage Finish();

    // Source pixels and result cells gone through on this thread, by every
    // averager: the work a reader did, for checking that it is bounded by the
    // data it read and the page rather than by the size an image claims.
    static std::uint64_t WorkDone();

private:
    std::size_t StartRow(std::uint32_t y);  // the first result pixel of the sums row y adds to
    void PutRow(std::uint32_t out_row, std::uint32_t* sums, std::uint32_t* added);
    std::uint32_t FirstColumnOf(std::uint32_t out_column) const {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(out_column) * image_.width + target_.width - 1) /
                                          target_.width);
    }
    std::uint32_t OutRowOf(std::uint32_t y) const {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * target_.height / image_.height);
    }

    ImageSize image_, target_;
    RowOrder order_;
    std::vector<std::uint32_t> column_of_;   // the result column of each source column
    std::vector<std::uint32_t> columns_in_;  // how many source columns each result column takes
    std::vector<std::uint32_t> rows_in_;     // how many source rows each result row takes
    std::vector<std::uint32_t> sums_;        // 3 a pixel: one result row, or every row
    std::vector<std::uint32_t> added_;       // pixels added to each result pixel of sums_; the rest are white
    std::vector<std::uint8_t> pixels_;
    std::uint32_t current_row_ = 0;
    bool row_started_ = false;
};

}  // namespace tessik
