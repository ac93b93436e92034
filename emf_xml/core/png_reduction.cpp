/*
 * Reduces a PNG larger than the page to the page's size while it streams. ReadPngReduced reads the
 * signature and header chunk, and returns early when the image already fits. Otherwise it
 * validates the header and walks the chunks before the first IDAT, keeping only the palette and
 * transparency. DataStream inflates the IDAT chunks as one stream across chunk boundaries,
 * checking each chunk's CRC as it ends. DecodeRows takes one filtered row at a time, in one pass
 * or Adam7's seven, unfilters it against the row above and converts it to blue, green, red over
 * white. It hands each row to the AreaAverager, whose Finish gives the result.
 */
#include "emf_xml/core/png_reduction.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "emf_xml/core/image_byte_reader.h"

namespace tessik {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Also bounds the image's width and height, so later 32-bit sums of them stay in range.
constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;  // the format's own limit on chunk lengths

// Fuzzing builds pass over the check values, which changed inputs would
// otherwise never get past.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kChecksValues = false;
#else
constexpr bool kChecksValues = true;
#endif
// A mismatch fails only in normal builds; fuzzing builds treat every check value as matching.
bool SameCheckValue(uLong computed, std::uint32_t stored) { return !kChecksValues || computed == stored; }

// Packs the four letters big-endian, as chunk types are stored, so a type read with LoadBe32
// compares directly; "IDAT" becomes 0x49444154.
constexpr std::uint32_t ChunkType(const char (&name)[5]) {
    return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 | std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 | static_cast<std::uint8_t>(name[3]);
}
constexpr std::uint32_t kHeader = ChunkType("IHDR"), kPalette = ChunkType("PLTE"), kTransparency = ChunkType("tRNS"),
                        kData = ChunkType("IDAT"), kEnd = ChunkType("IEND");

std::uint32_t LoadBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint16_t LoadBe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6 };

struct Header {
    ImageSize size;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;
    bool interlaced = false;
    // Grey and indexed pixels have one sample each.
    unsigned channels() const {
        switch (colour_type) {
            case kRgb: return 3;
            case kGreyAlpha: return 2;
            case kRgba: return 4;
            default: return 1;
        }
    }
    unsigned bits_per_pixel() const { return channels() * bit_depth; }
    // Rounds bits up to whole bytes, with a 64-bit product so wide rows cannot overflow. Width 5
    // at 1 bit per pixel takes 1 byte; width 3 in 16-bit RGB takes 18 bytes.
    std::size_t RowBytes(std::uint32_t width) const {
        return static_cast<std::size_t>((std::uint64_t{width} * bits_per_pixel() + 7) / 8);
    }
};

// The colour type and bit depth pairs the PNG format allows; any other pair makes the image
// kDamaged.
bool ValidDepth(std::uint8_t colour_type, std::uint8_t depth) {
    switch (colour_type) {
        case kGrey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kIndexed: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kRgb:
        case kGreyAlpha:
        case kRgba: return depth == 8 || depth == 16;
        default: return false;
    }
}

// The colours a row's samples stand for: the palette with its alphas, and the
// one grey or colour that tRNS makes transparent.
struct Colours {
    // Alphas start opaque, and a transparency chunk later lowers them.
    std::array<std::uint8_t, 256 * 4> palette{};  // red, green, blue, alpha
    unsigned palette_size = 0;
    bool has_key = false;
    // Keys hold whole samples at the file's depth, two bytes each for 16-bit images, so
    // comparisons use the samples before any scaling.
    std::uint16_t key[3] = {};
};

