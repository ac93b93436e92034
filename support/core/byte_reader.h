// A bounds-checked little-endian view over someone else's bytes.
//
// Every read goes through one check that first rejects an offset + length that
// wraps around. A failed read returns zero (or an empty span), leaves the cursor
// where it was and marks the reader failed; the failure is sticky, so a run of
// reads can be checked once at the end. The reader never copies or owns data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace support {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

    std::size_t size() const { return size_; }
    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return size_ - offset_; }
    const std::uint8_t* data() const { return data_; }
    bool ok() const { return !failed_; }
    // Offset of the first read that failed (meaningful only when !ok()).
    std::size_t failed_at() const { return failed_at_; }

    // True when [offset, offset + length) lies inside the data, without overflow.
    bool contains(std::size_t offset, std::size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    bool seek(std::size_t offset) {
        if (offset > size_) return fail(offset);
        offset_ = offset;
        return true;
    }
    bool skip(std::size_t length) {
        if (!contains(offset_, length)) return fail(offset_);
        offset_ += length;
        return true;
    }

    std::uint8_t u8() { return read_le<std::uint8_t>(); }
    std::uint16_t u16() { return read_le<std::uint16_t>(); }
    std::uint32_t u32() { return read_le<std::uint32_t>(); }
    std::uint64_t u64() { return read_le<std::uint64_t>(); }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32() {
        std::uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double f64() {
        std::uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The next `length` bytes, or an empty span (and a failure) when they are not all there.
    std::span<const std::uint8_t> bytes(std::size_t length) {
        if (!contains(offset_, length)) {
            fail(offset_);
            return {};
        }
        std::span<const std::uint8_t> out(data_ + offset_, length);
        offset_ += length;
        return out;
    }

    // `count` elements of `element_size` bytes; the product is checked before it is formed.
    std::span<const std::uint8_t> array(std::size_t count, std::size_t element_size) {
        if (element_size != 0 && count > remaining() / element_size) {
            fail(offset_);
            return {};
        }
        return bytes(count * element_size);
    }

    // A sub-reader over [offset, offset + length) of the same data, or an empty failed one.
    ByteReader sub(std::size_t offset, std::size_t length) const {
        if (!contains(offset, length)) {
            ByteReader empty;
            empty.failed_ = true;
            empty.failed_at_ = offset;
            return empty;
        }
        return ByteReader(data_ + offset, length);
    }

    // Little-endian value at an absolute offset, without moving the cursor; 0 when out of range.
    template <typename T>
    static T peek_le(const std::uint8_t* data, std::size_t size, std::size_t offset) {
        if (offset > size || sizeof(T) > size - offset) return T{};
        return load_le<T>(data + offset);
    }

    template <typename T>
    static T load_le(const std::uint8_t* p) {
        using U = std::make_unsigned_t<T>;
        U value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
        return static_cast<T>(value);
    }

    // Text describing the first failure, naming hex offsets.
    std::string error_text() const;

private:
    template <typename T>
    T read_le() {
        if (!contains(offset_, sizeof(T))) {
            fail(offset_, sizeof(T));
            return T{};
        }
        T value = load_le<T>(data_ + offset_);
        offset_ += sizeof(T);
        return value;
    }
    bool fail(std::size_t at, std::size_t length = 0) {
        if (!failed_) {
            failed_ = true;
            failed_at_ = at;
            failed_length_ = length;
        }
        return false;
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
    bool failed_ = false;
    std::size_t failed_at_ = 0;
    std::size_t failed_length_ = 0;
};

// Checked size arithmetic for buffer sizes taken from files.
inline bool checked_multiply(std::size_t a, std::size_t b, std::size_t& out) {
    if (a != 0 && b > SIZE_MAX / a) return false;
    out = a * b;
    return true;
}
inline bool checked_add(std::size_t a, std::size_t b, std::size_t& out) {
    if (b > SIZE_MAX - a) return false;
    out = a + b;
    return true;
}

}  // namespace support
