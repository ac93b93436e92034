/*
 * Keeps a drawing in memory: objects as group-code lists keyed by increasing numeric ids, block
 * definitions keyed by upper-cased name, and the named-objects dictionary that clear makes first.
 * make gives each new object the next id, and modify replaces an object's groups by the name in
 * its -1 group. erase only marks an object deleted, so ids are never reused, and find, the entity
 * walks and objects() skip marked objects. A dictionary's entries are its 3 key groups, each
 * followed by a 350 or 360 name, matched without regard to case.
 */
#include "host/drawing_database.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace host {

std::string upper_case(std::string text) {
    // The cast keeps bytes above 127 from reaching toupper as negative values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool is_graphical_type(const std::string& type) {
    // Non-graphical objects live in dictionaries; everything else is drawn.
    static const std::set<std::string> objects = {
        "DICTIONARY", "DICTIONARYVAR", "XRECORD", "IMAGEDEF", "IMAGEDEF_REACTOR", "RASTERVARIABLES",
        "LAYOUT", "GROUP", "MLINESTYLE", "PLOTSETTINGS", "SPATIAL_FILTER", "SPATIAL_INDEX",
        "LAYER_INDEX", "WIPEOUTVARIABLES", "DICTIONARYWDFLT", "ACDBPLACEHOLDER", "BLOCK", "ENDBLK"};
    // Types are compared upper-cased, so "xrecord" is non-graphical too.
    return objects.count(upper_case(type)) == 0;
}

void DrawingDatabase::clear() {
    objects_.clear();
    blocks_.clear();
    // Ids start well above zero so that a zeroed name never names anything.
    next_id_ = 0x100;
    // The named-objects dictionary is always the first object made after clear, and its string
    // type means make cannot fail here.
    GroupList dictionary = {{0, std::string("DICTIONARY")}, {281, short{1}}};
    named_objects_ = *make(dictionary);
}

// Ids rise by one per object and go back to 0x100 only in clear.
EntityName DrawingDatabase::allocate_name() { return EntityName{next_id_++, kEntityNameKind}; }

std::optional<EntityName> DrawingDatabase::make(const GroupList& groups) {
    const Group* type = find_group(groups, 0);
    // A missing, non-string or empty type makes nothing and uses no id.
    if (!type || !std::holds_alternative<std::string>(type->value)) return std::nullopt;
    const std::string& type_name = std::get<std::string>(type->value);
    if (type_name.empty()) return std::nullopt;
    DrawingObject object;
    object.name = allocate_name();
    object.graphical = is_graphical_type(type_name);
    // The type leads; -1 of a copied list is not kept (the new name is).
    object.groups.push_back(*type);
    // Only the type group that find_group returned is moved to the front; any other 0 groups stay
    // in their places.
    for (const Group& group : groups)
        if (&group != type && group.code != -1) object.groups.push_back(group);
    // Objects are stored by id, so the map's order is creation order.
    objects_[object.name.id] = object;
    return object.name;
}

const DrawingObject* DrawingDatabase::find(EntityName name) const {
    // A name of another kind never matches, whatever its id.
    if (name.kind != kEntityNameKind) return nullptr;
    auto it = objects_.find(name.id);
    if (it == objects_.end() || it->second.deleted) return nullptr;
    return &it->second;
}

bool DrawingDatabase::modify(const GroupList& groups) {
    // The object is named by its -1 group, and every -1 group is dropped from the stored list.
    const Group* head = find_group(groups, -1);
    if (!head || !std::holds_alternative<EntityName>(head->value)) return false;
    EntityName name = std::get<EntityName>(head->value);
    if (!find(name)) return false;
    DrawingObject& object = objects_[name.id];
    GroupList replaced;
    for (const Group& group : groups)
        if (group.code != -1) replaced.push_back(group);
    const Group* new_type = find_group(replaced, 0);
    const Group* old_type = find_group(object.groups, 0);
    // The type may not change: a differing 0 group fails with the object untouched, and a list
    // without a type keeps the old one at its front.
    if (new_type && old_type && !(new_type->value == old_type->value)) return false;
    if (!new_type && old_type) replaced.insert(replaced.begin(), *old_type);
    object.groups = std::move(replaced);
    return true;
}

bool DrawingDatabase::erase(EntityName name) {
    // The named-objects dictionary cannot be erased. An erased id stays taken, and a second erase
    // fails because find no longer sees the object.
    if (!find(name) || name == named_objects_) return false;
    objects_[name.id].deleted = true;
    return true;
}

std::optional<EntityName> DrawingDatabase::last_entity() const {
    // The walk runs from the highest id down, so the latest graphical object not deleted is
    // returned.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if (!it->second.deleted && it->second.graphical) return it->second.name;
    return std::nullopt;
}

