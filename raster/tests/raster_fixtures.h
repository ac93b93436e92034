// Test images written as plain BMP files into a scratch folder, and Windows
// paths of the shared corpus.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace raster_testing {

// A fresh folder under the temporary folder (ending in '\'), removed with its files at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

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

// "Z:\..." for a path of the Linux file system as Wine maps it.
std::string WindowsPath(const std::string& unix_path);

}  // namespace raster_testing
