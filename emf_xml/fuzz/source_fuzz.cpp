// Any bytes as a source file: content detection, Windows-metafile checking,
// placeable headers, EMF+ classification, bundles and font headers. No crash, no
// unbounded work, and every result is read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "emf_xml/core/bundle_file.h"
#include "emf_xml/core/font_files.h"
#include "emf_xml/core/page_metafile.h"
#include "emf_xml/core/source_kind.h"
#include "emf_xml/core/windows_metafile.h"

namespace {

volatile unsigned g_read_sum;

class MemoryReader : public tessik::SourceReader {
public:
    MemoryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Read(std::uint8_t* out, std::size_t count) override {
        const std::size_t n = std::min(count, size_ - at_);
        if (n) std::memcpy(out, data_ + at_, n);
        at_ += n;
        return n;
    }
    std::size_t consumed() const { return at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::span<const std::uint8_t> bytes(data, size);
    unsigned sum = 0;

    MemoryReader reader(data, size);
    // The decompressed head of a gzip stream is the input read from its 10th byte.
    const auto gzip_head = [&](std::size_t count) -> std::optional<std::vector<std::uint8_t>> {
        if (size < 10) return std::nullopt;
        return std::vector<std::uint8_t>(data + 10, data + std::min(size, 10 + count));
    };
    sum += tessik::DetectSourceContent(reader, gzip_head);
    if (reader.consumed() > tessik::kSourceSniffSize) std::abort();
    sum += tessik::ClassifyDecompressedHead(bytes);
    sum += tessik::DetectSourceByContent(bytes.first(std::min(size, tessik::kSourceSniffSize)));

    if (const auto metafile = tessik::PrepareWindowsMetafile(bytes)) {
        // Records are handed on, left out, or (objects) replaced by stand-ins
        // of at most 56 bytes for records of at least 6.
        if (metafile->bytes.size() > 10 * size || metafile->bytes.size() % 2 != 0) std::abort();
        for (std::uint8_t b : metafile->bytes) sum += b;
        if (metafile->picture) sum += static_cast<unsigned>(metafile->picture->width + metafile->picture->height);
    }
    sum += tessik::EmfPlusVariant(bytes);
    sum += tessik::IsFontFileHeader(bytes) ? 1 : 0;

    const tessik::IniText ini(std::string_view(reinterpret_cast<const char*>(data), size));
    sum += tessik::IsBundle(ini) ? 1 : 0;
    const auto pages = tessik::ReadBundlePages(ini, "c:\\bundle\\");
    // No page without a file entry of its own, and never more than the cap.
    if (pages.size() > size / 7 + 1 || pages.size() > tessik::kMostBundlePages) std::abort();
    for (const auto& page : pages) sum += static_cast<unsigned>(page.path.size() + page.url.size() + page.comment.size());

    g_read_sum = g_read_sum + sum;
    return 0;
}
