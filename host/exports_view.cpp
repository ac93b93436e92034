// Geometry, coordinate systems, the view and temporary vectors.
#include <cmath>

#include "host/host_state.h"

using namespace host;

namespace {

enum class Space { world, ucs, display, unknown };

Space space_of(const sds_resbuf* code) {
    if (!code) return Space::unknown;
    // A space code must be an RTSHORT or an RTLONG holding 0, 1 or 2. Any other type or value, or
    // a null buffer, counts as unknown and makes sds_trans fail.
    int value = code->restype == RTSHORT ? code->resval.rint : code->restype == RTLONG ? static_cast<int>(code->resval.rlong) : -1;
    switch (value) {
    case 0: return Space::world;
    case 1: return Space::ucs;
    case 2: return Space::display;
    default: return Space::unknown;
    }
}

}  // namespace

extern "C" {

double __cdecl sds_angle(const double* from, const double* to) {
    if (!from || !to) return 0.0;
    double angle = std::atan2(to[1] - from[1], to[0] - from[0]);
    // atan2 gives a value in (-pi, pi], and negative angles are raised by a full turn so the
    // result lies in [0, 2pi). From (0,0) to (0,-1), atan2 gives -pi/2, which is returned as
    // 3pi/2.
    return angle < 0 ? angle + 2 * 3.14159265358979323846 : angle;
}

double __cdecl sds_distance(const double* from, const double* to) {
    if (!from || !to) return 0.0;
    // The distance is three-dimensional, unlike sds_angle, which reads only x and y.
    double dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void __cdecl sds_polar(const double* base, double angle, double distance, double* result) {
    if (!base || !result) return;
    result[0] = base[0] + distance * std::cos(angle);
    result[1] = base[1] + distance * std::sin(angle);
    // The result keeps the base's z; only x and y move.
    result[2] = base[2];
}

int __cdecl sds_osnap(const double* point, const char* modes, double* result) {
    // The drawing holds no snap geometry the scripted user aims at: the point
    // snaps to itself.
    if (!point || !modes || !result) return RTERROR;
    // The requested modes are logged on the view and can be read back through osnap_modes.
    state().view.record_snap(modes);
    store_point(to_point(point), result);
    return RTNORM;
}

int __cdecl sds_trans(const double* point, const sds_resbuf* from, const sds_resbuf* to, int displacement,
                      double* result) {
    if (!point || !result) return RTERROR;
    Space source = space_of(from), target = space_of(to);
    if (source == Space::unknown || target == Space::unknown) return RTERROR;
    const View& view = state().view;
    // Any nonzero displacement flag becomes the same true value for both conversions.
    bool shift = displacement != 0;
    Point world = to_point(point);
    // Every conversion goes through world coordinates: the source is brought to world first, then
    // taken to the target. UCS to display therefore takes two steps, and world to world takes
    // none.
    if (source == Space::ucs) world = view.ucs_to_world(world, shift);
    else if (source == Space::display) world = view.display_to_world(world, shift);
    Point out = world;
    if (target == Space::ucs) out = view.world_to_ucs(world, shift);
    else if (target == Space::display) out = view.world_to_display(world, shift);
    store_point(out, result);
    return RTNORM;
}

int __cdecl sds_getviewhwnd(HWND__** view_window) {
    if (!view_window) return RTERROR;
    *view_window = state().view.window();
    return *view_window ? RTNORM : RTERROR;
}

int __cdecl sds_ucs2rp(const double* ucs_point, double* view_point) {
    if (!ucs_point || !view_point) return RTERROR;
    const View& view = state().view;
    // The UCS point goes to world and then to display, using the one-argument forms that pass no
    // displacement flag.
    store_point(view.world_to_display(view.ucs_to_world(to_point(ucs_point))), view_point);
    return RTNORM;
}

int __cdecl sds_rp2pix_double(const double* view_point, double* x, double* y) {
    if (!view_point || !x || !y) return RTERROR;
    state().view.display_to_pixel(to_point(view_point), *x, *y);
    return RTNORM;
}

int __cdecl sds_rp2pix(const double* view_point, int* x, int* y) {
    if (!view_point || !x || !y) return RTERROR;
    double px = 0, py = 0;
    // Pixel coordinates are rounded to the nearest integer, with halves going away from zero: 10.5
    // becomes 11 and -2.5 becomes -3.
    state().view.display_to_pixel(to_point(view_point), px, py);
    *x = static_cast<int>(std::lround(px));
    *y = static_cast<int>(std::lround(py));
    return RTNORM;
}

int __cdecl sds_grvecs(const sds_resbuf* vectors, sds_matrix transform) {
    std::vector<VectorSegment> segments;
    // Colour 7 applies until an RTSHORT sets another, and a new colour affects only the segments
    // after it.
    short colour = 7;
    const Point* pending = nullptr;
    Point first{0, 0, 0};
    int count = 0;
    for (const sds_resbuf* node = vectors; node; node = node->rbnext) {
        if (++count > 100000) return RTERROR;  // a cycle, not a drawing
        if (node->restype == RTSHORT) {
            // A colour change between the two ends of one segment is refused.
            if (pending) return RTERROR;
            colour = node->resval.rint;
        } else if (node->restype == RTPOINT || node->restype == RT3DPOINT) {
            Point p = to_point(node->resval.rpoint);
            // An RTPOINT is two-dimensional, so its z is zeroed before the matrix is applied.
            if (node->restype == RTPOINT) p[2] = 0;
            if (transform) p = transform_point(transform, p);
            // Plug-ins build temporary vectors from the points their prompts
            // returned, which are in the current UCS; the view keeps world points.
            p = state().view.ucs_to_world(p);
            // Points pair up as segment ends: the first of a pair waits in first, and the second
            // closes a segment in the current colour. A colour of 1 followed by four points gives
            // two colour-1 segments.
            if (!pending) {
                first = p;
                pending = &first;
            } else {
                segments.push_back({colour, first, p});
                pending = nullptr;
            }
        } else {
            return RTERROR;
        }
    }
    if (pending) return RTERROR;  // a segment needs both ends
    // Every node is checked before anything is drawn, so a list that fails anywhere draws nothing.
    state().view.draw_vectors(segments);
    return RTNORM;
}

// Redraw requests are accepted and do nothing.
int __cdecl sds_redraw(const long*, int) { return RTNORM; }

}  // extern "C"
