// Any bytes as a BMP source, through both BMP converters and, as a JPEG, through
// the decoder: no crash, no leak, no exit, no unbounded allocation.
// Run with -close_fd_mask=3: the JPEG library's messages go to standard error.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "image_library/conversion/core/image_converters.h"

namespace {
std::string ScratchPath(const char* leaf) {
    return "/tmp/zandor-fuzz-" + std::to_string(getpid()) + "-" + leaf;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string source = ScratchPath("in"), destination = ScratchPath("out");
    std::FILE* f = std::fopen(source.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    zandor::ConvertBmpToJpeg(source.c_str(), destination.c_str());
    zandor::ConvertBmpToJpegExpanded(source.c_str(), destination.c_str());
    zandor::ConvertJpegToBmp(source.c_str(), destination.c_str());
    std::remove(destination.c_str());
    return 0;
}
