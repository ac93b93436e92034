// Pictures kept between the 32-bit and the 64-bit test runs: what the 32-bit
// server's Extract gave for a corpus drawing, read back by the 64-bit tests to
// hold the thumbnail provider to the same pixels.
#pragma once

#include <string>

#include "thumbnail/tests/wine_helpers.h"

namespace vespari::testing {

// VESPARI_REFERENCE_DIR\<drawing file name>.<side>.pixels
std::string reference_file(const std::string& drawing, int side);
// Width and height (32-bit little-endian each), then the pixels top row first, 0x00RRGGBB.
bool save_pixels(const std::string& path, const Pixels& pixels);
// An empty picture when the file is missing or cut short.
Pixels load_pixels(const std::string& path);

}  // namespace vespari::testing
