// The view as a picture: the drawing's entities (lines, block references,
// image outlines), the temporary vectors, and images drawn by a loaded
// plug-in that exports RasterDraw, rendered through a device context and
// written as a PNG file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HDC__;

namespace host {

class Application;

// How a drawing plug-in is asked to draw the IMAGE entities (its draw
// record), and the paper the view is filled with first. Colours 0x00BBGGRR.
struct ImageDrawOptions {
    int mode = 0;  // 0 image, 1 fast, 2 solid outline, 3 hatched outline
    bool outline_only = false;
    std::uint32_t ink = 0x000000;
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t view_fill = 0xFFFFFF;
};

// `drawer` may be null: images are then shown as outlines only.
// False with a reason when the picture cannot be made or written.
bool save_view_png(const std::string& path, const Application* drawer, std::string& error,
                   const ImageDrawOptions& options = {});

// The view's pixels as 0x00RRGGBB, row by row from the top.
bool render_view(const Application* drawer, const ImageDrawOptions& options, std::vector<std::uint32_t>& pixels,
                 std::string& error);

// A view-sized 32-bit bitmap in a memory device context, filled with
// `fill` (0x00BBGGRR), handed to `paint`, then read back as 0x00RRGGBB.
bool paint_view_bitmap(std::uint32_t fill, const std::function<void(HDC__*)>& paint, std::vector<std::uint32_t>& pixels,
                       std::string& error);

// Writes 32-bit pixels (0x00RRGGBB, top-down) as a PNG file.
bool save_pixels_png(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
                     std::string& error);

// Any bitmap as a PNG file.
bool save_bitmap_png(HBITMAP bitmap, const std::string& path, std::string& error);

}  // namespace host
