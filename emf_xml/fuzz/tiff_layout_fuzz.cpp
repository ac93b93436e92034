// Any bytes as a TIFF directory read for its layout: no crash, no read out of
// bounds, no unbounded work; the layout read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "emf_xml/core/image_size_claims.h"

namespace {
volatile std::uint64_t g_read_sum;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    static const std::string path = "/tmp/tessik-tiff-fuzz-" + std::to_string(getpid()) + ".tif";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (const auto layout = tessik::ReadTiffLayout(path))
        g_read_sum = g_read_sum + layout->size.width + layout->size.height + layout->largest_piece_bytes;
    return 0;
}
