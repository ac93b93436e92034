// What the fuzz targets of the image readers share: the input read from
// memory at a small page's size, every byte of the result read, and the same
// input written to a file must give the same result through the file reader.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emf_xml/core/area_averager.h"
#include "emf_xml/core/image_byte_reader.h"

namespace tessik::fuzzing {

inline volatile unsigned g_read_sum;

template <typename Result>
unsigned CheckReduced(Result result, const ImageSize& page, const ReducedImage& image) {
    unsigned sum = static_cast<unsigned>(result);
    if (result == Result::kReduced) {
        if (image.size.width == 0 || image.size.width > page.width || image.size.height == 0 ||
            image.size.height > page.height || image.pixels.size() != std::size_t{image.size.width} * image.size.height * 4)
            std::abort();
        for (std::uint8_t b : image.pixels) sum += b;
    } else if (!image.pixels.empty()) {
        std::abort();
    }
    return sum;
}

template <typename Reader>
int ReduceInput(const std::uint8_t* data, std::size_t size, const char* extension, Reader read) {
    if (size > (1u << 16)) return 0;
    // A small page, so that most inputs are larger than it and get reduced.
    const ImageSize page{48, 32};
    ReducedImage image;
    const auto result = read(ImageSource(data, size), page, image);
    g_read_sum = g_read_sum + CheckReduced(result, page, image);
    // One file per process, rewritten for every input and removed when the process ends.
    struct ScratchFile {
        std::string path;
        ~ScratchFile() { std::remove(path.c_str()); }
    };
    static const ScratchFile scratch{"/tmp/tessik-reduction-fuzz-" + std::to_string(getpid()) + extension};
    const std::string& path = scratch.path;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ReducedImage from_file;
    if (read(ImageSource(path), page, from_file) != result || from_file.size.width != image.size.width ||
        from_file.size.height != image.size.height || from_file.pixels != image.pixels)
        std::abort();
    return 0;
}

}  // namespace tessik::fuzzing
