#include "emf_xml/core/image_size_claims.h"

#include <cstring>

#include "emf_xml/core/image_file_reader.h"

namespace tessik {
namespace {

std::uint32_t Load(const std::uint8_t* p, unsigned size, bool big_endian) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < size; ++i) value |= std::uint32_t{p[big_endian ? size - 1 - i : i]} << (8 * i);
    return value;
}

std::optional<ImageSize> TiffSize(ImageFileReader& file, const std::uint8_t* head, bool big_endian) {
    const std::uint32_t directory = Load(head + 4, 4, big_endian);
    std::uint8_t count_bytes[2];
    if (directory < 8 || !file.Skip(directory - 8) || !file.Read(count_bytes, 2)) return std::nullopt;
    const std::uint32_t count = Load(count_bytes, 2, big_endian);
    ImageSize size;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t entry[12];
        if (!file.Read(entry, sizeof entry)) break;
        const std::uint32_t tag = Load(entry, 2, big_endian), type = Load(entry + 2, 2, big_endian);
        if (tag != 256 && tag != 257) continue;
        // SHORT or LONG, stored in the entry itself.
        const std::uint32_t value = type == 3 ? Load(entry + 8, 2, big_endian) : type == 4 ? Load(entry + 8, 4, big_endian) : 0;
        (tag == 256 ? size.width : size.height) = value;
    }
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
}

}  // namespace

std::optional<ImageSize> ReadTiffSize(const std::string& path) {
    ImageFileReader file(path);
    std::uint8_t head[8];
    if (!file.Read(head, sizeof head)) return std::nullopt;
    if (std::memcmp(head, "II*\0", 4) == 0) return TiffSize(file, head, false);
    if (std::memcmp(head, "MM\0*", 4) == 0) return TiffSize(file, head, true);
    return std::nullopt;
}

}  // namespace tessik
