// Any bytes as a drawing file: the preview section read with every entry
// kind and with the bitmap only, and the bitmap brought into plain form.
// No crash, no read outside the bytes, no allocation beyond the input's size.
#include <cstdint>
#include <span>
#include <vector>

#include "drawing_preview/core/packed_dib.h"
#include "drawing_preview/core/stored_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    using namespace drawing_preview;
    MemoryPreviewSource source(std::span<const std::uint8_t>(data, size));
    volatile std::uint8_t sum = 0;
    for (unsigned kinds : {unsigned{kPreviewAll}, unsigned{kPreviewBitmap}}) {
        StoredPreview preview;
        if (read_stored_preview(source, preview, kinds) != PreviewReadResult::found) continue;
        std::vector<std::uint8_t> plain;
        if (normalise_packed_dib(preview.bitmap, plain) == DibProblem::none) {
            // Every output byte is read, so that the sanitizers see each one.
            for (std::uint8_t b : plain) sum = sum + b;
        }
        for (std::uint8_t b : preview.png) sum = sum + b;
    }
    return 0;
}
