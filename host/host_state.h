// Everything the host knows, in one place: the drawing, the variables, the
// scripted user, the view, the selection sets and the undo record. The SDS
// exports and the control interface work on this one instance; calls come
// from one thread at a time (the host's, or a plug-in's while the host's
// waits for its reply).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/application_link.h"
#include "host/drawing_database.h"
#include "host/input_script.h"
#include "host/system_variables.h"
#include "host/view.h"
#include "host_interface/sds.h"

namespace host {

struct HostState {
    DrawingDatabase drawing;
    SystemVariables variables;
    InputScript input;
    View view;
    std::map<std::int32_t, std::vector<EntityName>> selections;
    std::int32_t next_selection = 1;
    std::vector<int> undo_log;  // 1 opened, 0 closed, in order
    int undo_depth = 0;
    std::vector<std::string> undo_faults;  // an undo group closed that was never opened
    bool commands_do_nothing = false;  // sds_command answers RTNORM and makes nothing
    sds_callbackfunc drag_callback = nullptr;
    std::vector<int> callback_results;  // what the drag callback returned, in order
    std::vector<Point> drag_points;  // cursor points given to sds_draggen transforms
    std::vector<std::string> commands;  // every sds_command, first value
    std::vector<std::unique_ptr<Application>> applications;
};

HostState& state();

// Helpers shared by the export files.
inline EntityName to_entity_name(const long* name) {
    return name ? EntityName{static_cast<std::int32_t>(name[0]), static_cast<std::int32_t>(name[1])} : EntityName{};
}
inline void store_name(EntityName name, long* out) {
    if (!out) return;
    out[0] = name.id;
    out[1] = name.kind;
}
inline Point to_point(const double* p) { return p ? Point{p[0], p[1], p[2]} : Point{0, 0, 0}; }
inline void store_point(const Point& p, double* out) {
    if (!out) return;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}
void record_message(const char* text);
// Runs a host command: the command name, then its values.
int run_host_command(const GroupList& values);
// Applies a row-major 4 x 4 matrix to a point (or, as a displacement, to a
// direction).
Point transform_point(const sds_matrix matrix, const Point& p, bool displacement = false);

}  // namespace host
