// The view as a picture: the drawing's entities (lines, block references,
// image outlines), the temporary vectors, and images drawn by a loaded
// plug-in that exports RasterDraw, rendered through a device context and
// written as a PNG file.
#pragma once

#include <windows.h>

#include <string>

namespace host {

class Application;

// `drawer` may be null: images are then shown as outlines only.
// False with a reason when the picture cannot be made or written.
bool save_view_png(const std::string& path, const Application* drawer, std::string& error);

// Any bitmap as a PNG file.
bool save_bitmap_png(HBITMAP bitmap, const std::string& path, std::string& error);

}  // namespace host