// Blends onto white with rounding. Alpha 255 keeps the colour, alpha 0 gives 255, and colour 0 at
// alpha 128 gives (0 + 255*127 + 127) / 255 = 127.
std::uint8_t OverWhite(unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// One unfiltered row (at the file's depth) as blue, green, red over white.
void ToBgr(const Header& header, const Colours& colours, const std::uint8_t* row, std::uint32_t width,
           std::uint8_t* bgr) {
    const unsigned depth = header.bit_depth;
    const auto put = [&](std::uint32_t x, unsigned r, unsigned g, unsigned b, unsigned a) {
        bgr[3 * x] = OverWhite(b, a);
        bgr[3 * x + 1] = OverWhite(g, a);
        bgr[3 * x + 2] = OverWhite(r, a);
    };
    if (depth < 8) {  // grey or palette indexes packed into bytes, the first in the high bits
        // Scale stretches a packed grey sample to 0 to 255. At depth 2, mask 3 and scale 85 map
        // samples 0 to 3 onto 0, 85, 170 and 255.
        const unsigned per_byte = 8 / depth, mask = (1u << depth) - 1, scale = 255 / mask;
        for (std::uint32_t x = 0; x < width; ++x) {
            // At depth 2, pixel 0 sits at shift 6 and pixel 3 at shift 0, then the next byte
            // starts.
            const unsigned shift = 8 - depth * (x % per_byte + 1);
            const unsigned sample = (row[x / per_byte] >> shift) & mask;
            if (header.colour_type == kIndexed) {
                const std::uint8_t* c = colours.palette.data() + 4 * sample;
                put(x, c[0], c[1], c[2], c[3]);
            } else {
                // The grey key is compared with the packed sample before it is scaled.
                const bool keyed = colours.has_key && colours.key[0] == sample;
                put(x, sample * scale, sample * scale, sample * scale, keyed ? 0 : 255);
            }
        }
        return;
    }
    const unsigned channels = header.channels();
    // Each sample takes one byte, or two at depth 16.
    const unsigned step = depth / 8;
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + std::size_t{x} * channels * step;
        // 16-bit samples keep their high byte; the key compares whole samples.
        const auto sample = [&](unsigned c) -> unsigned { return p[c * step]; };
        const auto whole = [&](unsigned c) -> unsigned { return step == 2 ? LoadBe16(p + 2 * c) : p[c]; };
        switch (header.colour_type) {
            case kIndexed: {
                // An 8-bit index never goes past the 256-entry palette; entries the PLTE chunk did
                // not fill are black.
                const std::uint8_t* c = colours.palette.data() + 4 * std::size_t{p[0]};
                put(x, c[0], c[1], c[2], c[3]);
                break;
            }
            case kGrey: {
                const bool keyed = colours.has_key && colours.key[0] == whole(0);
                put(x, sample(0), sample(0), sample(0), keyed ? 0 : 255);
                break;
            }
            case kGreyAlpha: put(x, sample(0), sample(0), sample(0), sample(1)); break;
            case kRgb: {
                const bool keyed =
                    colours.has_key && colours.key[0] == whole(0) && colours.key[1] == whole(1) && colours.key[2] == whole(2);
                put(x, sample(0), sample(1), sample(2), keyed ? 0 : 255);
                break;
            }
            // Covers kRgba, the only colour type left.
            default: put(x, sample(0), sample(1), sample(2), sample(3)); break;
        }
    }
}

// The PNG Paeth predictor: whichever of left, up and up-left is nearest to left + up - upleft,
// with ties going to left, then up.
unsigned Paeth(unsigned a, unsigned b, unsigned c) {
    const int p = static_cast<int>(a + b) - static_cast<int>(c);
    const int pa = std::abs(p - static_cast<int>(a)), pb = std::abs(p - static_cast<int>(b)),
              pc = std::abs(p - static_cast<int>(c));
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes a row's filter in place; `previous` is the unfiltered row above (zeros for the first).
bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* previous, std::size_t size, std::size_t bpp) {
    switch (filter) {
        case 0: return true;
        case 1:
            // Sub filter: the first bpp bytes have no left neighbour and stay as they are.
            for (std::size_t i = bpp; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (std::size_t i = 0; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < size; ++i) {
                const unsigned left = i >= bpp ? row[i - bpp] : 0;
                // Average filter: the floor of the mean of left and up, a missing left counting as
                // 0.
                row[i] = static_cast<std::uint8_t>(row[i] + ((left + previous[i]) >> 1));
            }
            return true;
        case 4:
            for (std::size_t i = 0; i < size; ++i) {
                const unsigned left = i >= bpp ? row[i - bpp] : 0, up_left = i >= bpp ? previous[i - bpp] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + Paeth(left, previous[i], up_left));
            }
            return true;
        // Filter types above 4 fail the row, and so the whole image.
        default: return false;
    }
}

