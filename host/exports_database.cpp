// Entity access, dictionaries, the BLOCK table and system variables.
#include <cstring>

#include "host/group_list.h"
#include "host/host_memory.h"
#include "host/host_state.h"

using namespace host;

namespace {

// Stored groups carry no -1 group, so the name is put first as in a DXF-style list. Unknown or
// deleted entities give null.
sds_resbuf* entity_list(EntityName name) {
    const DrawingObject* object = state().drawing.find(name);
    if (!object) return nullptr;
    GroupList groups;
    groups.push_back({-1, object->name});
    groups.insert(groups.end(), object->groups.begin(), object->groups.end());
    return make_list(groups);
}

// Both a list that read_list cannot convert and a list that make rejects give RTERROR.
int make_entity(const sds_resbuf* list, long* result) {
    GroupList groups;
    if (!list || !read_list(list, groups)) return RTERROR;
    auto name = state().drawing.make(groups);
    if (!name) return RTERROR;
    store_name(*name, result);
    return RTNORM;
}

// The list must name its entity in a -1 group. modify refuses it when that group is missing or the
// type would change.
int modify_entity(const sds_resbuf* list) {
    GroupList groups;
    if (!list || !read_list(list, groups)) return RTERROR;
    return state().drawing.modify(groups) ? RTNORM : RTERROR;
}

}  // namespace

extern "C" {

sds_resbuf* __cdecl sds_entget(const long* entity) { return entity ? entity_list(to_entity_name(entity)) : nullptr; }

int __cdecl sds_entmake(const sds_resbuf* list) { return make_entity(list, nullptr); }

int __cdecl sds_entmakex(const sds_resbuf* list, long* result) { return make_entity(list, result); }

int __cdecl sds_entmod(const sds_resbuf* list) { return modify_entity(list); }

// The extra argument is ignored, so this behaves exactly as sds_entmod.
int __cdecl sds_entmod_ex(const sds_resbuf* list, int) { return modify_entity(list); }

int __cdecl sds_entdel(const long* entity) {
    if (!entity) return RTERROR;
    return state().drawing.erase(to_entity_name(entity)) ? RTNORM : RTERROR;
}

int __cdecl sds_entlast(long* result) {
    auto name = state().drawing.last_entity();
    // The entity is looked up before the result pointer is checked, but a null result still fails.
    if (!name || !result) return RTERROR;
    store_name(*name, result);
    return RTNORM;
}

// A null start means the first entity. A deleted or unknown start fails instead of continuing from
// where it was.
int __cdecl sds_entnext(const long* after, long* result) {
    std::optional<EntityName> start;
    if (after) {
        if (!state().drawing.find(to_entity_name(after))) return RTERROR;
        start = to_entity_name(after);
    }
    auto name = state().drawing.next_entity(start);
    if (!name || !result) return RTERROR;
    store_name(*name, result);
    return RTNORM;
}

int __cdecl sds_namedobjdict(long* result) {
    if (!result) return RTERROR;
    store_name(state().drawing.named_object_dictionary(), result);
    return RTNORM;
}

// The third argument is ignored. The answer is the found object's full list with its -1 name.
sds_resbuf* __cdecl sds_dictsearch(const long* dictionary, const char* key, int) {
    if (!dictionary || !key) return nullptr;
    auto object = state().drawing.dictionary_lookup(to_entity_name(dictionary), key);
    return object ? entity_list(*object) : nullptr;
}

int __cdecl sds_dictadd(const long* dictionary, const char* key, const long* object) {
    if (!dictionary || !key || !object) return RTERROR;
    return state().drawing.dictionary_add(to_entity_name(dictionary), key, to_entity_name(object)) ? RTNORM : RTERROR;
}

int __cdecl sds_dictdel(const long* dictionary, const char* key) {
    if (!dictionary || !key) return RTERROR;
    return state().drawing.dictionary_remove(to_entity_name(dictionary), key) ? RTNORM : RTERROR;
}

sds_resbuf* __cdecl sds_tblsearch(const char* table, const char* name, int) {
    // Only the BLOCK table is searched, and the table name is compared in upper case.
    if (!table || !name || upper_case(table) != "BLOCK") return nullptr;
    const BlockDefinition* block = state().drawing.block(name);
    if (!block) return nullptr;
    // A block whose record object has been erased is reported as not found.
    const DrawingObject* record = state().drawing.find(block->record);
    if (!record) return nullptr;
    GroupList groups = {{0, std::string("BLOCK")}, {2, block->name}, {70, short{0}}, {10, block->base}};
    // Group 1 appears only for blocks defined from a file, and the -1 record name is then put at
    // the head.
    if (!block->source_path.empty()) groups.push_back({1, block->source_path});
    groups.insert(groups.begin(), Group{-1, block->record});
    return make_list(groups);
}

int __cdecl sds_getvar(const char* name, sds_resbuf* result) {
    if (!name || !result) return RTERROR;
    auto value = state().variables.get(name);
    if (!value) return RTERROR;
    // Each case index must match the alternative that std::get reads. Reordering that variant's
    // alternatives would make std::get throw. Index 0 and any other index fail.
    switch (value->index()) {
    case 1: result->restype = RTREAL; result->resval.rreal = std::get<double>(*value); break;
    case 2: result->restype = RT3DPOINT; store_point(std::get<Point>(*value), result->resval.rpoint); break;
    case 3: result->restype = RTSHORT; result->resval.rint = std::get<short>(*value); break;
    case 4: result->restype = RTLONG; result->resval.rlong = std::get<std::int32_t>(*value); break;
    case 5:
        result->restype = RTSTR;
        // The string is copied with tracked_copy. If the copy fails, the call returns RTERROR even
        // though restype has already been set to RTSTR.
        result->resval.rstring = tracked_copy(std::get<std::string>(*value).c_str());
        if (!result->resval.rstring) return RTERROR;
        break;
    default: return RTERROR;
    }
    return RTNORM;
}

int __cdecl sds_setvar(const char* name, const sds_resbuf* value) {
    if (!name || !value) return RTERROR;
    // Only the first resbuf is copied, with its link cleared, so a chain passed by the caller
    // cannot add values. Exactly one group must result.
    sds_resbuf single = *value;
    single.rbnext = nullptr;
    GroupList groups;
    if (!read_list(&single, groups) || groups.size() != 1) return RTERROR;
    return state().variables.set(name, groups[0].value) ? RTNORM : RTERROR;
}

}  // extern "C"
