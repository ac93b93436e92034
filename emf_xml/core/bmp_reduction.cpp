#include "emf_xml/core/bmp_reduction.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "emf_xml/core/image_byte_reader.h"
#include "support/core/byte_reader.h"

namespace tessik {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // 16-bit sizes, palette entries of 3 bytes
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kLargestHeaderSize = 124;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

template <typename T>
T Load(const std::uint8_t* p) {
    return support::ByteReader::load_le<T>(p);
}

// One channel of a pixel, taken out by its mask and widened or narrowed to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t largest = 0;  // the mask's value shifted down
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!(m & 1)) m >>= 1, ++shift;
        largest = m;
    }
    unsigned Of(std::uint32_t pixel) const {
        if (!largest) return 0;
        return static_cast<unsigned>((std::uint64_t{(pixel & mask) >> shift} * 255 + largest / 2) / largest);
    }
};

struct Layout {
    ImageSize size;
    bool top_down = false;
    unsigned bits = 0;
    std::uint32_t compression = kRgb;
    Channel red, green, blue, alpha;
    std::array<std::uint8_t, 256 * 3> palette{};  // blue, green, red
    std::uint32_t pixel_offset = 0;
    bool packed = false;  // no file header: the pixels follow the headers and colour table
};

std::uint8_t OverWhite(unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// One stored row as blue, green, red.
void ToBgr(const Layout& layout, const std::uint8_t* row, std::uint8_t* bgr) {
    const std::uint32_t width = layout.size.width;
    switch (layout.bits) {
        case 1:
        case 4:
        case 8: {
            const unsigned per_byte = 8 / layout.bits, mask = (1u << layout.bits) - 1;
            for (std::uint32_t x = 0; x < width; ++x) {
                const unsigned index = (row[x / per_byte] >> (8 - layout.bits * (x % per_byte + 1))) & mask;
                std::memcpy(bgr + 3 * std::size_t{x}, &layout.palette[3 * index], 3);
            }
            return;
        }
        case 24:
            std::memcpy(bgr, row, std::size_t{width} * 3);
            return;
        default: {
            const unsigned step = layout.bits / 8;
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = row + std::size_t{x} * step;
                const std::uint32_t pixel = step == 2 ? Load<std::uint16_t>(p) : Load<std::uint32_t>(p);
                const unsigned a = layout.alpha.mask ? layout.alpha.Of(pixel) : 255;
                std::uint8_t* out = bgr + 3 * std::size_t{x};
                out[0] = OverWhite(layout.blue.Of(pixel), a);
                out[1] = OverWhite(layout.green.Of(pixel), a);
                out[2] = OverWhite(layout.red.Of(pixel), a);
            }
            return;
        }
    }
}

bool DecodeRows(const Layout& layout, ImageByteReader& file, AreaAverager& averager) {
    const std::size_t stride = static_cast<std::size_t>((std::uint64_t{layout.size.width} * layout.bits + 31) / 32 * 4);
    std::vector<std::uint8_t> row(stride), bgr(std::size_t{layout.size.width} * 3);
    for (std::uint32_t i = 0; i < layout.size.height; ++i) {
        if (!file.Read(row.data(), stride)) return false;
        ToBgr(layout, row.data(), bgr.data());
        averager.AddRow(layout.top_down ? i : layout.size.height - 1 - i, bgr.data());
    }
    return true;
}

