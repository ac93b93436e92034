// PNG files for tests and benchmarks, written a row at a time (so that large
// ones cost no more memory than small ones): any colour type, bit depth,
// palette, transparency and interlacing; the rows' filters take turns through
// all five kinds.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tessik::testing {

// Describes one image for WritePng. Width, height, depth and colour_type go into the IHDR header
// unchecked. With width or height zero every pass is skipped, and the image data is an empty
// deflate stream.
struct PngPlan {
    std::uint32_t width = 0, height = 0;
    std::uint8_t colour_type = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    // Bits per channel. Below 16, samples are shifted into the row without masking, so each value
    // must fit the depth: depth 2 allows 0 to 3.
    std::uint8_t depth = 8;
    bool interlaced = false;
    // Written as a PLTE chunk only when non-empty.
    std::vector<std::uint8_t> palette;       // red, green, blue
    // Copied byte for byte into a tRNS chunk when non-empty. Its layout for the colour type is not
    // checked here.
    std::vector<std::uint8_t> transparency;  // the tRNS chunk as stored
    int level = 6;                           // zlib's compression level
};

// sample(x, y, channel) gives each channel's value at the file's depth.
using PngSample = std::function<std::uint16_t(std::uint32_t x, std::uint32_t y, unsigned channel)>;

// Samples per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGBA, and 1 for grey, palette or any
// other value.
inline unsigned PngChannels(std::uint8_t colour_type) {
    return colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
}

// A failed open or any short write makes ok() false. After a failed open, writes are dropped
// rather than attempted.
class PngFileWriter {
public:
    explicit PngFileWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
    ~PngFileWriter() {
        if (file_) std::fclose(file_);
    }
    bool ok() const { return file_ && !failed_; }

