// Fuzzes the resamplers' size handling and the preview packer and unpacker.
//
// Input: a selector byte, then either
//   resampling: layout, source and target sizes (16 bits each), padding,
//               then pixel bytes (repeated to fill the source);
//   unpacking:  a sample count (16 bits) and a stream;
//   packing:    samples, which must come back exactly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raster/core/area_resampler.h"
#include "raster/core/line_emphasis.h"
#include "raster/core/preview_packing.h"

namespace {

std::uint32_t Read16(const std::uint8_t*& p) {
    std::uint32_t v = p[0] | std::uint32_t{p[1]} << 8;
    p += 2;
    return v;
}

volatile std::uint32_t g_sink;

void Consume(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    g_sink = sum;
}

void FuzzResample(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return;
    const std::uint8_t* p = data;
    const auto layout = static_cast<raster::SourceLayout>(*p++ % 7);
    // Sizes stay small so one input runs quickly; the wide cases are 1 x N and N x 1.
    const std::uint32_t w = Read16(p) % 1024, h = Read16(p) % 1024;
    // Targets from 0 to one past the source: every reduction and the refusals around it.
    const std::uint32_t tw = Read16(p) % (w + 2), th = Read16(p) % (h + 2);
    const std::uint32_t padding = *p++ % 8;
    const bool emphasis = *p++ & 1;
    if (std::uint64_t{w} * h > 1u << 16) return;
    const std::size_t rest = size - (p - data);
    const auto row = raster::RowBytes(layout, w);
    const std::size_t stride = *row + padding;
    std::vector<std::uint8_t> pixels(stride * h + 1);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = rest ? p[i % rest] : 0;
    std::vector<std::uint32_t> palette(rest % 300);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint32_t>(i * 0x01020304u);
    raster::SourcePixels source{pixels.data(), static_cast<std::ptrdiff_t>(stride), w, h, layout,
                                palette.data(), static_cast<std::uint32_t>(palette.size())};
    const auto level = raster::LevelLayoutFor(layout);
    const auto geometry = raster::LevelBufferGeometry(level, tw, th);
    if (!geometry) return;
    std::vector<std::uint8_t> target(geometry->size);
    if (raster::ResampleArea(source, tw, th, target.data(), geometry->stride)) {
        if (emphasis && level == raster::LevelLayout::Grey16) raster::ApplyLineEmphasis(target.data(), tw, th, geometry->stride);
        Consume(target);
    }
}

void FuzzUnpack(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const std::uint8_t* p = data;
    const std::size_t count = Read16(p);
    std::vector<std::uint8_t> out(2 * count + 1);
    raster::UnpackPreview(p, size - 2, out.data(), count);
    Consume(out);
}

void FuzzPackRoundTrip(const std::uint8_t* data, std::size_t size) {
    // Stretch the input into runs so that packing succeeds often.
    std::vector<std::uint8_t> samples;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        for (std::size_t k = 0; k < 1u + (data[i] & 0x3F) && samples.size() < (1u << 17); ++k)
            samples.insert(samples.end(), {data[i], data[i + 1]});
    const std::size_t count = samples.size() / 2;
    const auto packed = raster::PackPreview(samples.data(), count);
    if (!packed) return;
    std::vector<std::uint8_t> restored(samples.size());
    if (!raster::UnpackPreview(packed->data(), packed->size(), restored.data(), count) || restored != samples) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    switch (data[0] % 3) {
    case 0: FuzzResample(data + 1, size - 1); break;
    case 1: FuzzUnpack(data + 1, size - 1); break;
    default: FuzzPackRoundTrip(data + 1, size - 1); break;
    }
    return 0;
}
