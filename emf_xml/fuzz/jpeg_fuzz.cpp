// Any bytes as a photograph decoded at a page's size: no crash, no read or
// write out of bounds, a result of exactly the fitted size, every byte read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emf_xml/core/jpeg_reduction.h"

namespace {
volatile unsigned g_read_sum;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    // The decoder reads files; one per process, rewritten for every input.
    static const std::string path = "/tmp/tessik-jpeg-fuzz-" + std::to_string(getpid()) + ".jpg";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // A small page, so that most inputs are larger than it and get reduced.
    const tessik::ImageSize page{48, 32};
    tessik::ReducedImage image;
    const tessik::JpegReduction result = tessik::ReadJpegReduced(path, page, image);
    unsigned sum = static_cast<unsigned>(result);
    if (result == tessik::JpegReduction::kReduced) {
        if (image.size.width == 0 || image.size.width > page.width || image.size.height == 0 ||
            image.size.height > page.height ||
            image.pixels.size() != std::size_t{image.size.width} * image.size.height * 4)
            std::abort();
        for (std::uint8_t b : image.pixels) sum += b;
    } else if (!image.pixels.empty()) {
        std::abort();
    }
    g_read_sum = g_read_sum + sum;
    return 0;
}
