// A frame drawn by a plug-in that exports RasterDrawtoFrame: the host makes
// a device-context object over a bitmap of the view's size, hands the frame
// record over, and keeps the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class Application;

struct FrameRequest {
    std::string image;  // file name as the record carries it
    int left = 0, top = 0, right = 0, bottom = 0;
    int brightness = 50, contrast = 50, fade = 0;
    bool draw_nothing = false;
    bool null_device_context = false;  // hand over no device-context object
    std::uint32_t fill = 0xFFFFFF;     // the frame's paper, 0x00BBGGRR
};

// Pixels as 0x00RRGGBB, top-down, view-sized; `result` is the export's.
bool render_frame(const Application& drawer, const FrameRequest& request, std::vector<std::uint32_t>& pixels,
                  int& result, std::string& error);

}  // namespace host
