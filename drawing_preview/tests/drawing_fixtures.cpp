/*
 * Builds test inputs in memory: drawings whose preview section sits at kFixtureSectionAddress,
 * uncompressed bitmaps behind a 40-byte info header, and a grey PNG with its zlib and CRC framing
 * written by hand, plus whole-file read and write. Because make_drawing always places the section
 * at the same address, the header's offset constants point into every drawing it returns, so tests
 * can damage a field by its position. Drawing and bitmap fields are little-endian; PNG fields are
 * big-endian, as that format requires.
 */
#include "drawing_preview/tests/drawing_fixtures.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace drawing_preview::testing {
namespace {

// Overwrites in place, least significant byte first; the caller must already have room for at + 4
// bytes.
void put_u32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void append_u32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append_u16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Width lands at byte 4, height at 8, depth at 14, compression at 16 and the colour count at 32,
// the offsets the tests patch; compression, image size and both resolutions are zero.
Bytes info_header(int width, int height, int bits, std::uint32_t colours_used) {
    Bytes h;
    append_u32(h, 40);
    append_u32(h, static_cast<std::uint32_t>(width));
    append_u32(h, static_cast<std::uint32_t>(height));
    append_u16(h, 1);
    append_u16(h, static_cast<std::uint16_t>(bits));
    append_u32(h, 0);
    append_u32(h, 0);
    append_u32(h, 0);
    append_u32(h, 0);
    append_u32(h, colours_used);
    append_u32(h, 0);
    return h;
}

const std::uint8_t kStart[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                 0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
const std::uint8_t kEnd[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                               0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

}  // namespace

Bytes make_drawing(const std::vector<FixtureEntry>& entries, const std::string& version) {
    // Zero bytes up to the section at 32; the version takes at most six of them and the address
    // goes at 13.
    Bytes out(kFixtureSectionAddress, 0);
    for (std::size_t i = 0; i < version.size() && i < 6; ++i) out[i] = static_cast<std::uint8_t>(version[i]);
    put_u32(out, 13, kFixtureSectionAddress);
    out.insert(out.end(), std::begin(kStart), std::end(kStart));
    // The count byte plus nine bytes per entry (code, start, size): two entries give 19.
    const std::uint32_t contents = static_cast<std::uint32_t>(1 + 9 * entries.size());
    append_u32(out, contents);
    out.push_back(static_cast<std::uint8_t>(entries.size()));
    // out.size() is just past the count byte, so data begin after the entry list and the end
    // sentinel: with two entries, 53 + 18 + 16 = 87.
    std::uint32_t data_at = static_cast<std::uint32_t>(out.size() + 9 * entries.size() + 16);
    for (const FixtureEntry& e : entries) {
        out.push_back(e.code);
        append_u32(out, data_at);
        append_u32(out, static_cast<std::uint32_t>(e.data.size()));
        data_at += static_cast<std::uint32_t>(e.data.size());
    }
    out.insert(out.end(), std::begin(kEnd), std::end(kEnd));
    // Data follow in entry order, matching the running data_at offsets written above.
    for (const FixtureEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

Bytes make_dib24(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
    Bytes out = info_header(width, height, 24, 0);
    // Rows are padded to four bytes: width 1 gives 4, width 4 gives 12.
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t base = out.size();
    out.resize(base + row * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = pixel(x, y);
            // The height is positive (bottom-up), so row y counted from the top is stored at
            // height − 1 − y; bytes go blue, green, red.
            std::uint8_t* p = &out[base + static_cast<std::size_t>(height - 1 - y) * row + static_cast<std::size_t>(x) * 3];
            p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8), p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    return out;
}

Bytes make_dib8(int width, int height, int table_entries, const std::function<std::uint8_t(int, int)>& index,
                const std::function<std::uint32_t(int)>& palette) {
    Bytes out = info_header(width, height, 8, static_cast<std::uint32_t>(table_entries));
    // A count of 0 means the full 256-entry table, both in the header and in what is stored.
    const int stored = table_entries ? table_entries : 256;
    // Masking leaves the fourth byte of each entry zero.
    for (int i = 0; i < stored; ++i) append_u32(out, palette(i) & 0xFFFFFF);
    const std::size_t row = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    const std::size_t base = out.size();
    out.resize(base + row * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[base + static_cast<std::size_t>(height - 1 - y) * row + static_cast<std::size_t>(x)] = index(x, y);
    return out;
}

namespace {

// Bitwise CRC-32 with the reflected polynomial, the check PNG chunks carry.
std::uint32_t crc32_of(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void append_u32_be(Bytes& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void append_chunk(Bytes& out, const char* type, const Bytes& data) {
    append_u32_be(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers type and data but not the length, hence the start at type_at.
    append_u32_be(out, crc32_of(out.data() + type_at, 4 + data.size()));
}

}  // namespace

Bytes make_grey_png(int width, int height, std::uint8_t level) {
    Bytes raw;
    raw.reserve(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), static_cast<std::size_t>(width), level);
    }
    // zlib stream of stored blocks, then the Adler-32 of the raw rows.
    Bytes z = {0x78, 0x01};
    // At least one block is written, so empty rows (zero width or height) still end in a final
    // block; blocks hold at most 65535 bytes, so 300 × 300 gives 90300 raw bytes in blocks of
    // 65535 and 24765.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t part = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + part == raw.size();
        // Block header: low bit marks the last block, then the length and its ones' complement,
        // little-endian.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(part));
        z.push_back(static_cast<std::uint8_t>(part >> 8));
        z.push_back(static_cast<std::uint8_t>(~part));
        z.push_back(static_cast<std::uint8_t>(~part >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + part));
        at += part;
        if (last) break;
    }
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    append_u32_be(z, (b << 16) | a);

    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    append_u32_be(header, static_cast<std::uint32_t>(width));
    append_u32_be(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, deflate, no filter choice, not interlaced
    append_chunk(png, "IHDR", header);
    append_chunk(png, "IDAT", z);
    append_chunk(png, "IEND", {});
    return png;
}

bool write_file(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector skips fwrite; false when the write is short or the close fails.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes read_file(const std::string& path) {
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return out;
}

}  // namespace drawing_preview::testing