// Run-length encoded rows, bottom-up. Pixels the data skips (deltas, early
// ends of lines or of the image) show white, as transparent parts do; data
// that ends early leaves the rest white too. Skipped pixels are never added
// (the averager counts them white) and a run of one index is added at once,
// so that the work follows the bytes read, never the size the image claims.
void DecodeRunLengthRows(const Layout& layout, ImageByteReader& file, AreaAverager& averager) {
    const std::uint32_t width = layout.size.width, height = layout.size.height;
    const bool four_bits = layout.compression == kRle4;
    std::uint32_t x = 0, line = 0;  // line counts from the bottom
    std::uint8_t bgr[255 * 3];      // the pixels of a literal, or of a run of two alternating indexes
    // Columns past the row are dropped, so x stops at its end.
    const auto advance = [&](std::uint32_t n) { x = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{x} + n, width)); };
    const auto put_indexes = [&](unsigned count, auto index_of) {
        for (unsigned i = 0; i < count; ++i) std::memcpy(&bgr[3 * i], &layout.palette[3 * index_of(i)], 3);
        averager.AddRow(height - 1 - line, bgr, x, 1, count);
        advance(count);
    };
    std::uint8_t pair[2];
    while (line < height && file.Read(pair, 2)) {
        if (pair[0] > 0) {  // a run of one index (two alternating ones in 4-bit images)
            const unsigned count = std::min<std::uint32_t>(pair[0], width - x);
            if (!four_bits || (pair[1] >> 4) == (pair[1] & 0x0F)) {
                averager.AddRun(height - 1 - line, x, count, &layout.palette[3 * (four_bits ? pair[1] & 0x0F : pair[1])]);
                advance(count);
            } else {
                put_indexes(count, [&](unsigned i) { return i % 2 ? pair[1] & 0x0F : pair[1] >> 4; });
            }
            continue;
        }
        if (pair[1] == 0) {
            x = 0;
            ++line;
        } else if (pair[1] == 1) {
            break;
        } else if (pair[1] == 2) {
            std::uint8_t delta[2];
            if (!file.Read(delta, 2)) break;
            line += delta[1];
            advance(delta[0]);
        } else {  // literal indexes, padded to a 16-bit boundary
            const unsigned count = pair[1];
            const unsigned bytes = four_bits ? (count + 1) / 2 : count;
            std::uint8_t literal[256];
            if (!file.Read(literal, bytes + (bytes & 1))) break;
            put_indexes(count, [&](unsigned i) { return four_bits ? (i % 2 ? literal[i / 2] & 0x0F : literal[i / 2] >> 4) : literal[i]; });
        }
    }
}

// Reads the headers after the file header; false for a layout this reader
// does not take (the caller has already found the image larger than the page).
bool ReadLayout(const std::uint8_t* info, std::uint32_t info_size, ImageByteReader& file, Layout& layout) {
    const bool core = info_size == kCoreHeaderSize;
    const unsigned planes = core ? Load<std::uint16_t>(info + 8) : Load<std::uint16_t>(info + 12);
    layout.bits = core ? Load<std::uint16_t>(info + 10) : Load<std::uint16_t>(info + 14);
    layout.compression = core || info_size < 20 ? kRgb : Load<std::uint32_t>(info + 16);
    if (planes != 1) return false;
    const unsigned bits = layout.bits;
    switch (layout.compression) {
        case kRgb: break;
        case kRle8: if (bits != 8 || layout.top_down) return false; break;
        case kRle4: if (bits != 4 || layout.top_down) return false; break;
        case kBitFields:
        case kAlphaBitFields:
            if (bits != 16 && bits != 32) return false;
            // OS/2's 64-byte header gives 3 and up another meaning.
            if (info_size == 64) return false;
            break;
        default: return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

    // Masks: inside a version 2 header or later, else after the 40-byte one.
    std::uint8_t masks[16] = {};
    std::uint32_t read_after_info = 0;
    if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
        if (info_size >= 52) {
            std::memcpy(masks, info + 40, info_size >= 56 ? 16 : 12);
        } else {
            read_after_info = layout.compression == kAlphaBitFields ? 16 : 12;
            if (!file.Read(masks, read_after_info)) return false;
        }
    } else if (bits == 16) {
        const std::uint32_t defaults[3] = {0x7C00, 0x03E0, 0x001F};
        std::memcpy(masks, defaults, sizeof defaults);
    } else if (bits == 32) {
        const std::uint32_t defaults[3] = {0xFF0000, 0xFF00, 0xFF};
        std::memcpy(masks, defaults, sizeof defaults);
    }
    if (bits >= 16 && bits != 24) {
        layout.red = Channel(Load<std::uint32_t>(masks));
        layout.green = Channel(Load<std::uint32_t>(masks + 4));
        layout.blue = Channel(Load<std::uint32_t>(masks + 8));
        // Only the formats that carry an alpha mask say their fourth channel is alpha.
        if (layout.compression == kAlphaBitFields || (layout.compression == kBitFields && info_size >= 56))
            layout.alpha = Channel(Load<std::uint32_t>(masks + 12));
        if (bits == 16)
            for (Channel* c : {&layout.red, &layout.green, &layout.blue, &layout.alpha})
                if (c->mask > 0xFFFF) return false;
    }

    // The palette follows the headers.
    if (bits <= 8) {
        const std::uint32_t used = core ? 0 : Load<std::uint32_t>(info + 32);
        const std::uint32_t entries = used == 0 || used > (1u << bits) ? (1u << bits) : used;
        const unsigned entry_size = core ? 3 : 4;
        std::uint8_t table[256 * 4];
        if (!file.Read(table, std::size_t{entries} * entry_size)) return false;
        for (std::uint32_t i = 0; i < entries; ++i) std::memcpy(&layout.palette[3 * i], table + i * entry_size, 3);
    }
    if (layout.packed) {
        // The colours a deeper image counts are a table before its pixels.
        const std::uint32_t used = core || bits <= 8 ? 0 : Load<std::uint32_t>(info + 32);
        return used <= 256 && file.Skip(std::uint64_t{used} * 4);
    }
    // The pixels may not start inside what was just read.
    return layout.pixel_offset >= file.position() && file.Skip(layout.pixel_offset - file.position());
}

}  // namespace