// The image data: the IDAT chunks' contents inflated as one stream, whatever
// chunk boundaries fall where.
class DataStream {
public:
    // A chunk's CRC covers its type as well as its data. The caller has already read the first
    // IDAT chunk's length and type, so the type is fed in here.
    DataStream(ImageByteReader& file, std::uint32_t first_length) : file_(file), left_in_chunk_(first_length) {
        crc_ = crc32(0, nullptr, 0);
        const std::uint8_t type[4] = {'I', 'D', 'A', 'T'};
        crc_ = crc32(crc_, type, 4);
    }
    ~DataStream() {
        // inflate is set up lazily, so it is ended only if it was set up.
        if (started_) inflateEnd(&stream_);
    }
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    // Fills `out` with the next `size` bytes of the inflated data.
    bool Take(std::uint8_t* out, std::size_t size) {
        stream_.next_out = out;
        stream_.avail_out = static_cast<uInt>(size);
        while (stream_.avail_out > 0) {
            const int status = Inflate();
            // A stream that ends before `out` is full means the data is too short for the header's
            // size.
            if (status == Z_STREAM_END) return stream_.avail_out == 0;
            if (status != Z_OK) return false;
        }
        return true;
    }

    // Reads the rest of the stream and of its chunk, so that their check
    // values are checked too.
    bool Finish() {
        // Inflated bytes past the last row are discarded; they are only read so that the stream's
        // own check value gets tested.
        std::uint8_t rest[4096];
        while (!ended_) {
            stream_.next_out = rest;
            stream_.avail_out = sizeof rest;
            const int status = Inflate();
            if (status != Z_OK && status != Z_STREAM_END) return false;
        }
        // The rest of the last IDAT chunk is read into the CRC even when the stream has ended, so
        // the chunk's check value can be compared.
        while (left_in_chunk_ > 0) {
            const std::size_t n = file_.ReadSome(input_, std::min<std::uint64_t>(sizeof input_, left_in_chunk_));
            if (n == 0) return false;
            left_in_chunk_ -= static_cast<std::uint32_t>(n);
            crc_ = crc32(crc_, input_, static_cast<uInt>(n));
        }
        std::uint8_t check[4];
        // Stops at the last IDAT chunk's CRC; chunks after it are never read.
        return file_.Read(check, sizeof check) && SameCheckValue(crc_, LoadBe32(check));
    }

private:
    // One step of inflating, fed with more data when it needs some: Z_OK,
    // Z_STREAM_END, or an error (damaged or missing data).
    int Inflate() {
        if (!started_) {
            // A failed setup is treated as running out of memory.
            if (inflateInit(&stream_) != Z_OK) throw std::bad_alloc();
            started_ = true;
            // Fuzzing builds also skip the stream's own check value, not only the chunk CRCs.
            if (!kChecksValues) inflateValidate(&stream_, 0);
        }
        // Kept so that a step which consumed no input and gave no output can be seen as no
        // progress.
        const uInt room = stream_.avail_out;
        int status = inflate(&stream_, Z_NO_FLUSH);
        // Refills once, and only when the input is used up and the step did nothing; this keeps
        // inflate from being fed data it has not asked for.
        if (stream_.avail_in == 0 && (status == Z_BUF_ERROR || (status == Z_OK && stream_.avail_out == room))) {
            if (!Refill()) return Z_DATA_ERROR;
            status = inflate(&stream_, Z_NO_FLUSH);
        }
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        // Reached only after the retry; Take and Finish loop again and refill on the next step.
        if (status == Z_BUF_ERROR) return Z_OK;  // no progress yet; more data comes on the next step
        if (status == Z_STREAM_END) ended_ = true;
        return status;
    }

    // The next piece of compressed data, moving on to the next IDAT chunk
    // (checking the one that ended) when this one is used up.
    bool Refill() {
        // A loop, so that IDAT chunks of length zero are passed over.
        while (left_in_chunk_ == 0) {
            std::uint8_t tail[12];  // this chunk's check value, then the next chunk's length and type
            // Twelve bytes hold the CRC of the chunk that ended, then the next chunk's length and
            // type.
            if (!file_.Read(tail, sizeof tail) || !SameCheckValue(crc_, LoadBe32(tail))) return false;
            const std::uint32_t length = LoadBe32(tail + 4);
            // The data must go on in another IDAT chunk; any other chunk before the stream ends
            // makes Inflate return Z_DATA_ERROR.
            if (LoadBe32(tail + 8) != kData || length > kLongestChunk) return false;
            left_in_chunk_ = length;
            // Each new chunk's CRC starts again from its type bytes.
            crc_ = crc32(crc32(0, nullptr, 0), tail + 8, 4);
        }
        // At most 16 KiB of input is held at once.
        const std::size_t n = file_.ReadSome(input_, std::min<std::uint64_t>(sizeof input_, left_in_chunk_));
        if (n == 0) return false;
        left_in_chunk_ -= static_cast<std::uint32_t>(n);
        crc_ = crc32(crc_, input_, static_cast<uInt>(n));
        stream_.next_in = input_;
        stream_.avail_in = static_cast<uInt>(n);
        return true;
    }