std::optional<EntityName> DrawingDatabase::next_entity(std::optional<EntityName> after) const {
    // upper_bound starts strictly after the given id, which need not still exist; with no name
    // given, the walk starts at the first object.
    auto it = after ? objects_.upper_bound(after->id) : objects_.begin();
    for (; it != objects_.end(); ++it)
        if (!it->second.deleted && it->second.graphical) return it->second.name;
    return std::nullopt;
}

std::optional<std::vector<std::pair<std::string, EntityName>>> DrawingDatabase::dictionary_entries(
    EntityName dictionary) const {
    const DrawingObject* object = find(dictionary);
    if (!object) return std::nullopt;
    const Group* type = find_group(object->groups, 0);
    // Only objects of type DICTIONARY, in any case, have entries.
    if (!type || upper_case(std::get<std::string>(type->value)) != "DICTIONARY") return std::nullopt;
    std::vector<std::pair<std::string, EntityName>> entries;
    const std::string* key = nullptr;
    for (const Group& group : object->groups) {
        // A 3 group sets the pending key, and the next 350 or 360 name pairs with it and clears
        // it. So groups 3 "A", 3 "B", 350 x give the single entry ("B", x).
        if (group.code == 3 && std::holds_alternative<std::string>(group.value)) key = &std::get<std::string>(group.value);
        else if ((group.code == 350 || group.code == 360) && key && std::holds_alternative<EntityName>(group.value)) {
            entries.emplace_back(*key, std::get<EntityName>(group.value));
            key = nullptr;
        }
    }
    return entries;
}

std::optional<EntityName> DrawingDatabase::dictionary_lookup(EntityName dictionary, const std::string& key) const {
    auto entries = dictionary_entries(dictionary);
    if (!entries) return std::nullopt;
    for (const auto& [entry_key, object] : *entries)
        if (upper_case(entry_key) == upper_case(key) && find(object)) return object;
    return std::nullopt;
}

bool DrawingDatabase::dictionary_add(EntityName dictionary, const std::string& key, EntityName object) {
    // The key must be non-empty, the object must exist and the target must be a dictionary.
    if (key.empty() || !find(object) || !dictionary_entries(dictionary)) return false;
    if (dictionary_lookup(dictionary, key)) return false;
    GroupList& groups = objects_[dictionary.id].groups;
    // The entry is appended as a 3 key and a 350 name, the pair dictionary_entries reads.
    groups.push_back({3, key});
    groups.push_back({350, object});
    return true;
}

bool DrawingDatabase::dictionary_remove(EntityName dictionary, const std::string& key) {
    if (!dictionary_lookup(dictionary, key)) return false;
    GroupList& groups = objects_[dictionary.id].groups;
    // The bound keeps both the key group and the group after it inside the list; the two are
    // erased together.
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        const auto* entry_key = std::get_if<std::string>(&groups[i].value);
        if (groups[i].code == 3 && entry_key && upper_case(*entry_key) == upper_case(key)) {
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i), groups.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return true;
        }
    }
    return false;
}

const BlockDefinition* DrawingDatabase::block(const std::string& name) const {
    auto it = blocks_.find(upper_case(name));
    return it == blocks_.end() ? nullptr : &it->second;
}

const BlockDefinition& DrawingDatabase::define_block(const std::string& name, const std::string& source_path) {
    // A block of that name, in any case, is returned unchanged, and its source_path is kept.
    if (const BlockDefinition* existing = block(name)) return *existing;
    BlockDefinition definition;
    // Each new block gets a BLOCK record object with flags 0 and its base point at the origin;
    // that type is non-graphical.
    definition.record = *make({{0, std::string("BLOCK")}, {2, name}, {70, short{0}}, {10, Point{0, 0, 0}}});
    definition.name = name;
    definition.source_path = source_path;
    // The reference points into the map and stays valid as other blocks are added.
    return blocks_[upper_case(name)] = definition;
}

std::vector<const DrawingObject*> DrawingDatabase::objects() const {
    std::vector<const DrawingObject*> list;
    // The pointers are in id order and point into the map; erase only marks objects, so it does
    // not move them.
    for (const auto& [id, object] : objects_)
        if (!object.deleted) list.push_back(&object);
    return list;
}

std::string DrawingDatabase::dump() const {
    std::string text;
    for (const DrawingObject* object : objects()) {
        // Each object is written as a -1 line and its name, then a code line and a value line for
        // each group.
        text += "-1\n" + describe_value(object->name) + "\n";
        for (const Group& group : object->groups)
            text += std::to_string(group.code) + "\n" + describe_value(group.value) + "\n";
    }
    return text;
}

}  // namespace host
