/*
 * Keeps the view and UCS settings and converts points between the current UCS, world, display and
 * fractional pixel coordinates. The UCS is a rotation about world Z plus an origin; the display is
 * only an offset by the view centre; pixels add the scale and the window centre. Every conversion
 * reads setup_ and ucs_ when called, so set_view and set_ucs take effect at once. The class also
 * owns a window made on demand without WS_VISIBLE, and the log and toggled set of temporary
 * vectors. reset restores the defaults and clears every log but keeps the window.
 */
#include "host/view.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace host {

// The window is resized after setup_ is reset, so it takes the default 640 by 480.
// AdjustWindowRect grows the rect by the frame, so the client area, not the outer window, gets
// that size. SWP_ASYNCWINDOWPOS lets a window owned by another thread be resized without waiting
// on that thread.
void View::reset() {
    setup_ = ViewSetup{};
    ucs_ = UcsSetup{};
    vector_log_.clear();
    shown_.clear();
    snap_log_.clear();
    if (window_) {
        // Keep the window, but size it to the view.
        RECT rect{0, 0, setup_.width_pixels, setup_.height_pixels};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    }
}

// Rotates by the UCS angle about Z, then adds the origin; a displacement skips the origin and Z
// passes unchanged. With angle pi/2 and origin (5, 0, 0), (1, 0, 0) rotates to (0, 1, 0) and
// becomes (5, 1, 0).
Point View::ucs_to_world(const Point& p, bool displacement) const {
    double c = std::cos(ucs_.angle), s = std::sin(ucs_.angle);
    Point w{p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2]};
    if (!displacement)
        for (int i = 0; i < 3; ++i) w[i] += ucs_.origin[i];
    return w;
}

// Inverse of ucs_to_world: subtracts the origin first, then rotates by the negative angle (the
// transposed matrix), so the two round-trip.
Point View::world_to_ucs(const Point& p, bool displacement) const {
    Point d = p;
    if (!displacement)
        for (int i = 0; i < 3; ++i) d[i] -= ucs_.origin[i];
    double c = std::cos(ucs_.angle), s = std::sin(ucs_.angle);
    return Point{d[0] * c + d[1] * s, -d[0] * s + d[1] * c, d[2]};
}

// Only a shift by the view centre, with no rotation or scale; displacements pass unchanged.
Point View::world_to_display(const Point& p, bool displacement) const {
    if (displacement) return p;
    return Point{p[0] - setup_.center[0], p[1] - setup_.center[1], p[2] - setup_.center[2]};
}

Point View::display_to_world(const Point& p, bool displacement) const {
    if (displacement) return p;
    return Point{p[0] + setup_.center[0], p[1] + setup_.center[1], p[2] + setup_.center[2]};
}

// Affine form of world_to_ucs: each column is the image of a world unit axis taken as a
// displacement, and the translation is the image of the world origin, so matrix times p plus
// translation equals world_to_ucs(p). Element (row, column) sits at 3 * row + column.
void View::world_to_ucs_transform(double matrix[9], double translation[3]) const {
    const Point origin = world_to_ucs(Point{0, 0, 0});
    for (int column = 0; column < 3; ++column) {
        Point axis{0, 0, 0};
        axis[column] = 1;
        const Point image = world_to_ucs(axis, true);
        for (int row = 0; row < 3; ++row) matrix[3 * row + column] = image[row];
    }
    for (int row = 0; row < 3; ++row) translation[row] = origin[row];
}

// 480 pixels over 100 units gives 4.8; a zero or negative height gives 1 rather than a division by
// it.
double View::pixels_per_unit() const {
    return setup_.height > 0 ? setup_.height_pixels / setup_.height : 1.0;
}

void View::display_to_pixel(const Point& p, double& x, double& y) const {
    double k = pixels_per_unit();
    // Pixel centres at whole numbers; y grows downwards.
    x = (setup_.width_pixels - 1) / 2.0 + p[0] * k;
    y = (setup_.height_pixels - 1) / 2.0 - p[1] * k;
}

namespace {

// The class is registered with no background brush, so the background is painted white here;
// returning 1 marks it as erased.
LRESULT CALLBACK view_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ERASEBKGND) {
        RECT rect;
        GetClientRect(window, &rect);
        FillRect(reinterpret_cast<HDC>(wparam), &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return 1;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

const char kViewClass[] = "ScriptableHostView";

}  // namespace

// A handle that is no longer a window is replaced by a new one. Registration runs once per process
// in the static's initializer; if it failed, every later call returns null without retrying.
// CS_OWNDC gives the window one device context of its own.
HWND__* View::window() {
    if (window_ && IsWindow(window_)) return window_;
    static bool registered = [] {
        WNDCLASSA window_class{};
        window_class.style = CS_OWNDC;
        window_class.lpfnWndProc = view_window_proc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
        window_class.lpszClassName = kViewClass;
        return RegisterClassA(&window_class) != 0;
    }();
    if (!registered) return nullptr;
    RECT rect{0, 0, setup_.width_pixels, setup_.height_pixels};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    window_ = CreateWindowExA(0, kViewClass, "Drawing1", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                              rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return window_;
}

// window_ is cleared even when the handle is already dead, so the next window() call makes a new
// one.
void View::destroy_window() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
}

// The whole call is logged first. Each segment then toggles: an equal segment already shown is
// removed once, otherwise the segment is appended. Equality compares the colour and both ends in
// order, so the same line drawn from its other end or in another colour does not match.
void View::draw_vectors(const std::vector<VectorSegment>& segments) {
    vector_log_.push_back(segments);
    for (const VectorSegment& segment : segments) {
        auto it = std::find(shown_.begin(), shown_.end(), segment);
        if (it != shown_.end()) shown_.erase(it);
        else shown_.push_back(segment);
    }
}

}  // namespace host
