#include "emf_xml/core/gif_reduction.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "emf_xml/core/image_byte_reader.h"

namespace tessik {
namespace {

constexpr std::size_t kLargestCodeTable = 4096;  // codes are at most 12 bits
constexpr int kGraphicControl = 0xF9;

std::uint32_t Load16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }

struct ColourTable {
    std::array<std::uint8_t, 256 * 3> bgr{};  // entries past the table stay black
    bool present = false;
};

bool ReadColourTable(ImageByteReader& file, std::uint8_t flags, ColourTable& table) {
    if (!(flags & 0x80)) return true;
    const std::size_t entries = std::size_t{2} << (flags & 7);
    std::uint8_t rgb[256 * 3];
    if (!file.Read(rgb, entries * 3)) return false;
    for (std::size_t i = 0; i < entries; ++i) {
        table.bgr[3 * i] = rgb[3 * i + 2];
        table.bgr[3 * i + 1] = rgb[3 * i + 1];
        table.bgr[3 * i + 2] = rgb[3 * i];
    }
    table.present = true;
    return true;
}

// Skips the sub-blocks of an extension, up to its terminating empty block.
bool SkipSubBlocks(ImageByteReader& file) {
    for (;;) {
        std::uint8_t length = 0;
        if (!file.Read(&length, 1)) return false;
        if (length == 0) return true;
        if (!file.Skip(length)) return false;
    }
}

// The image data's codes, least significant bit first, read from its sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ImageByteReader& file) : file_(file) {}
    // The next code of `size` bits; false when the data ends first.
    bool Next(unsigned size, unsigned& code) {
        while (bits_ < size) {
            if (left_in_block_ == 0) {
                std::uint8_t length = 0;
                if (ended_ || !file_.Read(&length, 1) || length == 0) {
                    ended_ = true;
                    return false;
                }
                left_in_block_ = length;
            }
            std::uint8_t byte = 0;
            if (!file_.Read(&byte, 1)) return false;
            --left_in_block_;
            buffer_ |= std::uint32_t{byte} << bits_;
            bits_ += 8;
        }
        code = buffer_ & ((1u << size) - 1);
        buffer_ >>= size;
        bits_ -= size;
        return true;
    }

private:
    ImageByteReader& file_;
    std::uint32_t buffer_ = 0;
    unsigned bits_ = 0;
    unsigned left_in_block_ = 0;
    bool ended_ = false;
};

struct Frame {
    ImageSize screen;  // the image's size: the screen, grown to hold the frame
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    bool has_transparency = false;
    std::uint8_t transparent = 0;
};

// The screen row of the frame's n-th stored row: interlaced frames store
// every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
std::uint32_t FrameRow(const Frame& frame, std::uint32_t n) {
    if (!frame.interlaced) return n;
    const std::uint32_t h = frame.height;
    const std::uint32_t pass1 = (h + 7) / 8, pass2 = (h + 3) / 8, pass3 = (h + 1) / 4;
    if (n < pass1) return 8 * n;
    n -= pass1;
    if (n < pass2) return 8 * n + 4;
    n -= pass2;
    if (n < pass3) return 4 * n + 2;
    return 2 * (n - pass3) + 1;
}

