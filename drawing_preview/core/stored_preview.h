// The preview section that drawings of release 13 and later carry, read from
// any random-access source and checked against the source's length at every
// step: a damaged drawing never leads to a read outside the file or to an
// allocation larger than the file itself.
//
// Layout: at byte 13 a 32-bit address of the section; there a 16-byte start
// sentinel, a 32-bit size of the contents, the contents (an entry count byte,
// then per entry a code byte, a 32-bit file offset and a 32-bit size) and a
// 16-byte end sentinel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace drawing_preview {

// Where the drawing's bytes come from (a file stream, or memory in tests and fuzzing).
class PreviewSource {
public:
    virtual ~PreviewSource() = default;
    virtual std::uint64_t length() = 0;
    // Reads exactly `size` bytes at `offset`; false when they cannot all be read.
    virtual bool read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size) = 0;
};

// Memory as a source.
class MemoryPreviewSource : public PreviewSource {
public:
    explicit MemoryPreviewSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t length() override { return bytes_.size(); }
    bool read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size) override;

private:
    std::span<const std::uint8_t> bytes_;
};

enum class PreviewCode : std::uint8_t { header = 1, bitmap = 2, metafile = 3, png = 6 };

struct PreviewEntry {
    std::uint8_t code = 0;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

enum class PreviewReadResult {
    found,          // the section was read; its parts are filled (some may be empty)
    no_section,     // an older release, or a drawing saved without a preview section
    not_a_drawing,  // the version string is not one a drawing starts with
    damaged,        // a sentinel, an address or a size does not fit the file; when only
                    // entries are damaged, the sound ones of the other kinds are still filled
};

struct StoredPreview {
    std::string version;  // e.g. "AC1015"
    std::vector<PreviewEntry> entries;
    // The first entry of each kind, as stored.
    std::vector<std::uint8_t> header, bitmap, metafile, png;
    unsigned damaged_kinds = 0;  // PreviewKinds whose first entry does not fit the file
};

// Entries larger than this are refused as damaged, whatever the file's size.
inline constexpr std::uint32_t kMaxPreviewEntryBytes = 64u << 20;

// Which kinds of entry are read; the others are listed but their data are
// neither checked nor read, so that a damaged entry of a kind the caller does
// not show cannot hide the one it does.
enum PreviewKinds : unsigned {
    kPreviewHeader = 1u << 0,
    kPreviewBitmap = 1u << 1,
    kPreviewMetafile = 1u << 2,
    kPreviewPng = 1u << 3,
    kPreviewAll = kPreviewHeader | kPreviewBitmap | kPreviewMetafile | kPreviewPng,
};

PreviewReadResult read_stored_preview(PreviewSource& source, StoredPreview& out, unsigned kinds = kPreviewAll);

const char* to_string(PreviewReadResult result);

}  // namespace drawing_preview

// The thumbnail extension's code names these from its own namespace.
namespace vespari {
using namespace drawing_preview;
}  // namespace vespari
