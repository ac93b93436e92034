// Fuzzes the drawing geometry with the values an IMAGE entity and a view can
// carry: image size, clip boundary type, declared and present vertices (any
// doubles, not-a-number and infinities included), an affine projection and
// a view rectangle. Every step of a drawing's geometry runs on them; none
// may hang, read out of bounds or convert a non-finite value to an integer.
//
// Input: width and height (16 bits each), boundary type (8 bits), declared
// vertex count (32 bits), then doubles: six of the projection, four of the
// view, then vertex pairs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/core/draw_geometry.h"

namespace {

volatile double g_sink;

double ReadDouble(const std::uint8_t*& p, const std::uint8_t* end) {
    double v = 0;
    if (end - p >= 8) {
        std::memcpy(&v, p, 8);
        p += 8;
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9 || size > 4096) return 0;
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    const std::uint32_t width = p[0] | p[1] << 8, height = p[2] | p[3] << 8;
    const int type = p[4];
    std::int32_t declared;
    std::memcpy(&declared, p + 5, 4);
    p += 9;
    double affine[6];
    for (double& a : affine) a = ReadDouble(p, end);
    raster::ViewRect view{ReadDouble(p, end), ReadDouble(p, end), ReadDouble(p, end), ReadDouble(p, end)};
    std::vector<raster::ViewPoint> vertices;
    while (end - p >= 16) vertices.push_back({ReadDouble(p, end), ReadDouble(p, end)});

    auto project = [&](double x, double y, raster::ViewPoint& out) {
        out = {affine[0] * x + affine[1] * y + affine[2], affine[3] * x + affine[4] * y + affine[5]};
        return true;
    };
    raster::ClipBoundary clip = raster::MakeClipBoundary(type, declared, vertices, width, height);
    const raster::ImageRegion region =
        clip.kind == raster::ClipKind::none ? raster::WholeImage(width, height) : raster::BoundingRegion(clip.vertices);
    double sum = 0;
    if (auto visible = raster::VisiblePart(region, view, project)) {
        if (auto corners = raster::ProjectRegion(*visible, project)) {
            const raster::ScreenSize screen = raster::OnScreenSize(*corners);
            const raster::DeviceBox box = raster::BoundingBox(*corners);
            sum += raster::IsUpright(*corners, box) + screen.width + box.left;
            raster::SourceRect source = raster::SourceOf(*visible, height, 0.25);
            sum += raster::IsPixelCopy({float(box.left), float(box.top), float(box.width), float(box.height)},
                                       {float(source.x - 0.5), float(source.y - 0.5), float(source.width),
                                        float(source.height)});
            if (auto crop = raster::CropFor(source, width / 4 + 1, height / 4 + 1)) sum += crop->x + crop->width;
            if (auto refit = raster::RefitFor(source, width / 4 + 1, height / 4 + 1, screen, type & 1))
                sum += refit->width + refit->height;
        }
    }
    if (auto fit = raster::FitIntoFrame({static_cast<std::int32_t>(declared), 0, static_cast<std::int32_t>(width), 100},
                                        height, width))
        sum += fit->right;
    const raster::ColourAdjustment adjustment = raster::AdjustmentFor(declared, type, static_cast<int>(width));
    sum += adjustment.gamma;
    g_sink = sum;
    return 0;
}