bool LooksLikeBmp(const std::uint8_t* head, std::size_t size) { return size >= 2 && head[0] == 'B' && head[1] == 'M'; }

namespace {

// The headers from the info header's size on, which `file` has just reached.
ImageReduction ReduceFromInfoHeader(ImageByteReader& file, Layout& layout, ImageSize page, ReducedImage& out) {
    std::uint8_t info[kLargestHeaderSize] = {};
    if (!file.Read(info, 4)) return ImageReduction::kNotThisFormat;
    const std::uint32_t info_size = Load<std::uint32_t>(info);
    if (info_size != kCoreHeaderSize && (info_size < 16 || info_size > kLargestHeaderSize))
        return ImageReduction::kNotThisFormat;
    if (!file.Read(info + 4, info_size - 4)) return ImageReduction::kNotThisFormat;
    std::int64_t width = 0, height = 0;
    if (info_size == kCoreHeaderSize) {
        width = Load<std::uint16_t>(info + 4);
        height = Load<std::uint16_t>(info + 6);
    } else {
        width = Load<std::int32_t>(info + 4);
        height = Load<std::int32_t>(info + 8);
    }
    // A negative height is a top-down image; negated only once known to fit.
    if (height < 0) {
        layout.top_down = true;
        height = -height;
    }
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) * height > kLargestReducedPixels)
        return ImageReduction::kDamaged;
    layout.size = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    const ImageSize target = FitWithin(layout.size, page);
    if (target.width == layout.size.width && target.height == layout.size.height) return ImageReduction::kFitsThePage;
    if (layout.size.width > kWidestReducedRow || !AreaAverager::Fits(layout.size, target) ||
        !ReadLayout(info, info_size, file, layout))
        return ImageReduction::kDamaged;

    const bool run_length = layout.compression == kRle8 || layout.compression == kRle4;
    AreaAverager averager(layout.size, target, RowOrder::kOneDirection);
    if (run_length)
        DecodeRunLengthRows(layout, file, averager);
    else if (!DecodeRows(layout, file, averager))
        return ImageReduction::kDamaged;
    out = averager.Finish();
    return ImageReduction::kReduced;
}

}  // namespace

ImageReduction ReadBmpReduced(const ImageSource& source, ImageSize page, ReducedImage& out) {
    ImageByteReader file(source);
    std::uint8_t head[kFileHeaderSize];
    if (!file.is_open() || page.width == 0 || page.height == 0 || !file.Read(head, sizeof head) ||
        !LooksLikeBmp(head, sizeof head))
        return ImageReduction::kNotThisFormat;
    Layout layout;
    layout.pixel_offset = Load<std::uint32_t>(head + 10);
    return ReduceFromInfoHeader(file, layout, page, out);
}

ImageReduction ReadPackedDibReduced(const ImageSource& source, ImageSize page, ReducedImage& out) {
    ImageByteReader file(source);
    if (!file.is_open() || page.width == 0 || page.height == 0) return ImageReduction::kNotThisFormat;
    Layout layout;
    layout.packed = true;
    return ReduceFromInfoHeader(file, layout, page, out);
}

}  // namespace tessik
