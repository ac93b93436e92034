#include "emf_xml/core/jpeg_reduction.h"

#include <csetjmp>
#include <cstdio>
#include <new>

// The library's headers need the standard types declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace tessik {
namespace {

// What the library itself may hold (its row and coefficient buffers). A
// progressive file buffers its whole image and is refused past this.
constexpr long kJpegWorkingMemory = 64L << 20;
// Claims beyond a gigapixel are not photographs anyone converts.
constexpr std::uint64_t kLargestJpegPixels = std::uint64_t{1} << 30;

// The library reports errors through a callback that must not return; it
// jumps back to the step that was running. Only plain data lives in the
// frames it jumps over.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
void OnJpegMessage(j_common_ptr, int) {}  // warnings about damaged data are not printed

struct Decoder {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    std::FILE* file = nullptr;  // when the source is a file
    Decoder() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = OnJpegError;
        errors.manager.emit_message = OnJpegMessage;
    }
    ~Decoder() {
        jpeg_destroy_decompress(&info);  // nothing to do before it was created
        if (file) std::fclose(file);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    bool out_of_memory() const { return errors.manager.msg_code == JERR_OUT_OF_MEMORY; }
};

bool ReadHeader(Decoder& decoder, const ImageSource& source) {
    if (setjmp(decoder.errors.jump)) return false;
    jpeg_create_decompress(&decoder.info);
    if (decoder.file) {
        jpeg_stdio_src(&decoder.info, decoder.file);
    } else {
        // The library's memory source takes an unsigned long of bytes.
        if (source.size() == 0 || source.size() > 0xFFFFFFFFu) return false;
        jpeg_mem_src(&decoder.info, source.data(), static_cast<unsigned long>(source.size()));
    }
    return jpeg_read_header(&decoder.info, TRUE) == JPEG_HEADER_OK;
}

// Asks for the smallest of the format's own reductions that is not smaller
// than the target, in RGB (CMYK files in CMYK).
bool StartDecoding(Decoder& decoder, ImageSize target) {
    if (setjmp(decoder.errors.jump)) return false;
    jpeg_decompress_struct& info = decoder.info;
    info.scale_num = 1;
    info.scale_denom = 1;
    for (unsigned denominator : {8u, 4u, 2u}) {
        if ((info.image_width + denominator - 1) / denominator >= target.width &&
            (info.image_height + denominator - 1) / denominator >= target.height) {
            info.scale_denom = denominator;
            break;
        }
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.mem->max_memory_to_use = kJpegWorkingMemory;
    jpeg_start_decompress(&info);
    return info.output_components == (cmyk ? 4 : 3) && info.output_width >= 1 && info.output_height >= 1;
}

// The buffers of the averaging, made before decoding starts.
struct Averaging {
    std::uint8_t* row;                 // one decoded row
    std::uint32_t* sums;               // colour sums of the output row being gathered, 3 a pixel
    const std::uint32_t* column_of;    // the output column of each decoded column
    const std::uint32_t* columns_in;   // how many decoded columns each output column takes
    std::uint8_t* out;                 // the result
    ImageSize target;
};

void PutOutputRow(const Averaging& a, std::uint32_t out_row, std::uint32_t rows_in) {
    std::uint8_t* at = a.out + static_cast<std::size_t>(out_row) * a.target.width * 4;
    for (std::uint32_t x = 0; x < a.target.width; ++x) {
        const std::uint32_t count = a.columns_in[x] * rows_in;
        std::uint32_t* sum = a.sums + 3 * x;
        for (int c = 0; c < 3; ++c) {
            at[4 * x + 2 - c] = static_cast<std::uint8_t>(count ? (sum[c] + count / 2) / count : 255);
            sum[c] = 0;
        }
        at[4 * x + 3] = 0;
    }
}

bool DecodeRows(Decoder& decoder, const Averaging& a) {
    if (setjmp(decoder.errors.jump)) return false;
    jpeg_decompress_struct& info = decoder.info;
    const std::uint32_t height = info.output_height, width = info.output_width;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    // Adobe's files store CMYK inverted.
    const bool inverted = cmyk && info.saw_Adobe_marker;
    std::uint32_t out_row = 0, rows_in = 0;
    while (info.output_scanline < height) {
        const std::uint32_t y = info.output_scanline;
        JSAMPROW rows[1] = {a.row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        const std::uint32_t row_of_y = static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * a.target.height / height);
        if (row_of_y != out_row) {
            PutOutputRow(a, out_row, rows_in);
            out_row = row_of_y;
            rows_in = 0;
        }
        ++rows_in;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t* sum = a.sums + 3 * a.column_of[x];
            if (!cmyk) {
                const std::uint8_t* p = a.row + 3 * x;
                sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
                continue;
            }
            const std::uint8_t* p = a.row + 4 * x;
            const unsigned k = inverted ? p[3] : 255u - p[3];
            for (int c = 0; c < 3; ++c) sum[c] += ((inverted ? p[c] : 255u - p[c]) * k + 127) / 255;
        }
    }
    PutOutputRow(a, out_row, rows_in);
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

ImageSize FitWithin(ImageSize image, ImageSize page) {
    if (image.width <= page.width && image.height <= page.height) return image;
    const std::uint64_t w = image.width, h = image.height;
    ImageSize fitted;
    if (w * page.height >= h * page.width) {  // the width decides
        fitted.width = page.width;
        fitted.height = static_cast<std::uint32_t>((h * page.width + w / 2) / w);
    } else {
        fitted.height = page.height;
        fitted.width = static_cast<std::uint32_t>((w * page.height + h / 2) / h);
    }
    if (fitted.width == 0) fitted.width = 1;
    if (fitted.height == 0) fitted.height = 1;
    return fitted;
}

bool LooksLikeJpeg(const std::uint8_t* head, std::size_t size) {
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

JpegReduction ReadJpegReduced(const ImageSource& source, ImageSize page, ReducedImage& out) {
    Decoder decoder;
    if (!source.in_memory()) decoder.file = std::fopen(source.path().c_str(), "rb");
    if ((source.in_memory() ? !source.data() : !decoder.file) || page.width == 0 || page.height == 0)
        return JpegReduction::kNotJpeg;
    if (!ReadHeader(decoder, source)) {
        if (decoder.out_of_memory()) throw std::bad_alloc();
        return JpegReduction::kNotJpeg;
    }
    const ImageSize image{decoder.info.image_width, decoder.info.image_height};
    if (image.width == 0 || image.height == 0 ||
        static_cast<std::uint64_t>(image.width) * image.height > kLargestJpegPixels)
        return JpegReduction::kDamaged;
    const ImageSize target = FitWithin(image, page);
    if (target.width == image.width && target.height == image.height) return JpegReduction::kFitsThePage;
    if (!StartDecoding(decoder, target)) {
        if (decoder.out_of_memory()) throw std::bad_alloc();
        return JpegReduction::kDamaged;
    }
    const std::uint32_t width = decoder.info.output_width;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * decoder.info.output_components);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(target.width) * 3, 0);
    std::vector<std::uint32_t> column_of(width), columns_in(target.width, 0);
    for (std::uint32_t x = 0; x < width; ++x) {
        column_of[x] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * target.width / width);
        ++columns_in[column_of[x]];
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(target.width) * target.height * 4, 255);
    const Averaging averaging{row.data(), sums.data(), column_of.data(), columns_in.data(), pixels.data(), target};
    if (!DecodeRows(decoder, averaging)) {
        if (decoder.out_of_memory()) throw std::bad_alloc();
        return JpegReduction::kDamaged;
    }
    out.size = target;
    out.pixels = std::move(pixels);
    return JpegReduction::kReduced;
}

}  // namespace tessik
