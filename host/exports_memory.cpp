// Host memory and result-buffer lists.
#include <cstdarg>
#include <cstring>

#include "host/group_list.h"
#include "host/host_memory.h"
#include "host/host_state.h"

using namespace host;

extern "C" {

void* __cdecl sds_malloc(size_t size) { return tracked_allocate(size); }

void* __cdecl sds_calloc(size_t count, size_t size) {
    // The product count * size must not wrap past the largest size_t, so a count above that
    // maximum divided by size gets null. A zero size skips the check, since the division would
    // then be by zero.
    if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
    return tracked_allocate(count * size);
}

void __cdecl sds_free(void* memory) { tracked_free(memory); }

sds_resbuf* __cdecl sds_newrb(int type) {
    // Only restype is set here; the value and the next pointer are left as tracked_allocate
    // returns them.
    auto* node = static_cast<sds_resbuf*>(tracked_allocate(sizeof(sds_resbuf)));
    if (node) node->restype = static_cast<short>(type);
    return node;
}

int __cdecl sds_relrb(sds_resbuf* list) {
    release_list(list);
    return RTNORM;
}

sds_resbuf* __cdecl sds_buildlist(int type, ...) {
    va_list args;
    va_start(args, type);
    GroupList groups;
    bool usable = true;
    // A runaway argument list (a missing 0) is cut off rather than walked
    // through the whole stack.
    for (int count = 0; type != 0 && count < 10000; ++count) {
        // RTDXF0 stands for group code 0 in the argument list, because a literal 0 ends the list.
        int code = type == RTDXF0 ? 0 : type;
        Group group{static_cast<short>(code), NoValue{}};
        // Each code's value kind decides which argument follows and how it is read. Shorts arrive
        // promoted to int, longs are narrowed to 32 bits, and points and names arrive as pointers
        // to arrays.
        switch (value_kind(code)) {
        case ValueKind::none: break;
        case ValueKind::real: group.value = va_arg(args, double); break;
        case ValueKind::point: group.value = to_point(va_arg(args, const double*)); break;
        case ValueKind::short_int: group.value = static_cast<short>(va_arg(args, int)); break;
        case ValueKind::long_int: group.value = static_cast<std::int32_t>(va_arg(args, long)); break;
        case ValueKind::text: {
            const char* text = va_arg(args, const char*);
            // A null text marks the whole list unusable, but the walk goes on so later codes are
            // still read in step with their values. Null is returned at the end.
            if (!text) usable = false;
            else group.value = std::string(text);
            break;
        }
        case ValueKind::name: group.value = to_entity_name(va_arg(args, const long*)); break;
        }
        groups.push_back(std::move(group));
        type = va_arg(args, int);
    }
    va_end(args);
    if (!usable) return nullptr;
    return make_list(groups);
}

}  // extern "C"