    ImageByteReader& file_;
    std::uint32_t left_in_chunk_;
    uLong crc_;
    z_stream stream_{};
    bool started_ = false, ended_ = false;
    std::uint8_t input_[16 * 1024];
};

struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
// A non-interlaced image is one pass covering every pixel: start (0, 0) and step 1 both ways.
constexpr Pass kWholeImage[1] = {{0, 0, 1, 1}};
// Adam7's seven passes as start column, start row, column step and row step.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

bool DecodeRows(const Header& header, const Colours& colours, DataStream& data, AreaAverager& averager) {
    // The filter's pixel distance in bytes, at least 1: 8 for 16-bit RGBA, 1 for any depth below
    // 8.
    const std::size_t bpp = std::max(1u, header.bits_per_pixel() / 8);
    const std::size_t widest = header.RowBytes(header.size.width);
    // `row` has one extra leading byte for the filter type. The buffers are sized for the full
    // width and reused by the narrower passes.
    std::vector<std::uint8_t> row(widest + 1), previous(widest), bgr(std::size_t{header.size.width} * 3);
    const Pass* passes = header.interlaced ? kAdam7 : kWholeImage;
    const std::size_t pass_count = header.interlaced ? 7 : 1;
    for (std::size_t p = 0; p < pass_count; ++p) {
        const Pass pass = passes[p];
        // A 1-pixel-wide image, for example, has no pixels in the passes that start at column 4, 2
        // or 1.
        if (header.size.width <= pass.x0 || header.size.height <= pass.y0) continue;  // a pass with no pixels has no rows
        // A rounded-up count of columns. For width 10, the pass starting at column 4 with step 8
        // has (10 - 4 + 7) / 8 = 1 column.
        const std::uint32_t width = (header.size.width - pass.x0 + pass.dx - 1) / pass.dx;
        const std::size_t bytes = header.RowBytes(width);
        // The first row of each pass is unfiltered against zeros.
        std::fill(previous.begin(), previous.begin() + bytes, 0);
        for (std::uint32_t y = pass.y0; y < header.size.height; y += pass.dy) {
            if (!data.Take(row.data(), bytes + 1) || !Unfilter(row[0], row.data() + 1, previous.data(), bytes, bpp))
                return false;
            // The unfiltered bytes become the row above for the next row of this pass.
            std::memcpy(previous.data(), row.data() + 1, bytes);
            ToBgr(header, colours, row.data() + 1, width, bgr.data());
            // The averager gets the row's image y, its first column and its column step, so it can
            // place interlaced pixels.
            averager.AddRow(y, bgr.data(), pass.x0, pass.dx, width);
        }
    }
    // Rows alone do not prove the data intact; Finish also checks the tail of the stream and the
    // last chunk's CRC.
    return data.Finish();
}

}  // namespace

bool LooksLikePng(const std::uint8_t* head, std::size_t size) {
    return size >= sizeof kSignature && std::memcmp(head, kSignature, sizeof kSignature) == 0;
}

