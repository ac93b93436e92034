// The view: a real window with a device context, the projection from the
// current UCS through the view plane to window pixels (pan, zoom, UCS), and
// the temporary vectors drawn into it.
#pragma once

#include <string>
#include <vector>

#include "host/group_list.h"

struct HWND__;

namespace host {

struct ViewSetup {
    Point center{0, 0, 0};  // world point at the middle of the window
    double height = 100.0;  // drawing units from the bottom to the top edge
    int width_pixels = 640;
    int height_pixels = 480;
};

struct UcsSetup {
    Point origin{0, 0, 0};
    double angle = 0;  // rotation of the UCS X axis about world Z, radians
};

struct VectorSegment {
    short colour = 0;
    Point from{0, 0, 0};
    Point to{0, 0, 0};
    bool operator==(const VectorSegment&) const = default;
};

class View {
public:
    void reset();
    void set_view(const ViewSetup& setup) { setup_ = setup; }
    const ViewSetup& view() const { return setup_; }
    void set_ucs(const UcsSetup& ucs) { ucs_ = ucs; }
    const UcsSetup& ucs() const { return ucs_; }

    Point ucs_to_world(const Point& p, bool displacement = false) const;
    Point world_to_ucs(const Point& p, bool displacement = false) const;
    // View-plane coordinates: drawing units from the view centre.
    Point world_to_display(const Point& p, bool displacement = false) const;
    Point display_to_world(const Point& p, bool displacement = false) const;
    void display_to_pixel(const Point& p, double& x, double& y) const;
    double pixels_per_unit() const;

    // The window (made on first use, on the calling thread, hidden).
    HWND__* window();
    void destroy_window();

    // Temporary vectors: each call is logged; a segment drawn again is
    // removed from what the view shows.
    void draw_vectors(const std::vector<VectorSegment>& segments);
    const std::vector<std::vector<VectorSegment>>& vector_log() const { return vector_log_; }
    const std::vector<VectorSegment>& shown_vectors() const { return shown_; }
    // The end of a dragging prompt: nothing temporary stays shown.
    void erase_temporary_vectors() { shown_.clear(); }

    // Object snap: the mode string of every sds_osnap call, in order.
    void record_snap(const std::string& modes) { snap_log_.push_back(modes); }
    const std::vector<std::string>& snap_log() const { return snap_log_; }

    // The transform a drawing plug-in applies to world points before
    // sds_ucs2rp: world to the current UCS, as a 3 x 3 matrix (row by row)
    // and a translation.
    void world_to_ucs_transform(double matrix[9], double translation[3]) const;

private:
    ViewSetup setup_;
    UcsSetup ucs_;
    HWND__* window_ = nullptr;
    std::vector<std::vector<VectorSegment>> vector_log_;
    std::vector<VectorSegment> shown_;
    std::vector<std::string> snap_log_;
};

}  // namespace host
