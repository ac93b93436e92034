#include "emf_xml/core/windows_metafile.h"

#include <cstring>
#include <limits>

#include "support/core/byte_reader.h"

namespace tessik {
namespace {

// The standard header: type, header size in 16-bit words (9), version, file
// size in words, object count, largest record in words, unused.
constexpr std::size_t kStandardHeaderSize = 18;
constexpr std::size_t kFileSizeOffset = 6;
constexpr std::size_t kLargestRecordOffset = 12;
// A record: size in words (with its 6-byte head), function, parameters.
constexpr std::size_t kRecordHeadSize = 6;
constexpr std::uint16_t kEndOfFileFunction = 0;

void StoreU32Raw(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void StoreU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    StoreU32Raw(bytes.data() + offset, value);
}

// Where the device-independent bitmap starts in the records that carry one, or 0.
std::size_t BitmapOffset(std::uint16_t function) {
    switch (function) {
        case 0x0F43: return 28;  // STRETCHDIB: rop, colour use, eight coordinates
        case 0x0B41: return 26;  // DIBSTRETCHBLT: rop, eight coordinates
        case 0x0940: return 22;  // DIBBITBLT: rop, six coordinates
        case 0x0D33: return 24;  // SETDIBTODEV: nine words
        case 0x0142: return 10;  // DIBCREATEPATTERNBRUSH: style, colour use
        default: return 0;
    }
}

// Checks the bitmap a record carries. False when the bitmap needs more bytes
// than the record holds: the platform would read past the record. A palette
// bitmap that leaves its colour count to be implied gets it written out: the
// platform's conversion has been seen to corrupt memory on an implied count.
bool MendRecordBitmap(std::uint8_t* record, std::size_t size) {
    const std::uint16_t function = support::ByteReader::load_le<std::uint16_t>(record + 4);
    const std::size_t at = BitmapOffset(function);
    if (at == 0 || size <= at + 4) return true;  // no bitmap in this record (or its short form)
    support::ByteReader dib(record + at, size - at);
    const std::uint32_t header = dib.u32();
    std::uint64_t width = 0, height = 0, colors = 0, image_size = 0;
    std::uint16_t bits = 0;
    std::uint32_t compression = 0;
    std::size_t entry = 4;
    if (header == 12) {  // the old core header: 16-bit sizes, 3-byte colours
        width = dib.u16();
        height = dib.u16();
        dib.skip(2);
        bits = dib.u16();
        entry = 3;
    } else if (header >= 40) {
        const std::int32_t w = dib.i32(), h = dib.i32();
        dib.skip(2);
        bits = dib.u16();
        compression = dib.u32();
        image_size = dib.u32();
        dib.skip(8);
        colors = dib.u32();
        width = w < 0 ? 0 : static_cast<std::uint64_t>(w);
        height = h < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(h)) : static_cast<std::uint64_t>(h);
    } else {
        return false;
    }
    if (!dib.ok() || bits == 0 || bits > 32) return false;
    if (bits <= 8 && (colors == 0 || colors > (1u << bits))) {
        if (colors == 0 && header >= 40) StoreU32Raw(record + at + 32, 1u << bits);
        colors = 1u << bits;
    }
    const std::uint16_t usage = function == 0x0F43 || function == 0x0142
                                    ? support::ByteReader::load_le<std::uint16_t>(record + (function == 0x0F43 ? 10 : 8))
                                    : 0;
    if (usage == 1) entry = 2;  // palette indexes instead of colours
    std::uint64_t needed = header + colors * entry;
    if (header == 40 && (compression == 3 || compression == 6)) needed += compression == 3 ? 12 : 16;  // masks
    if (compression == 0 || compression == 3 || compression == 6) {
        const std::uint64_t stride = (width * bits + 31) / 32 * 4;
        if (width > 0xFFFFFFu || height > 0xFFFFFFu) return false;
        needed += stride * height;
    } else {
        needed += image_size;  // compressed pixels say their own size
    }
    return needed <= size - at;
}

}  // namespace

std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::uint64_t magnitude = product < 0 ? -static_cast<std::uint64_t>(product) : product;
    const std::uint64_t divisor = c < 0 ? -static_cast<std::uint64_t>(static_cast<std::int64_t>(c)) : c;
    const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return -1;
    return negative ? -static_cast<std::int32_t>(quotient) : static_cast<std::int32_t>(quotient);
}

std::optional<PictureDescription> PlaceablePicture(std::span<const std::uint8_t> header) {
    support::ByteReader reader(header);
    if (reader.u32() != kPlaceableKey) return std::nullopt;
    reader.skip(2);  // the handle, 0 in a file
    const std::int16_t left = reader.i16(), top = reader.i16(), right = reader.i16(), bottom = reader.i16();
    const std::uint16_t units_per_inch = reader.u16();
    if (!reader.ok() || units_per_inch == 0) return std::nullopt;
    PictureDescription picture;
    picture.width = MulDivRounded(right - left, 2540, units_per_inch);
    picture.height = MulDivRounded(bottom - top, 2540, units_per_inch);
    return picture;
}

std::optional<WindowsMetafileBits> PrepareWindowsMetafile(std::span<const std::uint8_t> file) {
    WindowsMetafileBits result;
    if (file.size() >= 4 && support::ByteReader::load_le<std::uint32_t>(file.data()) == kPlaceableKey) {
        if (file.size() < kPlaceableHeaderSize) return std::nullopt;
        result.picture = PlaceablePicture(file.first(kPlaceableHeaderSize));
        file = file.subspan(kPlaceableHeaderSize);
    }
    support::ByteReader header(file);
    const std::uint16_t type = header.u16();
    const std::uint16_t header_words = header.u16();
    if (!header.ok() || (type != 1 && type != 2) || header_words != kStandardHeaderSize / 2 ||
        file.size() < kStandardHeaderSize)
        return std::nullopt;
    // Walk the records: each must hold its own head and lie within the bytes.
    // Records whose bitmaps would take the platform past their end are left out.
    result.bytes.assign(file.begin(), file.begin() + kStandardHeaderSize);
    std::size_t offset = kStandardHeaderSize;
    std::uint32_t largest = 0;
    bool ended = false, any = false;
    while (file.size() - offset >= kRecordHeadSize) {
        const std::uint32_t words = support::ByteReader::load_le<std::uint32_t>(file.data() + offset);
        const std::uint16_t function = support::ByteReader::load_le<std::uint16_t>(file.data() + offset + 4);
        if (words < kRecordHeadSize / 2 || words > (file.size() - offset) / 2) return std::nullopt;
        const std::size_t size = std::size_t{words} * 2;
        const std::size_t start = result.bytes.size();
        result.bytes.insert(result.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset),
                            file.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
        if (!MendRecordBitmap(result.bytes.data() + start, size)) {
            result.bytes.resize(start);
            continue;
        }
        if (words > largest) largest = words;
        any = true;
        if (function == kEndOfFileFunction) {
            ended = true;
            break;
        }
    }
    // Without an end-of-file record, the records must fill the data (an odd last byte aside).
    if (!ended && file.size() - offset > 1) return std::nullopt;
    if (!any) return std::nullopt;  // no record at all
    const std::size_t length = result.bytes.size();
    StoreU32(result.bytes, kFileSizeOffset, static_cast<std::uint32_t>(length / 2));
    StoreU32(result.bytes, kLargestRecordOffset, largest);
    return result;
}

}  // namespace tessik
