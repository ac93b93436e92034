/*
 * Renders the drawing and its temporary vectors into an off-screen 32-bit bitmap the size of the
 * view, and writes pixel buffers or bitmaps as PNG files through GDI+. render_view hands
 * draw_drawing to paint_view_bitmap, which fills the bitmap, lets the painter draw and copies the
 * pixels out with the top byte cleared; save_view_png then makes them opaque and encodes them.
 * draw_drawing walks the drawing's graphical objects (lines, image outlines or a plug-in's
 * RasterDraw, block frames, crosses) and then the shown vectors. Every point goes from world to
 * display to rounded pixels through the shared View in state().
 */
#include "host/view_picture.h"

#include <windows.h>
// GDI+ needs the COM property types that a lean windows.h leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/application_link.h"
#include "host/host_state.h"
#include "support/win/dib_info.h"
#include "support/win/text_encoding.h"
#include "support/win/unique_handle.h"

namespace host {
namespace {

// Display offset, then scale and window centre, then std::lround, which rounds halves away from
// zero.
POINT to_pixel(const Point& world) {
    const View& view = state().view;
    double x = 0, y = 0;
    view.display_to_pixel(view.world_to_display(world), x, y);
    return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

// Only indexes 1 to 6 get their own colours.
COLORREF colour_of(short index) {
    switch (index) {
    case 1: return RGB(255, 0, 0);
    case 2: return RGB(255, 255, 0);
    case 3: return RGB(0, 255, 0);
    case 4: return RGB(0, 255, 255);
    case 5: return RGB(0, 0, 255);
    case 6: return RGB(255, 0, 255);
    default: return RGB(0, 0, 0);  // 7, 256 (by layer) and the rest: ink on white paper
    }
}

void line(HDC dc, const Point& from, const Point& to) {
    POINT a = to_pixel(from), b = to_pixel(to);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

// Empty when the group is missing or holds something other than a point, so callers skip objects
// without a usable point.
std::optional<Point> point_group(const GroupList& groups, short code) {
    const Group* group = find_group(groups, code);
    if (!group || !std::holds_alternative<Point>(group->value)) return std::nullopt;
    return std::get<Point>(group->value);
}

// The image draw record a drawing plug-in takes: entity name, device
// context, image handle, mode, page-unit flag, matrix and translation,
// colours and the outline flag at fixed byte offsets.
constexpr std::size_t kImageDrawRecordSize = 140;

using RasterAllocFn = void*(__cdecl*)(const char*);
using RasterFreeFn = int(__cdecl*)(void*);
using RasterDrawFn = int(__cdecl*)(void*);

// Looks up the three plug-in exports, follows group 340 to a drawing record whose group 1 text
// names the file, has RasterAlloc open it, fills the record and calls RasterDraw. The handle is
// released whatever the draw returns. Returning false at any step makes the caller draw the
// outline instead.
bool draw_image(HDC dc, const DrawingObject& image, const Application& drawer, const ImageDrawOptions& options) {
    auto alloc = reinterpret_cast<RasterAllocFn>(reinterpret_cast<void*>(drawer.find("RasterAlloc")));
    auto release = reinterpret_cast<RasterFreeFn>(reinterpret_cast<void*>(drawer.find("RasterFree")));
    auto draw = reinterpret_cast<RasterDrawFn>(reinterpret_cast<void*>(drawer.find("RasterDraw")));
    if (!alloc || !release || !draw) return false;
    const Group* definition = find_group(image.groups, 340);
    if (!definition || !std::holds_alternative<EntityName>(definition->value)) return false;
    const DrawingObject* record = state().drawing.find(std::get<EntityName>(definition->value));
    const Group* file = record ? find_group(record->groups, 1) : nullptr;
    if (!file || !std::holds_alternative<std::string>(file->value)) return false;
    void* handle = alloc(std::get<std::string>(file->value).c_str());
    if (!handle) return false;
    // Zero-filled, so the unused bytes 16 to 19 and 28 to 31 stay zero; the matrix takes nine
    // doubles at 32 to 103 and the translation three at 104 to 127.
    unsigned char bytes[kImageDrawRecordSize] = {};
    std::int32_t words[2] = {image.name.id, image.name.kind};
    std::memcpy(bytes + 0, words, 8);
    std::memcpy(bytes + 8, &dc, 4);
    std::memcpy(bytes + 12, &handle, 4);
    // The page-unit flag is always set to 1.
    std::int32_t mode = options.mode, pixel_unit = 1, outline_only = options.outline_only ? 1 : 0;
    std::memcpy(bytes + 20, &mode, 4);
    std::memcpy(bytes + 24, &pixel_unit, 4);
    // Entity points are world points; sds_ucs2rp takes UCS points.
    double matrix[9], translation[3];
    state().view.world_to_ucs_transform(matrix, translation);
    std::memcpy(bytes + 32, matrix, sizeof matrix);
    std::memcpy(bytes + 104, translation, sizeof translation);
    std::memcpy(bytes + 128, &options.ink, 4);
    std::memcpy(bytes + 132, &options.background, 4);
    std::memcpy(bytes + 136, &outline_only, 4);
    // Any result other than RTNORM counts as failure, and the caller then falls back to the
    // outline.
    int result = draw(bytes);
    release(handle);
    return result == RTNORM;
}

// The host does not read the geometry of a block's drawing file: a block
// reference shows as the unit square of its block, with a diagonal from the
// base point, scaled and turned as the reference is.
void draw_block_frame(HDC dc, const GroupList& groups, const Point& at) {
    // Reads a double group or gives the fallback, so a missing scale is 1 and a missing rotation
    // 0.
    auto real = [&](short code, double fallback) {
        const Group* group = find_group(groups, code);
        return group && std::holds_alternative<double>(group->value) ? std::get<double>(group->value) : fallback;
    };
    const double x_scale = real(41, 1), y_scale = real(42, 1), rotation = real(50, 0);
    const double c = std::cos(rotation), s = std::sin(rotation);
    // Scales (u, v) by the two scales, rotates about Z and adds the base point, keeping its z.
    // With scales 2 and 1 and rotation 0, corner(1, 1) is at plus (2, 1, 0).
    auto corner = [&](double u, double v) {
        return Point{at[0] + c * u * x_scale - s * v * y_scale, at[1] + s * u * x_scale + c * v * y_scale, at[2]};
    };
    const Point a = corner(0, 0), b = corner(1, 0), d = corner(1, 1), e = corner(0, 1);
    line(dc, a, b);
    line(dc, b, d);
    line(dc, d, e);
    line(dc, e, a);
    line(dc, a, d);
}

// Entities are drawn with a 1-pixel black pen. The old pen is put back before the vectors, so no
// pen is still selected when it is deleted at the end of its scope. Non-graphical objects and
// objects without a point in group 10 are skipped, so every branch can rely on *at.
void draw_drawing(HDC dc, const Application* drawer, const ImageDrawOptions& options) {
    support::unique_hpen pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    HGDIOBJ old_pen = SelectObject(dc, pen.get());
    for (const DrawingObject* object : state().drawing.objects()) {
        if (!object->graphical) continue;
        const Group* type = find_group(object->groups, 0);
        // Upper-casing makes the type match regardless of case; a missing type gives an empty
        // kind, which reaches the cross branch.
        std::string kind = type && std::holds_alternative<std::string>(type->value) ? upper_case(std::get<std::string>(type->value)) : "";
        auto at = point_group(object->groups, 10);
        if (!at) continue;
        if (kind == "LINE") {
            if (auto to = point_group(object->groups, 11)) line(dc, *at, *to);
        } else if (kind == "IMAGE") {
            // When the plug-in draws the image, the outline is skipped.
            if (drawer && draw_image(dc, *object, *drawer, options)) continue;
            // The outline is a parallelogram from the insertion point along u scaled by size x and
            // v scaled by size y. At (0, 0, 0) with u (1, 0, 0), v (0, 1, 0) and size (4, 3), the
            // corners are (0, 0), (4, 0), (4, 3) and (0, 3). If any of the three groups is
            // missing, nothing is drawn.
            auto u = point_group(object->groups, 11), v = point_group(object->groups, 12), size = point_group(object->groups, 13);
            if (!u || !v || !size) continue;
            Point a = *at, b = *at, c = *at, d = *at;
            for (int i = 0; i < 3; ++i) {
                b[i] += (*u)[i] * (*size)[0];
                d[i] += (*v)[i] * (*size)[1];
                c[i] = b[i] + (*v)[i] * (*size)[1];
            }
            line(dc, a, b);
            line(dc, b, c);
            line(dc, c, d);
            line(dc, d, a);
        } else {
            // An INSERT gets its frame and then the cross as well, since every kind reaching this
            // branch gets the cross.
            if (kind == "INSERT") draw_block_frame(dc, object->groups, *at);
            // Block references and anything else: a cross at the insertion point.
            POINT p = to_pixel(*at);
            // Arms span -4 to +4 around the point; LineTo leaves out its end pixel, hence the +5.
            MoveToEx(dc, p.x - 4, p.y, nullptr);
            LineTo(dc, p.x + 5, p.y);
            MoveToEx(dc, p.x, p.y - 4, nullptr);
            LineTo(dc, p.x, p.y + 5);
        }
    }
    SelectObject(dc, old_pen);
    // Vectors are drawn last, over the entities, each with a pen of its own colour made and
    // released per segment.
    for (const VectorSegment& segment : state().view.shown_vectors()) {
        support::unique_hpen vector_pen(CreatePen(PS_SOLID, 1, colour_of(segment.colour)));
        HGDIOBJ previous = SelectObject(dc, vector_pen.get());
        line(dc, segment.from, segment.to);
        SelectObject(dc, previous);
    }
}

// {557CF406-1A04-11D3-9A73-0000F81EF32E}: the PNG encoder of GDI+.
const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

}  // namespace

// Makes a memory DC and a top-down 32-bit DIB section at the view size, fills it with fill as a
// COLORREF (its top byte dropped), runs paint and copies width * height words out. GdiFlush makes
// batched drawing reach bits before they are read. The old bitmap is selected back before the DIB
// handle is released. Only the low three bytes of each pixel are kept.
bool paint_view_bitmap(std::uint32_t fill, const std::function<void(HDC__*)>& paint, std::vector<std::uint32_t>& pixels,
                       std::string& error) {
    const ViewSetup& setup = state().view.view();
    support::unique_hdc dc(CreateCompatibleDC(nullptr));
    BITMAPINFO info = support::top_down_32bit_info(setup.width_pixels, setup.height_pixels);
    void* bits = nullptr;
    support::unique_hbitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap || !bits) {
        error = "cannot make the view bitmap";
        return false;
    }
    HGDIOBJ old_bitmap = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, setup.width_pixels, setup.height_pixels};
    support::unique_hbrush brush(CreateSolidBrush(fill & 0xFFFFFF));
    FillRect(dc.get(), &all, brush.get());
    paint(dc.get());
    GdiFlush();
    SelectObject(dc.get(), old_bitmap);
    const auto* words = static_cast<const std::uint32_t*>(bits);
    pixels.assign(words, words + std::size_t(setup.width_pixels) * setup.height_pixels);
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return true;
}

bool render_view(const Application* drawer, const ImageDrawOptions& options, std::vector<std::uint32_t>& pixels,
                 std::string& error) {
    // options.view_fill is the background and draw_drawing is the painter.
    return paint_view_bitmap(options.view_fill, [&](HDC dc) { draw_drawing(dc, drawer, options); }, pixels, error);
}

namespace {

// Writes the bitmap that `make` gives GDI+ as a PNG file.
bool save_png(const std::string& path, std::string& error,
              const std::function<Gdiplus::Status(Gdiplus::GpBitmap**)>& make) {
    // GDI+ is started and shut down around each save, so no caller has to keep it running. The
    // flat API is used on a raw GpBitmap, which is disposed before shutdown.
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
        error = "cannot start GDI+";
        return false;
    }
    Gdiplus::GpBitmap* picture = nullptr;
    // Saving happens only if make succeeded; a failure in either step gives the same error naming
    // the path.
    Gdiplus::Status status = make(&picture);
    if (status == Gdiplus::Ok) {
        std::wstring wide = support::ansi_to_wide(path);
        status = Gdiplus::DllExports::GdipSaveImageToFile(picture, wide.c_str(), &kPngEncoder, nullptr);
        Gdiplus::DllExports::GdipDisposeImage(picture);
    }
    Gdiplus::GdiplusShutdown(token);
    if (status != Gdiplus::Ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool save_pixels_png(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
                     std::string& error) {
    // The pixels arrive with the top byte cleared, which PixelFormat32bppARGB would read as fully
    // transparent, so a copy gets it set to 0xFF.
    std::vector<std::uint32_t> opaque(pixels);
    for (std::uint32_t& p : opaque) p |= 0xFF000000u;
    return save_png(path, error, [&](Gdiplus::GpBitmap** picture) {
        // The stride is width * 4 bytes, so rows are packed with no padding. opaque stays alive
        // until save_png has saved and disposed the bitmap.
        return Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                                              reinterpret_cast<BYTE*>(opaque.data()), picture);
    });
}

bool save_bitmap_png(HBITMAP bitmap, const std::string& path, std::string& error) {
    return save_png(path, error, [&](Gdiplus::GpBitmap** picture) {
        // No palette is passed, so GDI+ builds the bitmap from the HBITMAP alone.
        return Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, picture);
    });
}

bool save_view_png(const std::string& path, const Application* drawer, std::string& error,
                   const ImageDrawOptions& options) {
    std::vector<std::uint32_t> pixels;
    if (!render_view(drawer, options, pixels, error)) return false;
    const ViewSetup& setup = state().view.view();
    // The view is read after rendering from the same state, so the size matches the pixels that
    // were made.
    return save_pixels_png(path, pixels, setup.width_pixels, setup.height_pixels, error);
}

}  // namespace host
