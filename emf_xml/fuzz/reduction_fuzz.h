// What the fuzz targets of the image readers share: the input written to a
// file (the readers stream files), read at a small page's size, and every
// byte of the result read.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emf_xml/core/area_averager.h"

namespace tessik::fuzzing {

inline volatile unsigned g_read_sum;

template <typename Reader>
int ReduceInput(const std::uint8_t* data, std::size_t size, const char* extension, Reader read) {
    if (size > (1u << 16)) return 0;
    // One file per process, rewritten for every input.
    static const std::string path = "/tmp/tessik-reduction-fuzz-" + std::to_string(getpid()) + extension;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // A small page, so that most inputs are larger than it and get reduced.
    const ImageSize page{48, 32};
    ReducedImage image;
    const ImageReduction result = read(path, page, image);
    unsigned sum = static_cast<unsigned>(result);
    if (result == ImageReduction::kReduced) {
        if (image.size.width == 0 || image.size.width > page.width || image.size.height == 0 ||
            image.size.height > page.height || image.pixels.size() != std::size_t{image.size.width} * image.size.height * 4)
            std::abort();
        for (std::uint8_t b : image.pixels) sum += b;
    } else if (!image.pixels.empty()) {
        std::abort();
    }
    g_read_sum = g_read_sum + sum;
    return 0;
}

}  // namespace tessik::fuzzing
