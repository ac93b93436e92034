// What the Wine tests of the server share: the server's path, processes,
// bitmaps read back as pixels, scratch files and registry look-ups.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vespari::testing {

// Full Windows path of a file in the build's dist folder.
std::string dist_file(const std::string& name);
std::string dist_folder();
// A scratch folder of this test run (created on first use).
std::string scratch_folder();
std::string scratch_file(const std::string& name);

// Runs a command line and waits; the exit code, or -1 when it cannot start.
int run_and_wait(const std::string& command_line);

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // top row first, 0x00RRGGBB
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};
Pixels pixels_of(HBITMAP bitmap);

bool key_exists(HKEY root, const std::string& path);
// A key's string value ("" names the default value); `found` tells whether it is there.
std::string string_value(HKEY root, const std::string& path, const std::string& name, bool* found = nullptr);
std::vector<std::string> subkeys_of(HKEY root, const std::string& path);

}  // namespace vespari::testing
