// Turns a preview stored as PNG into a plain packed bitmap. Where no decoder
// is available (the native build) it answers false and the bitmap part stays empty.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace drawing_preview {
// A stored preview is a few hundred pixels a side. The PNG's header names any
// size a small file can claim; larger ones are refused before they are decoded.
inline constexpr unsigned kMaxPngPreviewSide = 4096;

bool decode_png_preview(std::span<const std::uint8_t> png, std::vector<std::uint8_t>& dib);

// Only the part that a window of at most `max_width` x `max_height` pixels
// shows of the picture centred in it at its own size: a side longer than the
// window loses (side - max) / 2 pixels, rounded down, at its start and the
// rest at its end. Converting the middle of a preview instead of all of it
// saves most of the work after decoding when a small cell shows it.
bool decode_png_preview_centre(std::span<const std::uint8_t> png, unsigned max_width, unsigned max_height,
                               std::vector<std::uint8_t>& dib);
}

// The thumbnail extension's code names these from its own namespace.
namespace vespari {
using namespace drawing_preview;
}  // namespace vespari
