/*
 * Reads and patches fixed-offset fields of an enhanced metafile header. EmfPlusVariant looks at
 * the record just past the header to tell whether the metafile opens with an EMF+ header comment
 * and whether that header is marked dual. SetReferenceDeviceSize overwrites the device size in
 * pixels and the size in millimetres in place. It writes the size in micrometres only when the
 * header is long enough to hold it. Both functions return early unless HasReadableHeader accepts
 * the bytes.
 */
#include "emf_xml/core/page_metafile.h"

#include "emf_xml/core/emf_format.h"
#include "emf_xml/core/emf_record_walker.h"
#include "emf_xml/core/source_kind.h"
#include "support/core/byte_reader.h"

namespace tessik {
namespace {

// The record type of an enhanced metafile comment record, which carries EMF+ data.
constexpr std::int32_t kCommentRecord = 70;
constexpr std::uint32_t kEmfPlusIdentifier = 0x2B464D45;  // "EMF+"
constexpr std::uint16_t kEmfPlusHeaderRecord = 0x4001;
constexpr std::uint16_t kEmfPlusDualFlag = 0x0001;
// The header fields after the 88 bytes every header has.
constexpr std::size_t kDeviceSize = 72;
constexpr std::size_t kMillimetreSize = 80;
constexpr std::size_t kMicrometreSize = 100;
// The micrometre fields end at byte 108, so only headers at least that long carry them.
constexpr std::size_t kHeaderWithMicrometres = 108;

// Stores little-endian with no bounds check, so the caller must keep offset + 4 within `bytes`.
void StoreI32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

std::uint32_t EmfPlusVariant(std::span<const std::uint8_t> metafile) {
    if (!HasReadableHeader(metafile)) return 0;
    support::ByteReader reader(metafile);
    reader.seek(4);
    // The header's own record size at offset 4; the next record starts there.
    const std::uint32_t header_size = reader.u32();
    // The EMF+ header travels in the comment record right after the header:
    // type, size, data size, "EMF+", then the EMF+ record's type and flags.
    if (!reader.seek(header_size)) return 0;
    const std::int32_t type = reader.i32();
    reader.skip(8);
    const std::uint32_t identifier = reader.u32();
    const std::uint16_t plus_type = reader.u16();
    const std::uint16_t plus_flags = reader.u16();
    // ok() catches a comment record cut short by the end of the bytes, so the checks that follow
    // never compare fields that were never read.
    if (!reader.ok() || type != kCommentRecord || identifier != kEmfPlusIdentifier || plus_type != kEmfPlusHeaderRecord)
        return 0;
    // Only the lowest flag bit of the EMF+ header record decides between the two variants.
    return (plus_flags & kEmfPlusDualFlag) ? kVariantEmfPlusDual : kVariantEmfPlusOnly;
}

bool SetReferenceDeviceSize(std::vector<std::uint8_t>& metafile, std::int32_t width_pixels,
                            std::int32_t height_pixels, std::int32_t width_mm, std::int32_t height_mm) {
    if (!HasReadableHeader(metafile)) return false;
    const std::uint32_t header_size = support::ByteReader::load_le<std::uint32_t>(metafile.data() + 4);
    StoreI32(metafile, kDeviceSize, width_pixels);
    StoreI32(metafile, kDeviceSize + 4, height_pixels);
    StoreI32(metafile, kMillimetreSize, width_mm);
    StoreI32(metafile, kMillimetreSize + 4, height_mm);
    // Both the declared header size and the buffer must reach byte 108. A 210 mm width is stored
    // as 210000 micrometres.
    if (header_size >= kHeaderWithMicrometres && metafile.size() >= kHeaderWithMicrometres) {
        StoreI32(metafile, kMicrometreSize, width_mm * 1000);
        StoreI32(metafile, kMicrometreSize + 4, height_mm * 1000);
    }
    return true;
}

}  // namespace tessik
