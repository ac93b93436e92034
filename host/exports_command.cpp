// Host commands (sds_command), selection sets, their transformation, and
// undo groups.
#include <windows.h>

#include <cmath>
#include <cstdarg>

#include "host/host_state.h"

using namespace host;

namespace {

// Used to turn degrees into radians for an INSERT's rotation and to bring a negative rotation
// angle from atan2 into the range 0 to 2 pi.
constexpr double kPi = 3.14159265358979323846;

// The block name a drawing file defines: its name without folder and extension.
std::string block_name_of(const std::string& path) {
    // Either separator counts. For "C:\dwg\part.dwg" the last one is the backslash before
    // "part.dwg", and the last dot then leaves "part". Folders are cut off first, so a dot in a
    // folder name never shortens the result, and a name without a dot is kept whole.
    std::size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Any backslash, slash or colon makes the text a file path rather than a block name.
bool looks_like_path(const std::string& text) { return text.find_first_of("\\/:") != std::string::npos; }

// A short or long value works wherever a real is expected, such as a scale given as RTSHORT.
// Strings, points and other values give nothing, and callers then use their defaults.
std::optional<double> number_of(const Group& group) {
    if (auto* real = std::get_if<double>(&group.value)) return *real;
    if (auto* number = std::get_if<short>(&group.value)) return *number;
    if (auto* wide = std::get_if<std::int32_t>(&group.value)) return *wide;
    return std::nullopt;
}

// insert <block or file> <point> <x scale> <y scale> <rotation in degrees>;
// values left out take 1, the X scale, and 0.
int run_insert(const GroupList& values) {
    // values[0] is the command name itself, so the block or file is at index 1 and the insertion
    // point at index 2.
    if (values.size() < 3) {
        record_message("\nInsert: block name and insertion point required.");
        return RTERROR;
    }
    const auto* source = std::get_if<std::string>(&values[1].value);
    const auto* point = std::get_if<Point>(&values[2].value);
    // A missing or empty source, or a non-point in the point slot, fails without a message, unlike
    // a list that is too short.
    if (!source || source->empty() || !point) return RTERROR;
    // A value that is present but not numeric falls back just like an omitted one. For example
    // ("INSERT", "B", pt, 2) gives X scale 2, Y scale 2 and rotation 0.
    double x_scale = values.size() > 3 ? number_of(values[3]).value_or(1.0) : 1.0;
    double y_scale = values.size() > 4 ? number_of(values[4]).value_or(x_scale) : x_scale;
    double degrees = values.size() > 5 ? number_of(values[5]).value_or(0.0) : 0.0;

    DrawingDatabase& drawing = state().drawing;
    // A path inserts under its bare file name, so "C:\d\door.dwg" looks up and defines the block
    // "door".
    std::string name = looks_like_path(*source) ? block_name_of(*source) : *source;
    // A block already defined under that name is reused even when a path is given. The file is
    // checked only when no such block exists yet.
    if (!drawing.block(name)) {
        if (!looks_like_path(*source)) {
            record_message(("\nBlock \"" + name + "\" not found.").c_str());
            return RTERROR;
        }
        // Only the file's existence is checked. A path to a folder fails like a missing file, and
        // define_block records the path with the new block.
        DWORD attributes = GetFileAttributesA(source->c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            record_message(("\nCan't find file \"" + *source + "\".").c_str());
            return RTERROR;
        }
        drawing.define_block(name, *source);
    }
    // This dereference is valid because either the block existed or define_block has just made it.
    const BlockDefinition& block = *drawing.block(name);
    // The point comes in UCS coordinates and is stored in world coordinates. Likewise the UCS
    // angle is added to the rotation: 90 degrees typed in a UCS turned by pi/6 stores pi/2 + pi/6.
    Point world = state().view.ucs_to_world(*point);
    // The layer is always "0", the Z scale 1 and the extrusion +Z. Only the X and Y scales and the
    // rotation come from the caller.
    GroupList insert = {{0, std::string("INSERT")},
                        {100, std::string("AcDbEntity")},
                        {8, std::string("0")},
                        {100, std::string("AcDbBlockReference")},
                        {2, block.name},
                        {10, world},
                        {41, x_scale},
                        {42, y_scale},
                        {43, 1.0},
                        {50, degrees * kPi / 180.0 + state().view.ucs().angle},
                        {210, Point{0, 0, 1}}};
    // The new entity's name is not returned to the caller, only whether make succeeded.
    return drawing.make(insert) ? RTNORM : RTERROR;
}

}  // namespace

int host::run_host_command(const GroupList& values) {
    // The first value must be a string. Otherwise the call fails before anything is recorded.
    const auto* command = values.empty() ? nullptr : std::get_if<std::string>(&values[0].value);
    if (!command) return RTERROR;
    std::string name = upper_case(*command);
    // Leading "_", "." and "-" are stripped in any order, so "_.-insert" becomes "INSERT". A name
    // made only of these characters becomes empty, because erasing from 0 to npos clears the whole
    // string.
    name.erase(0, name.find_first_not_of("_.-"));
    // The original spelling is recorded before dispatch, so unknown commands are recorded as well.
    state().commands.push_back(*command);
    if (name == "INSERT") return run_insert(values);
    record_message(("\nUnknown command \"" + *command + "\".").c_str());
    return RTERROR;
}

namespace {

// A matrix in the current UCS (where sds_draggen's points are) as one in
// world coordinates: U . M . U^-1, U taking UCS points to world points.
void ucs_matrix_to_world(const sds_matrix ucs, sds_matrix world) {
    // The UCS here is only a rotation about Z plus an origin, so Z directions are the same in both
    // frames.
    const UcsSetup& frame = state().view.ucs();
    const double c = std::cos(frame.angle), s = std::sin(frame.angle);
    const Point& o = frame.origin;
    // to_world turns a point by the UCS angle and then adds the origin. to_ucs is its exact
    // inverse: the transposed rotation followed by minus the transposed rotation times the origin.
    const double to_world[4][4] = {{c, -s, 0, o[0]}, {s, c, 0, o[1]}, {0, 0, 1, o[2]}, {0, 0, 0, 1}};
    const double to_ucs[4][4] = {
        {c, s, 0, -(c * o[0] + s * o[1])}, {-s, c, 0, -(-s * o[0] + c * o[1])}, {0, 0, 1, -o[2]}, {0, 0, 0, 1}};
    // half must start at zero because the loop below adds into it.
    double half[4][4] = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            for (int col = 0; col < 4; ++col) half[r][col] += to_world[r][k] * ucs[k][col];
    // Example: with a UCS origin of (10,0,0) and angle 0, a UCS rotation about the UCS origin
    // becomes a world rotation about (10,0,0).
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) {
            // world is written while ucs is still being read only through half, yet the caller
            // must pass two separate arrays.
            world[r][col] = 0;
            for (int k = 0; k < 4; ++k) world[r][col] += half[r][k] * to_ucs[k][col];
        }
}

// Moves, scales and turns an INSERT; other entities have their points and
// direction vectors transformed.
void transform_entity(GroupList& groups, const sds_matrix matrix) {
    const Group* type = find_group(groups, 0);
    // The type is compared in upper case, so "insert" is also treated as a block reference.
    bool insert = type && std::get_if<std::string>(&type->value) &&
                  upper_case(std::get<std::string>(type->value)) == "INSERT";
    if (insert) {
        // When the rotation or scale groups are missing, rotation 0 and scales 1 are assumed.
        double rotation = 0, x_scale = 1, y_scale = 1;
        if (Group* g = find_group(groups, 50)) rotation = number_of(*g).value_or(0);
        if (Group* g = find_group(groups, 41)) x_scale = number_of(*g).value_or(1);
        if (Group* g = find_group(groups, 42)) y_scale = number_of(*g).value_or(1);
        // The insert's local X and Y axes, already scaled and turned, go through the matrix with
        // the same flag the IMAGE branch uses for its direction vectors.
        Point x_axis = transform_point(matrix, {std::cos(rotation) * x_scale, std::sin(rotation) * x_scale, 0}, true);
        Point y_axis = transform_point(matrix, {-std::sin(rotation) * y_scale, std::cos(rotation) * y_scale, 0}, true);
        // The new scales are the XY lengths of the transformed axes, and their Z parts are
        // ignored. A uniform scale by 2 turns axis (1,0) into (2,0), so the new X scale is 2.
        double new_x = std::hypot(x_axis[0], x_axis[1]);
        double new_y = std::hypot(y_axis[0], y_axis[1]);
        // A mirroring matrix turns the block over: its Y scale changes sign.
        if (x_axis[0] * y_axis[1] - x_axis[1] * y_axis[0] < 0) new_y = -new_y;
        // Example of a mirror about the Y axis: x_axis becomes (-1,0) and y_axis stays (0,1), so
        // the cross product is -1, the Y scale becomes -1 and the rotation is pi. atan2 of (0,-1)
        // gives -pi/2, which is wrapped to 3 pi/2.
        double new_rotation = std::atan2(x_axis[1], x_axis[0]);
        if (new_rotation < 0) new_rotation += 2 * kPi;
        // Only groups that already exist are rewritten. An INSERT without 41, 42 or 50 gains none
        // of them, and the values computed for them are dropped.
        for (Group& group : groups) {
            if (group.code == 10 && std::holds_alternative<Point>(group.value))
                group.value = transform_point(matrix, std::get<Point>(group.value));
            else if (group.code == 41) group.value = new_x;
            else if (group.code == 42) group.value = new_y;
            else if (group.code == 50) group.value = new_rotation;
        }
        return;
    }
    // For an IMAGE, groups 11 and 12 are vectors, so they are turned and scaled but not moved.
    bool image = type && std::get_if<std::string>(&type->value) &&
                 upper_case(std::get<std::string>(type->value)) == "IMAGE";
    for (Group& group : groups) {
        auto* p = std::get_if<Point>(&group.value);
        // Only point groups 10 to 18 change. Others, such as the 210 extrusion, keep their values.
        if (!p || group.code < 10 || group.code > 18) continue;
        bool direction = image && (group.code == 11 || group.code == 12);
        *p = transform_point(matrix, *p, direction);
    }
}

}  // namespace

