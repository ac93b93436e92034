// GIF files for tests: one frame on a logical screen, its indexes compressed
// with LZW as encoders do (strings of the growing table, code sizes from the
// minimum up to 12 bits, a clear code when the table is full).
#pragma once

#include <cstdint>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace tessik::testing {

struct GifPlan {
    std::uint16_t screen_width = 0, screen_height = 0;
    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    bool local_table = false;  // the colours in the frame's own table instead of the global one
    int transparent = -1;      // the transparent index, if any
    std::vector<std::uint8_t> colours;  // red, green, blue; a power of 2 entries, at least 4
    unsigned minimum_code_size = 4;
};

inline std::vector<std::uint8_t> LzwCodes(const std::vector<std::uint8_t>& indexes, unsigned minimum) {
    std::vector<std::uint8_t> out;
    std::uint32_t buffer = 0;
    unsigned bits = 0;
    const auto emit = [&](unsigned code, unsigned size) {
        buffer |= code << bits;
        bits += size;
        while (bits >= 8) {
            out.push_back(static_cast<std::uint8_t>(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    };
    const unsigned clear = 1u << minimum;
    std::map<std::pair<unsigned, std::uint8_t>, unsigned> table;
    unsigned next = clear + 2, since_clear = 0;
    // The decoder's table lags one code behind the encoder's; its size decides the code size.
    const auto size = [&] {
        const unsigned decoder_next = since_clear == 0 ? clear + 2 : clear + 1 + since_clear;
        unsigned s = minimum + 1;
        while (s < 12 && decoder_next >= (1u << s)) ++s;
        return s;
    };
    emit(clear, minimum + 1);
    int current = -1;
    for (std::uint8_t index : indexes) {
        if (current < 0) {
            current = index;
            continue;
        }
        const auto found = table.find({static_cast<unsigned>(current), index});
        if (found != table.end()) {
            current = static_cast<int>(found->second);
            continue;
        }
        emit(static_cast<unsigned>(current), size());
        ++since_clear;
        if (next < 4096) {
            table[{static_cast<unsigned>(current), index}] = next++;
        } else {
            emit(clear, size());
            table.clear();
            next = clear + 2, since_clear = 0;
        }
        current = index;
    }
    if (current >= 0) {
        emit(static_cast<unsigned>(current), size());
        ++since_clear;
    }
    emit(clear + 1, size());
    if (bits > 0) out.push_back(static_cast<std::uint8_t>(buffer));
    return out;
}

// `indexes` are the frame's rows in screen order; interlaced frames store them reordered.
inline std::vector<std::uint8_t> GifFile(const GifPlan& plan, const std::vector<std::uint8_t>& indexes) {
    std::vector<std::uint8_t> file = {'G', 'I', 'F', '8', '9', 'a'};
    const auto put16 = [&](unsigned v) {
        file.push_back(static_cast<std::uint8_t>(v));
        file.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    unsigned table_bits = 0;
    while ((2u << table_bits) * 3 < plan.colours.size()) ++table_bits;
    put16(plan.screen_width), put16(plan.screen_height);
    file.push_back(static_cast<std::uint8_t>(plan.local_table ? 0 : 0x80 | table_bits));
    file.push_back(0), file.push_back(0);
    if (!plan.local_table) file.insert(file.end(), plan.colours.begin(), plan.colours.end());
    if (plan.transparent >= 0)
        file.insert(file.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(plan.transparent), 0});
    file.insert(file.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0});  // a comment, passed over
    file.push_back(0x2C);
    put16(plan.left), put16(plan.top), put16(plan.width), put16(plan.height);
    file.push_back(static_cast<std::uint8_t>((plan.local_table ? 0x80 | table_bits : 0) | (plan.interlaced ? 0x40 : 0)));
    if (plan.local_table) file.insert(file.end(), plan.colours.begin(), plan.colours.end());
    std::vector<std::uint8_t> stored;
    if (plan.interlaced) {
        for (const auto& [start, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}})
            for (unsigned y = start; y < plan.height; y += step)
                stored.insert(stored.end(), indexes.begin() + y * plan.width, indexes.begin() + (y + 1) * plan.width);
    } else {
        stored = indexes;
    }
    file.push_back(static_cast<std::uint8_t>(plan.minimum_code_size));
    const std::vector<std::uint8_t> codes = LzwCodes(stored, plan.minimum_code_size);
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        file.push_back(static_cast<std::uint8_t>(n));
        file.insert(file.end(), codes.begin() + at, codes.begin() + at + n);
    }
    file.push_back(0);
    file.push_back(0x3B);
    return file;
}

}  // namespace tessik::testing
