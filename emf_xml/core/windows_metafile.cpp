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

void StoreU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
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
    std::size_t offset = kStandardHeaderSize;
    std::uint32_t largest = 0;
    bool ended = false;
    while (file.size() - offset >= kRecordHeadSize) {
        const std::uint32_t words = support::ByteReader::load_le<std::uint32_t>(file.data() + offset);
        const std::uint16_t function = support::ByteReader::load_le<std::uint16_t>(file.data() + offset + 4);
        if (words < kRecordHeadSize / 2 || words > (file.size() - offset) / 2) return std::nullopt;
        if (words > largest) largest = words;
        offset += std::size_t{words} * 2;
        if (function == kEndOfFileFunction) {
            ended = true;
            break;
        }
    }
    // Without an end-of-file record, the records must fill the data (an odd last byte aside).
    if (!ended && file.size() - offset > 1) return std::nullopt;
    if (offset == kStandardHeaderSize) return std::nullopt;  // no record at all
    result.bytes.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(offset));
    StoreU32(result.bytes, kFileSizeOffset, static_cast<std::uint32_t>(offset / 2));
    StoreU32(result.bytes, kLargestRecordOffset, largest);
    return result;
}

}  // namespace tessik
