#include "block_manager/command/insblk_command.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "block_manager/core/block_name.h"
#include "block_manager/core/drag_transforms.h"
#include "block_manager/res/grimbal_ids.h"
#include "block_manager/ui/block_browser.h"
#include "block_manager/win/module.h"
#include "block_manager/win/settings_store.h"
#include "host_interface/sds.h"
#include "support/core/guarded_call.h"

namespace grimbal {
namespace {

// The drag transforms are plain callbacks without user data: what they read
// lives here for the run of one command.
struct DragState {
    Point3 base = kFarBasePoint;
    Point3 last_dragged = kFarBasePoint;
    int scale_axis = 0;
} g_drag;

Point3 to_point3(const double* p) { return {p[0], p[1], p[2]}; }

void store(const Matrix4& m, sds_matrix out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = m[r][c];
}

// Host callbacks: nothing may escape them into the host's drag loop.
int SDS_CALL move_transform(sds_point cursor, sds_matrix result) {
    return support::GuardedCall(RTERROR, [&] {
        store(move_matrix(g_drag.base, to_point3(cursor)), result);
        return RTNORM;
    });
}

int SDS_CALL scale_transform(sds_point cursor, sds_matrix result) {
    return support::GuardedCall(RTERROR, [&] {
        store(scale_matrix(g_drag.base, distance(g_drag.base, to_point3(cursor)), g_drag.scale_axis), result);
        return RTNORM;
    });
}

int SDS_CALL rotation_transform(sds_point cursor, sds_matrix result) {
    return support::GuardedCall(RTERROR, [&] {
        g_drag.last_dragged = to_point3(cursor);
        double base[3] = {g_drag.base[0], g_drag.base[1], g_drag.base[2]};
        store(rotation_matrix(g_drag.base, sds_angle(base, cursor)), result);
        return RTNORM;
    });
}

bool transform_selection(const sds_name selection, const Matrix4& m) {
    sds_matrix matrix;
    store(m, matrix);
    return sds_xformss(selection, matrix) == RTNORM;
}

bool same_entity(const sds_name a, const sds_name b) { return a[0] == b[0] && a[1] == b[1]; }

// Sets a real group of the reference's data; an entity without data is left as it is.
void set_real_group(const sds_name entity, int code, double value) {
    sds_resbuf* data = sds_entget(entity);
    if (!data) return;
    for (sds_resbuf* node = data; node; node = node->rbnext)
        if (node->restype == code) node->resval.rreal = value;
    sds_entmod(data);
    sds_relrb(data);
}

void set_short_variable(const char* name, short value) {
    sds_resbuf value_buffer{};
    value_buffer.restype = RTSHORT;
    value_buffer.resval.rint = value;
    sds_setvar(name, &value_buffer);
}

bool read_short_variable(const char* name, short& value) {
    sds_resbuf buffer{};
    if (sds_getvar(name, &buffer) != RTNORM || buffer.restype != RTSHORT) return false;
    value = buffer.resval.rint;
    return true;
}

// The drags after the insertion; RTNORM when placed, RTCAN when cancelled.
int place_scale_and_turn(const sds_name reference, const sds_name selection, const InsertSettings& settings) {
    double point[3] = {};
    if (sds_draggen(selection, load_string(IDS_INSERT_POINT).c_str(), 0, move_transform, point) != RTNORM) return RTCAN;
    transform_selection(selection, move_matrix(g_drag.base, to_point3(point)));
    g_drag.base = to_point3(point);
    double base[3] = {g_drag.base[0], g_drag.base[1], g_drag.base[2]};

    if (settings.input_scale) {
        double x_scale = 1.0;
        g_drag.scale_axis = 0;
        const std::string x_prompt = load_string(IDS_X_SCALE) + "<1.0>:";
        const int x_result = sds_draggen(selection, x_prompt.c_str(), 0, scale_transform, point);
        if (x_result == RTNORM) {
            x_scale = sds_distance(base, point);
            set_real_group(reference, 41, x_scale);
        } else if (x_result != RTNONE) {
            return RTCAN;
        }
        char shown[64];
        std::snprintf(shown, sizeof shown, "<%.2f>", x_scale);
        g_drag.scale_axis = 1;
        const std::string y_prompt = load_string(IDS_Y_SCALE) + shown;
        const int y_result = sds_draggen(selection, y_prompt.c_str(), 0, scale_transform, point);
        if (y_result == RTNORM) set_real_group(reference, 42, sds_distance(base, point));
        else if (y_result == RTNONE) set_real_group(reference, 42, x_scale);
        else return RTCAN;
    }

    if (settings.input_angle) {
        const std::string prompt = load_string(IDS_ANGLE) + "<0>:";
        const int result = sds_draggen(selection, prompt.c_str(), 0, rotation_transform, point);
        if (result == RTNORM) {
            // A point away from the last one shown was typed: its distance is the angle in degrees.
            if (distance(to_point3(point), g_drag.last_dragged) > 0.001)
                transform_selection(selection,
                                    rotation_matrix(g_drag.base, sds_distance(base, point) * kTypedDegreesToRadians));
            else
                transform_selection(selection, rotation_matrix(g_drag.base, sds_angle(base, point)));
        } else if (result != RTNONE) {
            return RTCAN;
        }
    }
    return RTNORM;
}

// What the command changes on the host, each put back by its owner on every
// way out, a failure included: the echo and file dialogs switched off for the
// insertion, the undo group, the selection, the reference while it is not
// yet placed.

class InsertionVariables {
public:
    InsertionVariables() {
        echo_read_ = read_short_variable("CMDECHO", echo_);
        set_short_variable("CMDECHO", 0);
        set_short_variable("FILEDIA", 0);
    }
    ~InsertionVariables() {
        set_short_variable("FILEDIA", 1);
        if (echo_read_) set_short_variable("CMDECHO", echo_);
    }
    InsertionVariables(const InsertionVariables&) = delete;
    InsertionVariables& operator=(const InsertionVariables&) = delete;

private:
    short echo_ = 1;
    bool echo_read_ = false;
};

class UndoGroup {
public:
    UndoGroup() { sds_undogroup(1); }
    ~UndoGroup() { sds_undogroup(0); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;
};

class Selection {
public:
    bool Add(const sds_name entity) { return held_ = sds_ssadd(entity, nullptr, name_) == RTNORM; }
    const long* name() const { return name_; }
    ~Selection() {
        if (held_) sds_ssfree(name_);
    }

private:
    sds_name name_ = {0, 0};
    bool held_ = false;
};

// The inserted reference is deleted unless it was placed to the end.
class PendingReference {
public:
    explicit PendingReference(const sds_name reference) : reference_{reference[0], reference[1]} {}
    void Keep() { keep_ = true; }
    ~PendingReference() {
        if (!keep_) sds_entdel(reference_);
    }
    PendingReference(const PendingReference&) = delete;
    PendingReference& operator=(const PendingReference&) = delete;

private:
    sds_name reference_;
    bool keep_ = false;
};

class ReportVoid {
public:
    ReportVoid() = default;
    ~ReportVoid() { sds_retvoid(); }
    ReportVoid(const ReportVoid&) = delete;
    ReportVoid& operator=(const ReportVoid&) = delete;
};

int insert_chosen_drawing(const std::string& path) {
    const InsertSettings settings = read_insert_settings();
    g_drag = DragState{};
    InsertionVariables variables;

    const std::string name = block_name_from_path(path, is_ansi_lead_byte);
    // An existing block of that name is inserted by name: its definition is reused, the file not read again.
    bool defined = false;
    if (sds_resbuf* record = sds_tblsearch("BLOCK", name.c_str(), 0)) {
        defined = true;
        sds_relrb(record);
    }

    // Only an entity that the insertion made may be dragged or deleted.
    sds_name before = {0, 0};
    const bool had_entity = sds_entlast(before) == RTNORM;
    const std::string& source = defined ? name : path;
    double at[3] = {g_drag.base[0], g_drag.base[1], g_drag.base[2]};
    const int inserted = sds_command(RTSTR, "insert", RTSTR, source.c_str(), RT3DPOINT, at, RTREAL, settings.x_scale,
                                     RTREAL, settings.y_scale, RTREAL, settings.angle, RTNONE);
    sds_name reference = {0, 0};
    if (inserted != RTNORM || sds_entlast(reference) != RTNORM || (had_entity && same_entity(reference, before)))
        return RTNORM;
    // Made before the selection, so that the selection is freed before the reference goes.
    PendingReference pending(reference);
    Selection selection;
    if (!selection.Add(reference)) {
        pending.Keep();
        return RTNORM;
    }
    const int result = place_scale_and_turn(reference, selection.name(), settings);
    if (result == RTNORM) pending.Keep();
    return result;
}

}  // namespace

int run_insert_block(HWND__* owner) {
    // Reported on every way out, a failure included.
    ReportVoid report;
    std::string path;
    const BrowserOutcome outcome = run_block_browser(owner, path);
    if (outcome == BrowserOutcome::failed) return RTERROR;
    if (outcome == BrowserOutcome::cancelled) return RTNORM;
    // Closed after everything else is put back; opened only once a drawing was chosen, so that a cancelled
    // browser closes no group of somebody else's.
    UndoGroup undo;
    return insert_chosen_drawing(path);
}

}  // namespace grimbal
