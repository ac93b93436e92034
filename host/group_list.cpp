/*
 * Converts between result-buffer lists and GroupLists, and renders group values as text.
 * value_kind maps each code to the union member it uses. read_list reads nodes by that mapping and
 * release_list frees texts by it, so changing it changes how nodes are read and freed. Lists built
 * here live in tracked host memory, which lets release_list stop at nodes that are not live.
 */
#include "host/group_list.h"

#include <cstdio>

#include "host/host_memory.h"

namespace host {

ValueKind value_kind(int code) {
    switch (code) {
    // Result type codes are matched first, so they never reach the group-code ranges below.
    case RTNONE: case RTVOID: case RTLB: case RTLE: return ValueKind::none;
    case RTREAL: case RTANG: return ValueKind::real;
    case RTPOINT: case RT3DPOINT: return ValueKind::point;
    case RTSHORT: case RTORINT: return ValueKind::short_int;
    case RTLONG: return ValueKind::long_int;
    case RTSTR: return ValueKind::text;
    case RTENAME: case RTPICKS: return ValueKind::name;
    default: break;
    }
    // Codes -1 and -2 carry names, and -3 carries no value.
    if (code == -1 || code == -2) return ValueKind::name;
    if (code == -3) return ValueKind::none;
    // The remaining tests go by DXF group-code ranges: 10 is a point, 40 a real, 62 a short, 90 a
    // 32-bit long and 1000 a text.
    if ((code >= 0 && code <= 9) || (code >= 100 && code <= 105) || (code >= 300 && code <= 309) ||
        (code >= 410 && code <= 419) || (code >= 430 && code <= 439) || (code >= 470 && code <= 479) ||
        code == 999 || (code >= 1000 && code <= 1009))
        return ValueKind::text;
    if ((code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 ||
        (code >= 1010 && code <= 1013))
        return ValueKind::point;
    if ((code >= 38 && code <= 59) || (code >= 140 && code <= 149) || (code >= 211 && code <= 239) ||
        (code >= 460 && code <= 469) || (code >= 1014 && code <= 1059))
        return ValueKind::real;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 299) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
        return ValueKind::short_int;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) ||
        code == 1071)
        return ValueKind::long_int;
    // In these ranges, 310 to 319 hold text and the rest hold names: 315 is text and 330 is a
    // name.
    if ((code >= 310 && code <= 369) || (code >= 390 && code <= 399) || (code >= 480 && code <= 481))
        return code >= 310 && code <= 319 ? ValueKind::text : ValueKind::name;
    // Any code in no range is read as text, so a code such as 2000 needs a valid string pointer.
    return ValueKind::text;
}

bool read_list(const sds_resbuf* list, GroupList& out) {
    // out is cleared first, and on a false return it keeps the groups read before the failing
    // node.
    out.clear();
    // A cycle in a plug-in's list must not hang the host.
    constexpr std::size_t kLongestList = 1000000;
    for (const sds_resbuf* node = list; node; node = node->rbnext) {
        // The limit is checked before each node, so a list of exactly one million nodes is
        // accepted, while a longer or cyclic list returns false.
        if (out.size() >= kLongestList) return false;
        Group group{node->restype, NoValue{}};
        const sds_resval& v = node->resval;
        switch (value_kind(node->restype)) {
        case ValueKind::none: break;
        case ValueKind::real: group.value = v.rreal; break;
        case ValueKind::point: group.value = Point{v.rpoint[0], v.rpoint[1], v.rpoint[2]}; break;
        case ValueKind::short_int: group.value = v.rint; break;
        case ValueKind::long_int: group.value = static_cast<std::int32_t>(v.rlong); break;
        case ValueKind::text:
            // One text node with a null string fails the whole read.
            if (!v.rstring) return false;
            group.value = std::string(v.rstring);
            break;
        case ValueKind::name:
            group.value = EntityName{static_cast<std::int32_t>(v.rlname[0]), static_cast<std::int32_t>(v.rlname[1])};
            break;
        }
        out.push_back(std::move(group));
    }
    return true;
}

