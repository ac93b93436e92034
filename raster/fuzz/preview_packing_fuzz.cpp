// Fuzzes the run-length packing of grey previews on its own.
//
// Input: a selector byte, a 16-bit sample count, then bytes that are either
// a packed stream to expand (selector even) or samples to pack (selector
// odd). Expanding may fail but never reads past the stream or writes past
// the samples; whatever packs must expand to exactly what was packed.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/core/preview_packing.h"

namespace {

volatile std::uint32_t g_sink;

void Consume(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    g_sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    const bool pack = data[0] & 1;
    const std::size_t count = data[1] | std::size_t{data[2]} << 8;
    // Copies of exactly the sizes in play, so that the sanitizer sees any step past either end.
    const std::vector<std::uint8_t> bytes(data + 3, data + size);
    if (!pack) {
        std::vector<std::uint8_t> out(2 * count);
        raster::UnpackPreview(bytes.empty() ? nullptr : bytes.data(), bytes.size(), out.data(), count);
        Consume(out);
        return 0;
    }
    // Each input byte becomes a run of samples, so that packing succeeds often.
    std::vector<std::uint8_t> samples;
    for (std::size_t i = 0; i + 1 < bytes.size() && samples.size() < (1u << 18); i += 2)
        for (unsigned k = 0; k <= (bytes[i] & 63u); ++k) samples.insert(samples.end(), {bytes[i + 1], bytes[i]});
    const std::size_t samples_count = samples.size() / 2;
    const auto packed = raster::PackPreview(samples.empty() ? nullptr : samples.data(), samples_count);
    if (!packed) return 0;
    const std::vector<std::uint8_t> stream(*packed);
    std::vector<std::uint8_t> restored(samples.size());
    if (!raster::UnpackPreview(stream.data(), stream.size(), restored.data(), samples_count) || restored != samples)
        std::abort();
    return 0;
}