ImageReduction ReadPngReduced(const ImageSource& source, ImageSize page, ReducedImage& out) {
    ImageByteReader file(source);
    // 33 bytes: 8 of signature, 8 of chunk length and type, 13 of IHDR data and 4 of CRC.
    std::uint8_t start[8 + 8 + 13 + 4];  // signature, then the header chunk and its check value
    // A page with no size, a short file, a wrong signature or a first chunk that is not a 13-byte
    // IHDR all give kNotThisFormat.
    if (!file.is_open() || page.width == 0 || page.height == 0 || !file.Read(start, sizeof start) ||
        !LooksLikePng(start, sizeof start) || LoadBe32(start + 8) != 13 || LoadBe32(start + 12) != kHeader)
        return ImageReduction::kNotThisFormat;
    const std::uint8_t* ihdr = start + 16;
    Header header;
    header.size = {LoadBe32(ihdr), LoadBe32(ihdr + 4)};
    header.bit_depth = ihdr[8];
    header.colour_type = ihdr[9];
    // Interlace method 1 is Adam7; values above 1 are rejected below, after the fit test.
    header.interlaced = ihdr[12] == 1;
    if (header.size.width == 0 || header.size.height == 0 || header.size.width > kLongestChunk ||
        header.size.height > kLongestChunk ||
        std::uint64_t{header.size.width} * header.size.height > kLargestReducedPixels)
        return ImageReduction::kDamaged;
    const ImageSize target = FitWithin(header.size, page);
    // An image that fits is reported before its header CRC or depth is checked, and none of its
    // data is read.
    if (target.width == header.size.width && target.height == header.size.height) return ImageReduction::kFitsThePage;
    // The CRC spans the IHDR type and its data (17 bytes from offset 12), stored at offset 29; the
    // compression and filter methods must both be 0.
    if (!SameCheckValue(crc32(crc32(0, nullptr, 0), start + 12, 17), LoadBe32(start + 29)) ||
        !ValidDepth(header.colour_type, header.bit_depth) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1 ||
        header.size.width > kWidestReducedRow || !AreaAverager::Fits(header.size, target))
        return ImageReduction::kDamaged;

    // The chunks before the image data: the palette and transparency are
    // kept, the rest passed over.
    Colours colours;
    // Every palette alpha is opaque unless a tRNS chunk lowers it.
    for (std::size_t i = 0; i < 256; ++i) colours.palette[4 * i + 3] = 255;
    std::uint32_t data_length = 0;
    for (;;) {
        std::uint8_t head[8];
        if (!file.Read(head, sizeof head)) return ImageReduction::kDamaged;
        const std::uint32_t length = LoadBe32(head), type = LoadBe32(head + 4);
        // Meeting IEND or a second IHDR before any image data means a damaged file.
        if (length > kLongestChunk || type == kEnd || type == kHeader) return ImageReduction::kDamaged;
        if (type == kData) {
            data_length = length;
            break;
        }
        if (type != kPalette && type != kTransparency) {
            // Bit 5 of the first type byte marks an ancillary chunk. An unknown critical chunk is
            // damage; an ancillary one is skipped with its CRC, which is left unchecked.
            if (!(head[4] & 0x20)) return ImageReduction::kDamaged;  // an unknown chunk the image needs
            if (!file.Skip(std::uint64_t{length} + 4)) return ImageReduction::kDamaged;
            continue;
        }
        // Also keeps the read inside `body`'s 772 bytes.
        if (length > 768) return ImageReduction::kDamaged;  // neither holds more than 256 entries of 3 bytes
        std::uint8_t body[768 + 4];
        if (!file.Read(body, length + 4) ||
            !SameCheckValue(crc32(crc32(crc32(0, nullptr, 0), head + 4, 4), body, length), LoadBe32(body + length)))
            return ImageReduction::kDamaged;
        if (type == kPalette) {
            // The palette must hold whole RGB entries and at least one.
            if (length % 3 != 0 || length == 0) return ImageReduction::kDamaged;
            colours.palette_size = length / 3;
            for (std::uint32_t i = 0; i < colours.palette_size; ++i)
                std::memcpy(&colours.palette[4 * i], body + 3 * i, 3);
        } else if (header.colour_type == kIndexed) {
            // For indexed images, tRNS gives one alpha per palette entry, and it may list fewer
            // entries than the palette has.
            for (std::uint32_t i = 0; i < length && i < 256; ++i) colours.palette[4 * i + 3] = body[i];
        } else if (header.colour_type == kGrey && length >= 2) {
            colours.has_key = true;
            colours.key[0] = LoadBe16(body);
        } else if (header.colour_type == kRgb && length >= 6) {
            colours.has_key = true;
            for (int c = 0; c < 3; ++c) colours.key[c] = LoadBe16(body + 2 * c);
        }
    }
    // An indexed image without a PLTE chunk cannot be shown.
    if (header.colour_type == kIndexed && colours.palette_size == 0) return ImageReduction::kDamaged;
    // Indexes past the palette show black, as opaque as the palette's alphas make them.
    for (std::size_t i = colours.palette_size; i < 256; ++i) colours.palette[4 * i] = colours.palette[4 * i + 1] =
        colours.palette[4 * i + 2] = 0;

    // Adam7 passes go back over rows already seen, so the averager must take rows in any order.
    AreaAverager averager(header.size, target, header.interlaced ? RowOrder::kAny : RowOrder::kOneDirection);
    DataStream data(file, data_length);
    if (!DecodeRows(header, colours, data, averager)) return ImageReduction::kDamaged;
    // Replaces `out` only after every row and check value has passed.
    out = averager.Finish();
    return ImageReduction::kReduced;
}

}  // namespace tessik