extern "C" {

int __cdecl sds_command(int type, ...) {
    va_list args;
    va_start(args, type);
    GroupList values;
    bool usable = true;
    // The list ends at RTNONE or 0. Reading stops after at most 1000 values even if neither marker
    // appears.
    for (int count = 0; type != RTNONE && type != 0 && count < 1000; ++count) {
        // Each group's code is the RT type code of its value, so run_insert reads values by
        // position, not by code.
        Group group{static_cast<short>(type), NoValue{}};
        switch (type) {
        case RTSTR: {
            const char* text = va_arg(args, const char*);
            // A null string makes the whole command fail, and later arguments are not read.
            if (!text) usable = false;
            else group.value = std::string(text);
            break;
        }
        case RTREAL: case RTANG: group.value = va_arg(args, double); break;
        // A short is promoted to int when passed through "...", so it must be read as int and then
        // narrowed.
        case RTSHORT: group.value = static_cast<short>(va_arg(args, int)); break;
        case RTLONG: group.value = static_cast<std::int32_t>(va_arg(args, long)); break;
        case RTPOINT: case RT3DPOINT: {
            Point p = to_point(va_arg(args, const double*));
            // An RTPOINT is two-dimensional, so its Z is set to 0 whatever the third value holds.
            if (type == RTPOINT) p[2] = 0;
            group.value = p;
            break;
        }
        case RTENAME: case RTPICKS: group.value = to_entity_name(va_arg(args, const long*)); break;
        default: usable = false; break;  // its value's size is unknown: stop reading
        }
        if (!usable) break;
        values.push_back(std::move(group));
        // The next type code is read only after a usable value, keeping the type codes and values
        // in step.
        type = va_arg(args, int);
    }
    va_end(args);
    // Malformed arguments fail even when commands are disabled, because they are parsed first.
    if (!usable) return RTERROR;
    // With commands disabled, the call succeeds without recording or running the command.
    if (state().commands_do_nothing) return RTNORM;
    return run_host_command(values);
}

int __cdecl sds_ssadd(const long* entity, const long* set, long* result) {
    if (!result) return RTERROR;
    HostState& host = state();
    // The entity must be live. This is checked before the set is looked at, so a deleted entity
    // fails even when a new set would be made.
    if (entity && !host.drawing.find(to_entity_name(entity))) return RTERROR;
    if (!set) {
        // A null set makes a new set with the next selection id. Without an entity the new set is
        // empty.
        EntityName name{host.next_selection++, kSelectionNameKind};
        // operator[] creates the new, empty member list.
        auto& members = host.selections[name.id];
        if (entity) members.push_back(to_entity_name(entity));
        store_name(name, result);
        return RTNORM;
    }
    EntityName name = to_entity_name(set);
    auto it = host.selections.find(name.id);
    // The name must have the selection kind and an existing id. Entity names share the id space,
    // so the id alone is not enough.
    if (name.kind != kSelectionNameKind || it == host.selections.end()) return RTERROR;
    if (entity) {
        EntityName member = to_entity_name(entity);
        bool present = false;
        // A member that is already present is not added again, and members keep the order they
        // were added in, which sds_ssname indexes.
        for (const EntityName& existing : it->second) present = present || existing == member;
        if (!present) it->second.push_back(member);
    }
    store_name(name, result);
    return RTNORM;
}

int __cdecl sds_sslength(const long* set, long* length) {
    if (!set || !length) return RTERROR;
    auto it = state().selections.find(to_entity_name(set).id);
    // The id is looked up before the kind is checked, but both must pass before the length is
    // written.
    if (to_entity_name(set).kind != kSelectionNameKind || it == state().selections.end()) return RTERROR;
    *length = static_cast<long>(it->second.size());
    return RTNORM;
}

int __cdecl sds_ssname(const long* set, long index, long* entity) {
    if (!set || !entity) return RTERROR;
    auto it = state().selections.find(to_entity_name(set).id);
    if (to_entity_name(set).kind != kSelectionNameKind || it == state().selections.end()) return RTERROR;
    // The index counts from 0, so a set of 3 accepts indexes 0 to 2.
    if (index < 0 || static_cast<std::size_t>(index) >= it->second.size()) return RTERROR;
    store_name(it->second[static_cast<std::size_t>(index)], entity);
    return RTNORM;
}

int __cdecl sds_ssfree(long* set) {
    if (!set || to_entity_name(set).kind != kSelectionNameKind) return RTERROR;
    // erase returns how many entries were removed. Freeing the same set twice therefore fails the
    // second time.
    return state().selections.erase(to_entity_name(set).id) ? RTNORM : RTERROR;
}

int __cdecl sds_xformss(const long* set, sds_matrix matrix) {
    if (!set || !matrix || to_entity_name(set).kind != kSelectionNameKind) return RTERROR;
    auto it = state().selections.find(to_entity_name(set).id);
    if (it == state().selections.end()) return RTERROR;
    sds_matrix world;
    // The caller's matrix is taken as acting in the current UCS and is converted once for all
    // members.
    ucs_matrix_to_world(matrix, world);
    for (const EntityName& member : it->second) {
        const DrawingObject* object = state().drawing.find(member);
        if (!object) continue;  // erased since it was selected
        // The groups are copied because find gives read-only access. modify needs the -1 group to
        // name the entity, so it is put in front.
        GroupList groups = object->groups;
        transform_entity(groups, world);
        groups.insert(groups.begin(), Group{-1, member});
        // A failing modify leaves that entity as it was, and the call still returns RTNORM.
        state().drawing.modify(groups);
    }
    return RTNORM;
}

int __cdecl sds_undogroup(int begin) {
    HostState& host = state();
    if (begin) {
        // Any nonzero argument opens a group, and groups may nest to any depth.
        ++host.undo_depth;
    } else {
        if (host.undo_depth == 0) {
            // An unbalanced close is kept as a fault and is not written to the undo log.
            host.undo_faults.push_back("undo group closed without an open group");
            return RTERROR;
        }
        --host.undo_depth;
    }
    // Each accepted open and close is logged as 1 or 0 in call order.
    host.undo_log.push_back(begin ? 1 : 0);
    return RTNORM;
}

}  // extern "C"