bool DecodeFrame(ImageByteReader& file, const Frame& frame, const ColourTable& colours, AreaAverager& averager) {
    std::uint8_t minimum_size = 0;
    if (!file.Read(&minimum_size, 1) || minimum_size < 2 || minimum_size > 8) return false;
    const unsigned clear = 1u << minimum_size, end_of_data = clear + 1;
    std::vector<std::uint16_t> prefix(kLargestCodeTable);
    std::vector<std::uint8_t> suffix(kLargestCodeTable), first(kLargestCodeTable), stack(kLargestCodeTable + 1);
    for (unsigned i = 0; i < clear; ++i) suffix[i] = first[i] = static_cast<std::uint8_t>(i);

    // Only the frame's own columns are added: the screen beside it is white.
    std::vector<std::uint8_t> indexes(frame.width), bgr(std::size_t{frame.width} * 3, 255);
    std::uint32_t x = 0, row = 0;
    const auto put = [&](std::uint8_t index) {
        indexes[x++] = index;
        if (x < frame.width) return;
        for (std::uint32_t i = 0; i < frame.width; ++i) {
            std::uint8_t* out = &bgr[3 * std::size_t{i}];
            if (frame.has_transparency && indexes[i] == frame.transparent)
                std::memset(out, 255, 3);
            else
                std::memcpy(out, &colours.bgr[3 * std::size_t{indexes[i]}], 3);
        }
        averager.AddRow(frame.top + FrameRow(frame, row), bgr.data(), frame.left, 1, frame.width);
        x = 0;
        ++row;
    };

    CodeReader codes(file);
    unsigned size = minimum_size + 1, next = clear + 2;
    int previous = -1;
    while (row < frame.height) {
        unsigned code = 0;
        if (!codes.Next(size, code) || code == end_of_data) return false;  // the data ended before the frame did
        if (code == clear) {
            size = minimum_size + 1, next = clear + 2, previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= clear) return false;
            put(static_cast<std::uint8_t>(code));
            previous = static_cast<int>(code);
            continue;
        }
        if (code > next || (code == next && next >= kLargestCodeTable)) return false;
        // A code not yet in the table stands for the previous string and its first index.
        const unsigned known = code == next ? static_cast<unsigned>(previous) : code;
        std::size_t depth = 0;
        if (code == next) stack[depth++] = first[previous];
        for (unsigned c = known;; c = prefix[c]) {
            stack[depth++] = suffix[c];
            if (c < clear) break;
        }
        while (depth > 0 && row < frame.height) put(stack[--depth]);
        if (next < kLargestCodeTable) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = first[known];
            first[next] = first[previous];
            ++next;
            if (next == (1u << size) && size < 12) ++size;
        }
        previous = static_cast<int>(code);
    }
    return true;
}

}  // namespace

bool LooksLikeGif(const std::uint8_t* head, std::size_t size) {
    return size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

ImageReduction ReadGifReduced(const ImageSource& source, ImageSize page, ReducedImage& out) {
    ImageByteReader file(source);
    std::uint8_t head[13];  // signature and logical screen
    if (!file.is_open() || page.width == 0 || page.height == 0 || !file.Read(head, sizeof head) ||
        !LooksLikeGif(head, sizeof head))
        return ImageReduction::kNotThisFormat;
    Frame frame;
    frame.screen = {Load16(head + 6), Load16(head + 8)};
    ColourTable global, local;
    if (!ReadColourTable(file, head[10], global)) return ImageReduction::kDamaged;
    // Extensions until the first frame; only the graphic control's transparency matters.
    for (;;) {
        std::uint8_t introducer = 0;
        if (!file.Read(&introducer, 1) || introducer == 0x3B) return ImageReduction::kDamaged;
        if (introducer == 0x2C) break;
        std::uint8_t label = 0;
        if (introducer != 0x21 || !file.Read(&label, 1)) return ImageReduction::kDamaged;
        if (label == kGraphicControl) {
            std::uint8_t control[5];  // length 4, flags, delay, transparent index
            if (!file.Read(control, sizeof control)) return ImageReduction::kDamaged;
            if (control[0] != 4) return ImageReduction::kDamaged;
            frame.has_transparency = control[1] & 1;
            frame.transparent = control[4];
        }
        if (!SkipSubBlocks(file)) return ImageReduction::kDamaged;
    }
    std::uint8_t descriptor[9];
    if (!file.Read(descriptor, sizeof descriptor)) return ImageReduction::kDamaged;
    frame.left = Load16(descriptor), frame.top = Load16(descriptor + 2);
    frame.width = Load16(descriptor + 4), frame.height = Load16(descriptor + 6);
    frame.interlaced = descriptor[8] & 0x40;
    frame.screen.width = std::max(frame.screen.width, frame.left + frame.width);
    frame.screen.height = std::max(frame.screen.height, frame.top + frame.height);
    if (frame.screen.width == 0 || frame.screen.height == 0 ||
        std::uint64_t{frame.screen.width} * frame.screen.height > kLargestReducedPixels)
        return ImageReduction::kDamaged;
    const ImageSize target = FitWithin(frame.screen, page);
    if (target.width == frame.screen.width && target.height == frame.screen.height) return ImageReduction::kFitsThePage;
    if (!AreaAverager::Fits(frame.screen, target) || !ReadColourTable(file, descriptor[8], local))
        return ImageReduction::kDamaged;
    const ColourTable& colours = local.present ? local : global;
    if (!colours.present) return ImageReduction::kDamaged;

    AreaAverager averager(frame.screen, target, frame.interlaced ? RowOrder::kAny : RowOrder::kOneDirection);
    // The screen around the frame is never added: the averager counts it white.
    if (frame.width > 0 && frame.height > 0 && !DecodeFrame(file, frame, colours, averager))
        return ImageReduction::kDamaged;
    out = averager.Finish();
    return ImageReduction::kReduced;
}

}  // namespace tessik