    // Frames one chunk as a 4-byte big-endian length, the 4-character type, the data, and a CRC-32
    // over type and data but not the length. Size zero, as for IEND, writes no data, and the CRC
    // covers the type alone.
    void Chunk(const char* type, const std::uint8_t* data, std::size_t size) {
        std::uint8_t head[8] = {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                                static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
        if (size) crc = crc32(crc, data, static_cast<uInt>(size));
        const std::uint8_t tail[4] = {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                                      static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
        Put(head, 8);
        if (size) Put(data, size);
        Put(tail, 4);
    }
    void Put(const void* data, std::size_t size) {
        if (file_ && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    }

private:
    std::FILE* file_;
    bool failed_ = false;
};

// Returns false if the file could not be opened or any write fell short. Rows are built, filtered
// and compressed one at a time, so memory depends on the row width, not the height.
inline bool WritePng(const std::string& path, const PngPlan& plan, const PngSample& sample) {
    PngFileWriter out(path);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.Put(signature, 8);
    // Big-endian width and height, then depth, colour type, compression and filter methods (both
    // 0), and the interlace method, where 1 means Adam7.
    const std::uint8_t header[13] = {
        static_cast<std::uint8_t>(plan.width >> 24), static_cast<std::uint8_t>(plan.width >> 16),
        static_cast<std::uint8_t>(plan.width >> 8), static_cast<std::uint8_t>(plan.width),
        static_cast<std::uint8_t>(plan.height >> 24), static_cast<std::uint8_t>(plan.height >> 16),
        static_cast<std::uint8_t>(plan.height >> 8), static_cast<std::uint8_t>(plan.height),
        plan.depth, plan.colour_type, 0, 0, static_cast<std::uint8_t>(plan.interlaced ? 1 : 0)};
    out.Chunk("IHDR", header, 13);
    // PLTE must precede tRNS, and both must precede the first IDAT, so these calls stay in this
    // order.
    if (!plan.palette.empty()) out.Chunk("PLTE", plan.palette.data(), plan.palette.size());
    if (!plan.transparency.empty()) out.Chunk("tRNS", plan.transparency.data(), plan.transparency.size());

    // Zero-initialised, so next_out starts null and avail_out at 0. The first feed call relies on
    // this to set up the buffer without writing an empty IDAT.
    z_stream stream{};
    deflateInit(&stream, plan.level);
    // The data goes out in IDAT chunks of 64 KB (the last one shorter).
    std::vector<std::uint8_t> compressed(64 * 1024);
    // Whenever the output buffer is full, it goes out as one IDAT chunk and is reused. With
    // Z_FINISH the loop runs until Z_STREAM_END and then writes the remainder.
    const auto feed = [&](const std::uint8_t* data, std::size_t size, int flush) {
        stream.next_in = const_cast<std::uint8_t*>(data);
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (stream.avail_out == 0) {
                if (stream.next_out) out.Chunk("IDAT", compressed.data(), compressed.size());
                stream.next_out = compressed.data();
                stream.avail_out = static_cast<uInt>(compressed.size());
            }
            const int status = deflate(&stream, flush);
            // A normal feed stops only once all input is taken and the buffer still has room. A
            // full buffer could still leave output pending in zlib.
            if (flush == Z_FINISH ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0) break;
        }
        if (flush == Z_FINISH) out.Chunk("IDAT", compressed.data(), compressed.size() - stream.avail_out);
    };
    const unsigned channels = PngChannels(plan.colour_type), bits = channels * plan.depth;
    // The byte distance back to the same byte of the previous pixel, used by the Sub, Average and
    // Paeth filters. RGBA at depth 16 gives 64 bits, so 8; below one byte per pixel it is 1.
    const std::size_t bpp = bits >= 8 ? bits / 8 : 1;
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = plan.interlaced
        ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
        : std::vector<Pass>{{0, 0, 1, 1}};
    // Counts rows across all passes, so the filter type cycles 0 to 4 through the whole file
    // rather than restarting at each pass.
    unsigned row_number = 0;
    for (const Pass& pass : passes) {
        // A pass with no pixels in the image has no scanlines, not even filter bytes.
        if (plan.width <= pass.x0 || plan.height <= pass.y0) continue;
        // Columns in this pass, rounded up. Width 10 in the pass starting at column 4 with step 8
        // gives (10-4+7)/8 = 1.
        const std::uint32_t width = (plan.width - pass.x0 + pass.dx - 1) / pass.dx;
        // Packed row length in bytes: 3 pixels at 2 bits give (6+7)/8 = 1.
        const std::size_t bytes = (std::size_t{width} * bits + 7) / 8;
        // previous starts as zeros for each pass, because each pass is filtered as its own image.
        std::vector<std::uint8_t> raw(bytes), previous(bytes, 0), filtered(bytes + 1);
        for (std::uint32_t y = pass.y0; y < plan.height; y += pass.dy) {
            std::fill(raw.begin(), raw.end(), 0);
            for (std::uint32_t i = 0; i < width; ++i)
                for (unsigned c = 0; c < channels; ++c) {
                    const std::uint16_t v = sample(pass.x0 + i * pass.dx, y, c);
                    const std::size_t bit = (std::size_t{i} * channels + c) * plan.depth;
                    if (plan.depth == 16) {
                        raw[bit / 8] = static_cast<std::uint8_t>(v >> 8);
                        raw[bit / 8 + 1] = static_cast<std::uint8_t>(v);
                    } else {
                        // Sub-byte samples are ORed in high bits first. At depth 2, the second
                        // sample (bit 2) shifts by 8-2-2 = 4.
                        raw[bit / 8] |= static_cast<std::uint8_t>(v << (8 - plan.depth - bit % 8));
                    }
                }
            const std::uint8_t filter = static_cast<std::uint8_t>(row_number++ % 5);
            filtered[0] = filter;
            for (std::size_t i = 0; i < bytes; ++i) {
                // Bytes before the row start, or above a pass's first row, count as 0.
                const int left = i >= bpp ? raw[i - bpp] : 0, up = previous[i], up_left = i >= bpp ? previous[i - bpp] : 0;
                int predicted = 0;
                if (filter == 1) predicted = left;
                if (filter == 2) predicted = up;
                if (filter == 3) predicted = (left + up) / 2;
                if (filter == 4) {
                    const int p = left + up - up_left, pa = std::abs(p - left), pb = std::abs(p - up),
                              pc = std::abs(p - up_left);
                    // Paeth picks whichever of left, up and up-left is nearest to left+up-up_left,
                    // preferring left and then up on ties.
                    predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : up_left;
                }
                // The cast wraps the difference modulo 256, which is how the filters are defined.
                filtered[i + 1] = static_cast<std::uint8_t>(raw[i] - predicted);
            }
            feed(filtered.data(), filtered.size(), Z_NO_FLUSH);
            previous.swap(raw);  // raw is cleared before the next row is packed
        }
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    out.Chunk("IEND", nullptr, 0);
    return out.ok();
}

}  // namespace tessik::testing
