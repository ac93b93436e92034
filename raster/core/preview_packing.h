// Run-length packing of the 16-bit grey preview of a 1-bit image, kept packed
// while the image is idle.
//
// The stream is a sequence of runs, each opened by a signed control byte:
//   0..127      that many plus one literal 16-bit samples follow;
//   -1..-127    one 16-bit sample follows, repeated (1 - control) times (2 to 128);
//   -128 (0x80) ends the stream.
// Samples are stored as their two bytes in memory order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace raster {

constexpr std::uint8_t kPackedStreamEnd = 0x80;

// Packs `count` samples. Gives nothing when the budget of 70 percent of the
// unpacked size leaves less than 128 bytes or when the stream (with its end
// byte) reaches 64 bytes before the end of that budget, so a packed preview
// always saves at least 30 percent.
std::optional<std::vector<std::uint8_t>> PackPreview(const std::uint8_t* samples, std::size_t count);

// Expands a stream into exactly `count` samples (2 x count bytes at `out`).
// Returns false, with the rest of `out` zeroed, when the stream is damaged:
// it ends early, overruns the samples or lacks its end byte.
bool UnpackPreview(const std::uint8_t* stream, std::size_t stream_size, std::uint8_t* out, std::size_t count);

}  // namespace raster
