// Tiny enhanced metafiles built in the tests, record by record.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessik::testing {

// The bytes of one record: append fields, then Finish() writes the size.
class RecordBytes {
public:
    // Starts with the type and a zero placeholder in bytes 4 to 7, which Finish overwrites with
    // the record's size.
    explicit RecordBytes(std::int32_t type) { I32(type).U32(0); }
    // Each field is copied in host byte order, which on x86 is the little-endian order metafiles
    // use.
    RecordBytes& U32(std::uint32_t v) { return Raw(&v, 4); }
    RecordBytes& I32(std::int32_t v) { return Raw(&v, 4); }
    RecordBytes& I16(std::int16_t v) { return Raw(&v, 2); }
    RecordBytes& U8(std::uint8_t v) { return Raw(&v, 1); }
    RecordBytes& F32(float v) { return Raw(&v, 4); }
    RecordBytes& Ints(std::initializer_list<std::int32_t> values) {
        for (std::int32_t v : values) I32(v);
        return *this;
    }
    RecordBytes& Shorts(std::initializer_list<std::int16_t> values) {
        for (std::int16_t v : values) I16(v);
        return *this;
    }
    // Ascii adds no terminator and no padding, and Utf16 writes two bytes per code unit; padding
    // is left to PadTo4 or Finish.
    RecordBytes& Ascii(std::string_view text) { return Raw(text.data(), text.size()); }
    RecordBytes& Utf16(std::u16string_view text) {
        for (char16_t c : text) I16(static_cast<std::int16_t>(c));
        return *this;
    }
    RecordBytes& Zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    // Zeros up to the next multiple of 4: a size of 10 gains 2, and a size of 8 gains none, since
    // (4 - 0) % 4 is 0.
    RecordBytes& PadTo4() { return Zeros((4 - bytes_.size() % 4) % 4); }
    std::size_t size() const { return bytes_.size(); }
    // Pads to a multiple of 4 and stores the size (or `size_override`).
    std::vector<std::uint8_t> Finish(std::uint32_t size_override = 0) {
        PadTo4();
        // A nonzero override lets a test store a size that disagrees with the bytes; the padding
        // is added either way.
        const std::uint32_t size = size_override ? size_override : static_cast<std::uint32_t>(bytes_.size());
        std::memcpy(bytes_.data() + 4, &size, 4);
        return bytes_;
    }

private:
    RecordBytes& Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// An 88-byte header record with the given bounds and record count.
inline std::vector<std::uint8_t> HeaderRecord(std::int32_t left = 0, std::int32_t top = 0, std::int32_t right = 100,
                                              std::int32_t bottom = 50, std::uint32_t records = 2,
                                              std::uint16_t handles = 1) {
    RecordBytes header(1);
    // Bounds, then a frame of 2540 x 1270 hundredths of a millimetre, one inch by half an inch,
    // then signature, version and a zero in the file-size field.
    header.Ints({left, top, right, bottom}).Ints({0, 0, 2540, 1270}).U32(0x464D4520).U32(0x10000).U32(0);
    header.U32(records).I16(static_cast<std::int16_t>(handles)).I16(0).U32(0).U32(0).U32(0);
    header.Ints({1024, 768, 320, 240});
    // The fields add to 88 bytes: 8 for type and size, 16 of bounds, 16 of frame, 12 of signature,
    // version and size, 4 of records, 2 + 2 of handles and reserved, 12 more, and 16 of device
    // sizes, so Finish pads nothing.
    return header.Finish();
}

// Twenty bytes: type and size (8), then 0, 16 and 20, the last repeating the record's own size.
inline std::vector<std::uint8_t> EofRecord() { return RecordBytes(14).U32(0).U32(16).U32(20).Finish(); }

// Header, the given records, end of file.
inline std::vector<std::uint8_t> Metafile(std::initializer_list<std::vector<std::uint8_t>> records, bool eof = true) {
    // The header always claims 2 records and 1 handle, however many records are passed.
    std::vector<std::uint8_t> bytes = HeaderRecord();
    for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    if (eof) {
        auto end = EofRecord();
        bytes.insert(bytes.end(), end.begin(), end.end());
    }
    return bytes;
}

}  // namespace tessik::testing
