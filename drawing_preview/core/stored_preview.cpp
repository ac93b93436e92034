/*
 * Finds and reads the preview section of a drawing through an abstract PreviewSource.
 * read_stored_preview checks the first bytes and the version, follows the address at byte 13 to a
 * section framed by start and end sentinels, and reads the one-byte entry count and the entry
 * list. It then loads each requested kind from the entry's own offset. Every offset and size taken
 * from the file is checked against the file's length before anything is read or allocated.
 * MemoryPreviewSource serves the same reads from a byte buffer.
 */
#include "drawing_preview/core/stored_preview.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "support/core/byte_reader.h"

namespace drawing_preview {
namespace {

constexpr std::array<std::uint8_t, 16> kStartSentinel = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                         0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr std::array<std::uint8_t, 16> kEndSentinel = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                                       0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
constexpr std::size_t kVersionLength = 6;
constexpr std::size_t kPreviewAddressOffset = 13;
constexpr std::size_t kFileStartLength = kPreviewAddressOffset + 4;
constexpr std::size_t kSectionHeadLength = 16 + 4;  // start sentinel, size of the contents
// An entry is one code byte, a 32-bit start and a 32-bit size.
constexpr std::size_t kEntryLength = 1 + 4 + 4;

// Releases from 13 on ("AC1012", "AC1014", ...) carry the preview address at byte 13.
bool has_preview_address(const std::string& version) {
    // For example, "AC1015" passes, "AC1009" is below 1012, and "AC10x5" fails the digit test, so
    // stoi only ever sees four digits.
    if (version.size() != kVersionLength || version.compare(0, 2, "AC") != 0) return false;
    if (!std::all_of(version.begin() + 2, version.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoi(version.substr(2)) >= 1012;
}

// Both drawing families begin with "AC" (releases from 1.2 on) or "MC" (the first release).
bool looks_like_drawing(const std::uint8_t* start) {
    // Only two bytes are looked at; the caller has already checked that at least two were read.
    return (start[0] == 'A' || start[0] == 'M') && start[1] == 'C';
}

bool read_entry(PreviewSource& source, const PreviewEntry& entry, std::vector<std::uint8_t>& out) {
    // kMaxPreviewEntryBytes caps the allocation below, whatever size the file claims.
    if (entry.size > kMaxPreviewEntryBytes) return false;
    // Start and size come from the file: both must lie inside it before anything is allocated.
    if (entry.start > source.length() || entry.size > source.length() - entry.start) return false;
    out.resize(entry.size);
    // A zero-size entry succeeds without a read but leaves its part empty, so a later entry of the
    // same kind is still tried.
    return entry.size == 0 || source.read_at(entry.start, out.data(), out.size());
}

}  // namespace

bool MemoryPreviewSource::read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
    // The size is compared against what remains after offset, so no sum can overflow.
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size) std::memcpy(out, bytes_.data() + offset, size);
    return true;
}

PreviewReadResult read_stored_preview(PreviewSource& source, StoredPreview& out, unsigned kinds) {
    // Resetting first means an early return leaves no data from an earlier call.
    out = StoredPreview{};
    const std::uint64_t length = source.length();

    std::array<std::uint8_t, kFileStartLength> start{};
    // A file shorter than 17 bytes is still read as far as it goes. Below 2 bytes it is not a
    // drawing; otherwise the version decides between no_section and damaged.
    const std::size_t start_length = static_cast<std::size_t>(std::min<std::uint64_t>(length, start.size()));
    if (start_length < 2 || !source.read_at(0, start.data(), start_length)) return PreviewReadResult::not_a_drawing;
    if (!looks_like_drawing(start.data())) return PreviewReadResult::not_a_drawing;
    // The version runs up to 6 bytes or up to the first zero byte, for example "AC1015".
    const auto version_end = std::find(start.begin(), start.begin() + std::min(start_length, kVersionLength), 0);
    out.version.assign(start.begin(), version_end);
    if (!has_preview_address(out.version)) return PreviewReadResult::no_section;
    // The version promises an address, but the file ends before the 4 bytes at offset 13 are
    // complete.
    if (start_length < kFileStartLength) return PreviewReadResult::damaged;

    support::ByteReader file_start(start.data(), start.size());
    file_start.seek(kPreviewAddressOffset);
    const std::uint64_t address = file_start.u32();
    if (address == 0) return PreviewReadResult::no_section;

    // The section head, then the contents' size: each must fit the file.
    std::array<std::uint8_t, kSectionHeadLength> head{};
    // The address is checked first, so length - address cannot wrap.
    if (address > length || head.size() > length - address) return PreviewReadResult::damaged;
    if (!source.read_at(address, head.data(), head.size())) return PreviewReadResult::damaged;
    if (!std::equal(kStartSentinel.begin(), kStartSentinel.end(), head.begin())) return PreviewReadResult::damaged;
    const std::uint64_t contents_size = support::ByteReader::load_le<std::uint32_t>(head.data() + 16);
    const std::uint64_t contents_start = address + head.size();
    // contents_start is at most length, because the head fits. For example, with length 1000 and
    // address 900, contents_start is 920, so contents_size may be at most 64 after the 16 sentinel
    // bytes.
    if (contents_size + kEndSentinel.size() > length - contents_start) return PreviewReadResult::damaged;

    std::array<std::uint8_t, 16> end{};
    if (!source.read_at(contents_start + contents_size, end.data(), end.size())) return PreviewReadResult::damaged;
    if (end != kEndSentinel) return PreviewReadResult::damaged;

    // Only the entry list is read from the contents; the entries' data lie where their offsets say.
    std::uint8_t count = 0;
    // Contents of size 0 cannot hold the count byte.
    if (contents_size < 1 || !source.read_at(contents_start, &count, 1)) return PreviewReadResult::damaged;
    const std::size_t list_size = std::size_t{count} * kEntryLength;
    // For example, count 3 needs 27 list bytes after the count, so contents_size must be at least
    // 28.
    if (list_size > contents_size - 1) return PreviewReadResult::damaged;
    std::vector<std::uint8_t> list(list_size);
    if (list_size && !source.read_at(contents_start + 1, list.data(), list.size())) return PreviewReadResult::damaged;

    support::ByteReader entries(list.data(), list.size());
    // The reader cannot run short: the list holds exactly count entries of 9 bytes.
    for (std::uint8_t i = 0; i < count; ++i) {
        PreviewEntry entry;
        entry.code = entries.u8();
        entry.start = entries.u32();
        entry.size = entries.u32();
        out.entries.push_back(entry);
    }
    for (const PreviewEntry& entry : out.entries) {
        std::vector<std::uint8_t>* part = nullptr;
        unsigned kind = 0;
        switch (static_cast<PreviewCode>(entry.code)) {
            case PreviewCode::header: part = &out.header; kind = kPreviewHeader; break;
            case PreviewCode::bitmap: part = &out.bitmap; kind = kPreviewBitmap; break;
            case PreviewCode::metafile: part = &out.metafile; kind = kPreviewMetafile; break;
            case PreviewCode::png: part = &out.png; kind = kPreviewPng; break;
            default: continue;  // kinds of entry we do not show
        }
        if (!(kinds & kind)) continue;
        // Once a kind has been filled or marked damaged, later entries of that kind are skipped.
        if (!part->empty() || (out.damaged_kinds & kind)) continue;  // the first entry of a kind decides
        // Each kind stands on its own: a damaged entry leaves its part empty
        // and the other kinds are still read.
        if (!read_entry(source, entry, *part)) {
            // A failed read may have resized the part; clearing it leaves only complete data in
            // out.
            part->clear();
            out.damaged_kinds |= kind;
        }
    }
    // Any requested kind that failed makes the result damaged, while the parts that were read
    // remain in out.
    return out.damaged_kinds ? PreviewReadResult::damaged : PreviewReadResult::found;
}

const char* to_string(PreviewReadResult result) {
    switch (result) {
        case PreviewReadResult::found: return "found";
        case PreviewReadResult::no_section: return "no section";
        case PreviewReadResult::not_a_drawing: return "not a drawing";
        case PreviewReadResult::damaged: return "damaged";
    }
    return "?";
}

}  // namespace drawing_preview
