/*
 * Turns the reader's first sticky failure into text naming hex offsets.
 */
#include "support/core/byte_reader.h"

#include <cstdio>

namespace support {

std::string ByteReader::error_text() const {
    if (!failed_) return {};
    char text[128];
    // Only fixed-size reads record a length; seek, skip and span reads report the whole size
    // instead.
    if (failed_length_ != 0)
        std::snprintf(text, sizeof text, "unexpected end of data at offset 0x%zx while reading [0x%zx, 0x%zx)",
                      failed_at_, failed_at_, failed_at_ + failed_length_);
    else
        std::snprintf(text, sizeof text, "out-of-range access at offset 0x%zx (size 0x%zx)", failed_at_, size_);
    return text;
}

}  // namespace support
