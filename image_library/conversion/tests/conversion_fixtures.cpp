/*
 * Builds small BMP and JPEG byte images in memory, decodes JPEGs back to samples, and offers file
 * and little-endian helpers for checking converter output. MakeBmp lays out the 14-byte file
 * header, the 40-byte info header, the palette and the padded rows. MakeJpeg and DecodeJpeg work
 * in memory through the JPEG library with its standard error manager. ScratchDir gives each test
 * an emptied folder.
 */
#include "image_library/conversion/tests/conversion_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace zandor::testing {

namespace {
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
}  // namespace

Bytes MakeBmp(std::int32_t width, std::int32_t height, std::uint16_t bits, const std::vector<Bytes>& rows,
              const std::vector<std::uint32_t>& palette_rgb) {
    // Same four-byte padding as the converters, with a negative width taken as 0: width 33 at 8
    // bits gives 33 + 3 = 36, masked to 36.
    const auto row_length = static_cast<std::uint32_t>((static_cast<std::uint64_t>(width > 0 ? width : 0) * bits / 8 + 3) & ~3ull);
    Bytes pixels;
    for (const Bytes& row : rows) {
        pixels.insert(pixels.end(), row.begin(), row.end());
        // Short rows are zero-filled to the padded length; longer rows are kept as given.
        if (row.size() < row_length) pixels.resize(pixels.size() + row_length - row.size(), 0);
    }
    // Pixels start after 54 header bytes and 4 bytes per palette entry: 256 entries give 1078,
    // none give 54.
    const std::uint32_t offset = 54 + 4 * static_cast<std::uint32_t>(palette_rgb.size());
    Bytes b{'B', 'M'};
    Put32(b, offset + static_cast<std::uint32_t>(pixels.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
    // Compression 0 marks the rows as uncompressed.
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(pixels.size()));
    // Horizontal and vertical resolution, colours used and important colours, all 0.
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    for (std::uint32_t rgb : palette_rgb) {
        // The low byte goes first as blue: 0x123456 stores blue 0x56, green 0x34, red 0x12.
        b.push_back(rgb & 0xFF);          // blue
        b.push_back((rgb >> 8) & 0xFF);   // green
        b.push_back((rgb >> 16) & 0xFF);  // red
        b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes MakeJpeg(int width, int height, int components, std::uint8_t sample) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    // Any count other than 1 or 3 is compressed as CMYK.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One constant row is handed to the library for every scanline.
    Bytes row(static_cast<std::size_t>(width) * components, sample);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes result(out, out + out_size);
    // jpeg_mem_dest allocated the output, so it is freed with free after being copied.
    std::free(out);
    return result;
}

DecodedJpeg DecodeJpeg(const Bytes& jpeg) {
    DecodedJpeg d;
    // Input without the FF D8 start marker, or under 4 bytes, returns ok false with zero sizes.
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return d;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    d.width = static_cast<int>(cinfo.output_width);
    d.height = static_cast<int>(cinfo.output_height);
    d.components = cinfo.output_components;
    d.samples.resize(static_cast<std::size_t>(d.width) * d.height * d.components);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows are stored top first and packed without padding.
        JSAMPROW p = d.samples.data() + static_cast<std::size_t>(cinfo.output_scanline) * d.width * d.components;
        jpeg_read_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    d.ok = true;
    return d;
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Extra parentheses keep this a variable definition; an unopenable file yields an empty
    // vector.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // True only if the open and the write both succeeded.
    return static_cast<bool>(out);
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string ScratchDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("zandor-" + name);
    // Removing the folder first clears files left by an earlier run under the same name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
    // Little-endian. Out-of-range reads return 0; the top byte is widened before its 24-bit shift.
    return at + 4 <= b.size() ? b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24 : 0;
}
std::uint16_t Le16(const Bytes& b, std::size_t at) {
    return at + 2 <= b.size() ? static_cast<std::uint16_t>(b[at] | b[at + 1] << 8) : 0;
}

}  // namespace zandor::testing
