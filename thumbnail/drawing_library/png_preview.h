// Turns a preview stored as PNG into a plain packed bitmap. Where no decoder
// is available (the native build) it answers false and the bitmap part stays empty.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vespari {
bool decode_png_preview(std::span<const std::uint8_t> png, std::vector<std::uint8_t>& dib);
}
