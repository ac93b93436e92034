// Small BMP and JPEG files built in memory for the converter tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandor::testing {

using Bytes = std::vector<std::uint8_t>;

// A bottom-up BMP with resolution fields 0. `rows` are bottom first and unpadded;
// `palette` holds (r, g, b) triples and is written as that many 4-byte entries.
Bytes MakeBmp(std::int32_t width, std::int32_t height, std::uint16_t bits, const std::vector<Bytes>& rows,
              const std::vector<std::uint32_t>& palette_rgb = {});

// A JPEG of `components` (1, 3 or 4) made by the JPEG library from constant samples.
Bytes MakeJpeg(int width, int height, int components, std::uint8_t sample);

// Decoded JPEG: size, components and samples, top row first.
struct DecodedJpeg {
    int width = 0, height = 0, components = 0;
    Bytes samples;
    bool ok = false;
};
DecodedJpeg DecodeJpeg(const Bytes& jpeg);

Bytes ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);
// A fresh scratch folder for one test (created, emptied).
std::string ScratchDir(const std::string& name);

std::uint32_t Le32(const Bytes& b, std::size_t at);
std::uint16_t Le16(const Bytes& b, std::size_t at);

}  // namespace zandor::testing
