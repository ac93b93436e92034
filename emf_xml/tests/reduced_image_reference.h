// What a reduced image must hold, worked out the long way: every source pixel
// (blue, green, red, already over white) summed into the result pixel its
// column and row fall in, then each sum divided by its count. And the small
// files the reduction tests write into the temporary folder.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "emf_xml/core/jpeg_reduction.h"

namespace tessik::testing {

using SourcePixel = std::function<std::array<std::uint8_t, 3>(std::uint32_t x, std::uint32_t y)>;

inline std::vector<std::uint8_t> ReferenceReduction(ImageSize image, ImageSize target, const SourcePixel& pixel) {
    std::vector<std::uint64_t> sums(std::size_t{target.width} * target.height * 3, 0), counts(sums.size() / 3, 0);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::size_t at = std::size_t{y * target.height / image.height} * target.width +
                                   std::uint64_t{x} * target.width / image.width;
            const auto bgr = pixel(x, y);
            for (int c = 0; c < 3; ++c) sums[3 * at + c] += bgr[c];
            ++counts[at];
        }
    std::vector<std::uint8_t> out(counts.size() * 4, 0);
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (int c = 0; c < 3; ++c) out[4 * i + c] = static_cast<std::uint8_t>((sums[3 * i + c] + counts[i] / 2) / counts[i]);
    return out;
}

inline std::uint8_t OverWhite(unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Files written for one test and removed after it.
class TemporaryFiles {
public:
    ~TemporaryFiles() {
        for (const std::string& path : paths_) std::remove(path.c_str());
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        paths_.push_back(path);
        return path;
    }

private:
    std::vector<std::string> paths_;
};

}  // namespace tessik::testing
