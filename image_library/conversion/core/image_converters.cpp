#include "image_library/conversion/core/image_converters.h"

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

// The JPEG library's headers need FILE and size_t declared first.
#include <jpeglib.h>

#include "image_library/conversion/core/bmp_file.h"

namespace zandor {
namespace {

constexpr int kJpegQuality = 60;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using unique_file = std::unique_ptr<std::FILE, FileCloser>;
using byte_buffer = std::unique_ptr<std::uint8_t[]>;

byte_buffer AllocateBytes(std::size_t size) { return byte_buffer(new (std::nothrow) std::uint8_t[size]); }

void ReportOpenError() {
    std::fputs("Open file error!\n", stdout);
    std::fflush(stdout);
}

// The library's standard error manager would end the whole process on a fatal
// error; a library loaded into someone else's program must not. This one prints
// the library's message on standard error, as the standard one does, and jumps
// back into the converter, which releases everything.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf resume;
};

[[noreturn]] void ReturnToConverter(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->resume, 1);
}

// A BMP source held whole in memory, rows bottom first as stored.
struct BmpSource {
    BmpHeaders headers;
    std::uint8_t palette[kPaletteSize];  // blue, green, red, reserved
    std::uint32_t row_length = 0;
    std::uint32_t image_size = 0;
    byte_buffer pixels;
};

// Reads the headers, the palette of an 8-bit image and the pixel rows. Prints the
// open error; every other refusal is silent. Sources shorter than what they
// announce are refused: nothing is converted from invented bytes.
bool ReadBmpSource(const char* path, BmpSource& source) {
    unique_file file(std::fopen(path, "rb"));
    if (!file) {
        ReportOpenError();
        return false;
    }
    std::uint8_t header_bytes[kHeadersSize];
    if (std::fread(header_bytes, 1, kHeadersSize, file.get()) != kHeadersSize) return false;
    source.headers = ParseBmpHeaders(header_bytes);
    const std::uint16_t bits = source.headers.bits_per_pixel;
    if (bits != 8 && bits != 24) return false;
    if (!ImageSizeAcceptable(source.headers.width, source.headers.height, bits / 8, source.row_length,
                             source.image_size))
        return false;

    if (bits == 8) {
        // The palette is the 1024 bytes that end exactly at the pixels; it may not
        // begin inside the headers.
        if (source.headers.pixel_offset < kPaletteOffset) return false;
        if (std::fseek(file.get(), static_cast<long>(source.headers.pixel_offset - kPaletteSize), SEEK_SET) != 0)
            return false;
        if (std::fread(source.palette, 1, kPaletteSize, file.get()) != kPaletteSize) return false;
    } else {
        if (source.headers.pixel_offset > static_cast<std::uint32_t>(LONG_MAX) ||
            std::fseek(file.get(), static_cast<long>(source.headers.pixel_offset), SEEK_SET) != 0)
            return false;
    }
    // The rows must all be there before a buffer is sized for them.
    const long pixels_at = std::ftell(file.get());
    if (pixels_at < 0 || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long file_size = std::ftell(file.get());
    if (file_size < pixels_at || static_cast<std::uint64_t>(file_size - pixels_at) < source.image_size ||
        std::fseek(file.get(), pixels_at, SEEK_SET) != 0)
        return false;
    source.pixels = AllocateBytes(source.image_size);
    if (!source.pixels) return false;
    return std::fread(source.pixels.get(), 1, source.image_size, file.get()) == source.image_size;
}

// Blue, green, red becomes red, green, blue (or back), in place.
void SwapRedAndBlue(std::uint8_t* row, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, row += 3) std::swap(row[0], row[2]);
}

