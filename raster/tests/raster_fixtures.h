// Test images written as plain BMP files into a scratch folder, and Windows
// paths of the shared corpus.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/testing/test_files.h"

namespace raster_testing {

using support::testing::ScratchFolder;
using support::testing::windows_path;

// 24-bit BMP; `colour(x, y)` gives 0x00RRGGBB.
void WriteBmp24(const std::string& path, std::uint32_t width, std::uint32_t height,
                const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour);
// 1-bit BMP with a black (index 0) and white (index 1) palette; `set(x, y)` gives the index.
void WriteBmp1(const std::string& path, std::uint32_t width, std::uint32_t height,
               const std::function<bool(std::uint32_t, std::uint32_t)>& set);

// 24-bit PNG; with `pixels_per_metre` a pHYs chunk giving that resolution.
void WritePng24(const std::string& path, std::uint32_t width, std::uint32_t height,
                const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour,
                std::optional<std::uint32_t> pixels_per_metre);

}  // namespace raster_testing
