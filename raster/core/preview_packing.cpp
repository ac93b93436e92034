/*
 * Packs 16-bit samples into the run-length stream the header describes, and expands it again.
 * Packing is greedy: two to 128 equal samples become a repeat run; otherwise a literal run grows
 * until a pair of equal neighbours starts. StreamWriter refuses any byte past its stop line, and
 * the first refusal abandons packing. Unpacking checks each run against both the input and the
 * output left before copying.
 */
#include "raster/core/preview_packing.h"

#include <cstring>

namespace raster {
namespace {

// Runs hold at most 128 samples, the reach of controls 127 and -127.
constexpr std::size_t kMaxRun = 128;
constexpr std::size_t kStopMargin = 64;

std::uint16_t SampleAt(const std::uint8_t* samples, std::size_t i) {
    std::uint16_t v;
    std::memcpy(&v, samples + 2 * i, 2);
    return v;
}

class StreamWriter {
public:
    explicit StreamWriter(std::size_t stop) : stop_(stop) { bytes_.reserve(stop); }
    // False once a write reaches the stop line.
    bool Put(std::uint8_t b) {
        // The stream stays below stop bytes: at most stop - 1 after this push.
        if (bytes_.size() + 1 >= stop_) return false;
        bytes_.push_back(b);
        return true;
    }
    bool PutSample(std::uint16_t v) {
        std::uint8_t two[2];
        std::memcpy(two, &v, 2);
        return Put(two[0]) && Put(two[1]);
    }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::size_t stop_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> PackPreview(const std::uint8_t* samples, std::size_t count) {
    if (!samples || count == 0) return std::nullopt;
    // The budget is in samples and the stop line in bytes: 1000 samples give a budget of 700 and a
    // stop of 1336, so the stream may hold at most 1335 of the 2000 unpacked bytes.
    const std::size_t budget = count / 100 * 70 + (count % 100) * 70 / 100;  // floor(70 n / 100) without overflow
    // Fewer than 183 samples are never packed: 182 gives a budget of 127.
    if (budget < 128) return std::nullopt;
    StreamWriter out(2 * budget - kStopMargin);
    std::size_t i = 0;
    while (i < count) {
        const std::uint16_t v = SampleAt(samples, i);
        std::size_t repeat = 1;
        while (i + repeat < count && repeat < kMaxRun && SampleAt(samples, i + repeat) == v) ++repeat;
        if (repeat >= 2) {
            // Repeat 2 gives control -1 and 128 gives -127, so a repeat never writes the end byte
            // 0x80.
            if (!out.Put(static_cast<std::uint8_t>(1 - static_cast<int>(repeat))) || !out.PutSample(v))
                return std::nullopt;
            i += repeat;
            continue;
        }
        // A literal run: extends while samples differ from their successor; the
        // last literal becomes the start of a repeat when the next one equals it.
        std::size_t length = 1;
        while (i + length < count && length < kMaxRun) {
            // Samples 5 6 7 7 give a literal run of 5 6, then a repeat of 7 twice.
            if (i + length + 1 < count && SampleAt(samples, i + length) == SampleAt(samples, i + length + 1)) break;
            ++length;
        }
        if (!out.Put(static_cast<std::uint8_t>(length - 1))) return std::nullopt;
        for (std::size_t k = 0; k < length; ++k)
            if (!out.PutSample(SampleAt(samples, i + k))) return std::nullopt;
        i += length;
    }
    if (!out.Put(kPackedStreamEnd)) return std::nullopt;
    std::vector<std::uint8_t> packed = std::move(out.Bytes());
    // Releases the capacity reserved up to the stop line.
    packed.shrink_to_fit();
    return packed;
}

bool UnpackPreview(const std::uint8_t* stream, std::size_t stream_size, std::uint8_t* out, std::size_t count) {
    if (!out) return false;
    const std::size_t total = 2 * count;
    std::size_t pos = 0, written = 0;
    bool ended = false;
    while (stream && pos < stream_size) {
        const auto control = static_cast<std::int8_t>(stream[pos++]);
        if (control == -128) {
            ended = true;
            break;
        }
        if (control >= 0) {
            const std::size_t bytes = 2 * (static_cast<std::size_t>(control) + 1);
            // A run that overruns the input or the output stops decoding with ended still false.
            if (bytes > stream_size - pos || bytes > total - written) break;
            std::memcpy(out + written, stream + pos, bytes);
            pos += bytes;
            written += bytes;
        } else {
            const std::size_t times = 1 - control;
            if (2 > stream_size - pos || 2 * times > total - written) break;
            for (std::size_t k = 0; k < times; ++k) std::memcpy(out + written + 2 * k, stream + pos, 2);
            pos += 2;
            written += 2 * times;
        }
    }
    if (written < total) std::memset(out + written, 0, total - written);
    return ended && written == total;
}

}  // namespace raster