// Compresses `height` rows of `components` samples, bottom row first in memory, so
// that the last stored row becomes the first scanline. With `bgr_rows` each row is
// turned into red, green, blue in place just before the library reads it, while it
// is still in the cache. False after a fatal library error.
bool CompressRows(std::FILE* destination, std::uint8_t* rows, std::uint32_t row_stride, std::uint32_t width,
                  std::uint32_t height, int components, bool bgr_rows) {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ReturnToConverter;
    if (setjmp(errors.resume)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, destination);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rows + static_cast<std::size_t>(height - 1 - cinfo.next_scanline) * row_stride;
        if (bgr_rows) SwapRedAndBlue(row, width);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

void WriteJpegFile(const char* path, std::uint8_t* rows, std::uint32_t row_stride, std::uint32_t width,
                   std::uint32_t height, int components, bool bgr_rows) {
    std::FILE* destination = std::fopen(path, "wb");
    if (!destination) return;
    bool written = CompressRows(destination, rows, row_stride, width, height, components, bgr_rows);
    written = std::fclose(destination) == 0 && written;
    if (!written) std::remove(path);  // no half-written file is left behind
}

// Decodes a whole JPEG stream into `image`, rows bottom first. False after a fatal
// library error or when the image is too large to hold.
bool DecompressRows(std::FILE* source, byte_buffer& image, std::uint32_t& width, std::uint32_t& height,
                    std::uint32_t& components, std::uint32_t& row_length) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ReturnToConverter;
    if (setjmp(errors.resume)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, source);
    jpeg_read_header(&cinfo, TRUE);
    std::uint32_t image_size = 0;
    if (cinfo.image_width > INT32_MAX || cinfo.image_height > INT32_MAX ||
        !ImageSizeAcceptable(static_cast<std::int32_t>(cinfo.image_width), static_cast<std::int32_t>(cinfo.image_height),
                             static_cast<std::uint32_t>(cinfo.num_components), row_length, image_size)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    width = cinfo.image_width;
    height = cinfo.image_height;
    components = static_cast<std::uint32_t>(cinfo.num_components);
    image = AllocateBytes(image_size);
    if (!image) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Padding bytes are written as zero.
    for (std::uint32_t y = 0; y < height; ++y)
        std::memset(image.get() + static_cast<std::size_t>(y) * row_length + width * components, 0,
                    row_length - width * components);
    jpeg_start_decompress(&cinfo);
    // The library's defaults keep the header's size and component count; anything
    // else would not fit the buffer sized from the header.
    if (cinfo.output_width != width || cinfo.output_height != height ||
        static_cast<std::uint32_t>(cinfo.output_components) != components) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.get() + static_cast<std::size_t>(height - 1 - cinfo.output_scanline) * row_length;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

void ConvertBmpToJpeg(const char* source_path, const char* destination_path) {
    BmpSource source;
    if (!ReadBmpSource(source_path, source)) return;
    const auto width = static_cast<std::uint32_t>(source.headers.width);
    const auto height = static_cast<std::uint32_t>(source.headers.height);
    if (source.headers.bits_per_pixel == 8) {
        // The indices are taken as grey levels; the palette is not applied.
        WriteJpegFile(destination_path, source.pixels.get(), source.row_length, width, height, 1, false);
        return;
    }
    WriteJpegFile(destination_path, source.pixels.get(), source.row_length, width, height, 3, true);
}

void ConvertBmpToJpegExpanded(const char* source_path, const char* destination_path) {
    BmpSource source;
    if (!ReadBmpSource(source_path, source)) return;
    const auto width = static_cast<std::uint32_t>(source.headers.width);
    const auto height = static_cast<std::uint32_t>(source.headers.height);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;  // cannot overflow: checked as a row length
    byte_buffer expanded = AllocateBytes(stride * height);
    if (!expanded) return;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = source.pixels.get() + static_cast<std::size_t>(y) * source.row_length;
        std::uint8_t* out = expanded.get() + y * stride;
        if (source.headers.bits_per_pixel == 8) {
            for (std::uint32_t x = 0; x < width; ++x, out += 3) {
                const std::uint8_t* entry = source.palette + 4u * in[x];
                out[0] = entry[2];
                out[1] = entry[1];
                out[2] = entry[0];
            }
        } else {
            for (std::uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
    }
    source.pixels.reset();
    WriteJpegFile(destination_path, expanded.get(), static_cast<std::uint32_t>(stride), width, height, 3, false);
}

void ConvertJpegToBmp(const char* source_path, const char* destination_path) {
    byte_buffer image;
    std::uint32_t width = 0, height = 0, components = 0, row_length = 0;
    {
        unique_file source(std::fopen(source_path, "rb"));
        if (!source) {
            ReportOpenError();
            return;
        }
        // The whole image is decoded before the destination is touched.
        if (!DecompressRows(source.get(), image, width, height, components, row_length)) return;
    }
    std::FILE* destination = std::fopen(destination_path, "wb");
    if (!destination) return;

    std::uint8_t headers[kHeadersSize];
    WriteBmpHeaders(headers, width, height, components);
    bool written = std::fwrite(headers, 1, kHeadersSize, destination) == kHeadersSize;
    if (components == 1) {
        std::uint8_t palette[kPaletteSize];
        for (std::uint32_t i = 0; i < 256; ++i) {
            palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<std::uint8_t>(i);
            palette[4 * i + 3] = 0;
        }
        written = written && std::fwrite(palette, 1, kPaletteSize, destination) == kPaletteSize;
    } else if (components == 3) {
        for (std::uint32_t y = 0; y < height; ++y)
            SwapRedAndBlue(image.get() + static_cast<std::size_t>(y) * row_length, width);
    }
    const std::size_t image_size = static_cast<std::size_t>(row_length) * height;
    written = written && std::fwrite(image.get(), 1, image_size, destination) == image_size;
    written = std::fclose(destination) == 0 && written;
    if (!written) std::remove(destination_path);
}

}  // namespace zandor
