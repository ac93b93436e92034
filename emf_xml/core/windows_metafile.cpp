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

// Records that create an object: each takes the next free slot of the
// metafile's object table, and later records select and delete objects by
// their slot.
enum class CreatedObject { kNone, kPen, kBrush, kFont, kPalette };

CreatedObject ObjectCreatedBy(std::uint16_t function) {
    switch (function) {
        case 0x02FA: return CreatedObject::kPen;      // CREATEPENINDIRECT
        case 0x02FC:                                  // CREATEBRUSHINDIRECT
        case 0x01F9:                                  // CREATEPATTERNBRUSH
        case 0x0142: return CreatedObject::kBrush;    // DIBCREATEPATTERNBRUSH
        case 0x02FB: return CreatedObject::kFont;     // CREATEFONTINDIRECT
        case 0x00F7: return CreatedObject::kPalette;  // CREATEPALETTE
        default: return CreatedObject::kNone;         // regions are checked by the platform itself
    }
}

// The parameters the platform reads of a pen, a brush and a font: a logical
// pen (style, width as a point, colour), a logical brush (style, colour,
// hatch), a logical font without its face name, and with it.
constexpr std::size_t kLogPenSize = 10, kLogBrushSize = 8, kLogFontFixedSize = 18, kLogFontSize = 50;
// A device-dependent pattern: the 14-byte bitmap description, 18 reserved bytes, the bits.
constexpr std::size_t kPatternBitmapHead = 32;

// False when an object record lacks bytes the platform would read for it.
bool ObjectRecordIntact(std::uint8_t* record, std::size_t size) {
    const std::uint16_t function = support::ByteReader::load_le<std::uint16_t>(record + 4);
    support::ByteReader parameters(record + kRecordHeadSize, size - kRecordHeadSize);
    switch (function) {
        case 0x02FA: return parameters.size() >= kLogPenSize;
        case 0x02FC: return parameters.size() >= kLogBrushSize;
        case 0x02FB: return parameters.size() >= kLogFontFixedSize;
        case 0x00F7: {
            parameters.skip(2);  // the palette's version
            const std::uint16_t entries = parameters.u16();
            // An empty palette cannot be made, and would leave its slot to the next object.
            return parameters.ok() && entries > 0 && !parameters.array(entries, 4).empty();
        }
        case 0x01F9: {
            parameters.skip(2);  // type
            const std::int16_t width = parameters.i16(), height = parameters.i16();
            parameters.skip(2);  // bytes a row, recomputed below as the platform does
            const std::uint8_t planes = parameters.u8(), bits = parameters.u8();
            if (!parameters.ok() || width <= 0 || height <= 0 || planes == 0 || bits == 0) return false;
            const std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 15) / 16 * 2;
            return kPatternBitmapHead + row * static_cast<std::uint64_t>(height) * planes <= parameters.size();
        }
        case 0x0142: return MendRecordBitmap(record, size);
        default: return true;
    }
}

// An object of the same kind that draws nothing: a null pen, a hollow brush,
// the default font, a palette of one black entry. It keeps the slot of an
// object whose record is damaged, so that later records still select and
// delete the objects they mean.
std::vector<std::uint8_t> StandInRecord(CreatedObject kind) {
    switch (kind) {
        case CreatedObject::kPen: return {8, 0, 0, 0, 0xFA, 0x02, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // PS_NULL
        case CreatedObject::kBrush: return {7, 0, 0, 0, 0xFC, 0x02, 1, 0, 0, 0, 0, 0, 0, 0};    // BS_NULL
        case CreatedObject::kFont: {
            std::vector<std::uint8_t> font(kRecordHeadSize + kLogFontSize, 0);
            font[0] = static_cast<std::uint8_t>(font.size() / 2);
            font[4] = 0xFB, font[5] = 0x02;
            return font;
        }
        case CreatedObject::kPalette: return {7, 0, 0, 0, 0xF7, 0x00, 0x00, 0x03, 1, 0, 0, 0, 0, 0};
        case CreatedObject::kNone: break;
    }
    return {};
}

// A font whose face name is cut short by the record's end gets it padded with
// zeros, so that the platform's copy of the name stays within the record.
void PadShortFaceName(std::vector<std::uint8_t>& bytes, std::size_t start) {
    const std::size_t size = bytes.size() - start;
    if (support::ByteReader::load_le<std::uint16_t>(bytes.data() + start + 4) != 0x02FB ||
        size >= kRecordHeadSize + kLogFontSize)
        return;
    bytes.resize(start + kRecordHeadSize + kLogFontSize, 0);
    StoreU32Raw(bytes.data() + start, static_cast<std::uint32_t>((kRecordHeadSize + kLogFontSize) / 2));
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
        const CreatedObject created = ObjectCreatedBy(function);
        if (created != CreatedObject::kNone) {
            if (!ObjectRecordIntact(result.bytes.data() + start, size)) {
                result.bytes.resize(start);
                const std::vector<std::uint8_t> stand_in = StandInRecord(created);
                result.bytes.insert(result.bytes.end(), stand_in.begin(), stand_in.end());
            } else {
                PadShortFaceName(result.bytes, start);
            }
        } else if (!MendRecordBitmap(result.bytes.data() + start, size)) {
            result.bytes.resize(start);  // a drawing record: leaving it out shifts nothing
            continue;
        }
        const std::uint32_t written = static_cast<std::uint32_t>((result.bytes.size() - start) / 2);
        if (written > largest) largest = written;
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