sds_resbuf* make_node(const Group& group) {
    auto* node = static_cast<sds_resbuf*>(tracked_allocate(sizeof(sds_resbuf)));
    if (!node) return nullptr;
    node->restype = group.code;
    sds_resval& v = node->resval;
    // The variant alternative, not the group code, decides which union member is written; NoValue
    // leaves the value untouched.
    if (auto* real = std::get_if<double>(&group.value)) v.rreal = *real;
    else if (auto* point = std::get_if<Point>(&group.value)) {
        for (int i = 0; i < 3; ++i) v.rpoint[i] = (*point)[i];
    } else if (auto* number = std::get_if<short>(&group.value)) v.rint = *number;
    else if (auto* wide = std::get_if<std::int32_t>(&group.value)) v.rlong = *wide;
    else if (auto* text = std::get_if<std::string>(&group.value)) {
        // The text is copied into tracked memory. If that copy fails, the node itself is freed and
        // null is returned, so nothing is left allocated.
        v.rstring = tracked_copy(text->c_str());
        if (!v.rstring) {
            tracked_free(node);
            return nullptr;
        }
    } else if (auto* name = std::get_if<EntityName>(&group.value)) {
        v.rlname[0] = name->id;
        v.rlname[1] = name->kind;
    }
    return node;
}

sds_resbuf* make_list(const GroupList& groups) {
    sds_resbuf* head = nullptr;
    // tail points at the slot that takes the next node: first head, then each node's rbnext. Nodes
    // therefore keep the groups' order, and an empty GroupList gives null.
    sds_resbuf** tail = &head;
    for (const Group& group : groups) {
        sds_resbuf* node = make_node(group);
        if (!node) {
            // When any node fails, every node made so far is released and null is returned, so the
            // caller never gets a partial list.
            release_list(head);
            return nullptr;
        }
        *tail = node;
        tail = &node->rbnext;
    }
    return head;
}

void release_list(sds_resbuf* list) {
    while (list) {
        // A node already released (a list freed twice, or one not the
        // host's) is not read: its next pointer may be anything by now.
        if (!is_live(list)) {
            char text[96];
            std::snprintf(text, sizeof text, "release of a list node that is not live: %p", static_cast<void*>(list));
            note_fault(text);
            return;
        }
        sds_resbuf* next = list->rbnext;
        // The string is freed only for codes whose kind is text, so a node's code must match the
        // value it was built with.
        if (value_kind(list->restype) == ValueKind::text) tracked_free(list->resval.rstring);
        tracked_free(list);
        list = next;
    }
}

const Group* find_group(const GroupList& groups, short code) {
    // Only the first group with the code is returned, and null when none matches.
    for (const Group& group : groups)
        if (group.code == code) return &group;
    return nullptr;
}

Group* find_group(GroupList& groups, short code) {
    for (Group& group : groups)
        if (group.code == code) return &group;
    return nullptr;
}

std::string describe_value(const GroupValue& value) {
    char text[160];
    if (auto* real = std::get_if<double>(&value)) {
        // Reals print with six decimals: 1.5 becomes 1.500000.
        std::snprintf(text, sizeof text, "%.6f", *real);
        return text;
    }
    if (auto* point = std::get_if<Point>(&value)) {
        std::snprintf(text, sizeof text, "%.6f,%.6f,%.6f", (*point)[0], (*point)[1], (*point)[2]);
        return text;
    }
    if (auto* number = std::get_if<short>(&value)) return std::to_string(*number);
    if (auto* wide = std::get_if<std::int32_t>(&value)) return std::to_string(*wide);
    if (auto* string = std::get_if<std::string>(&value)) return *string;
    if (auto* name = std::get_if<EntityName>(&value)) {
        // A name shows only its id, in hex: id 255 prints as <FF>.
        std::snprintf(text, sizeof text, "<%X>", static_cast<unsigned>(name->id));
        return text;
    }
    // NoValue gives an empty string.
    return "";
}

}  // namespace host
