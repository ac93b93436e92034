// The in-memory drawing: entities and objects as group lists under entity
// names, the named object dictionary, and the BLOCK table.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/group_list.h"

namespace host {

// The second word of a name tells what it names.
constexpr std::int32_t kEntityNameKind = 0x454E;  // entities, objects, block records
constexpr std::int32_t kSelectionNameKind = 0x5353;

struct DrawingObject {
    EntityName name;
    GroupList groups;  // without the -1 group
    bool deleted = false;
    bool graphical = false;  // an entity of model space, as opposed to an object
};

struct BlockDefinition {
    EntityName record;
    std::string name;
    std::string source_path;  // the drawing file it was defined from, if any
    Point base{0, 0, 0};
};

class DrawingDatabase {
public:
    DrawingDatabase() { clear(); }
    void clear();

    // Makes an entity or object from a list (group 0 first or anywhere);
    // nothing when the list has no type or an unusable group.
    std::optional<EntityName> make(const GroupList& groups);
    const DrawingObject* find(EntityName name) const;  // null when unknown or deleted
    // Replaces the groups of the entity the -1 group names; false when that
    // group is missing, the entity unknown or its type would change.
    bool modify(const GroupList& groups);
    bool erase(EntityName name);
    std::optional<EntityName> last_entity() const;
    std::optional<EntityName> next_entity(std::optional<EntityName> after) const;

    EntityName named_object_dictionary() const { return named_objects_; }
    // Entries of a dictionary: key and object; nothing when not a dictionary.
    std::optional<std::vector<std::pair<std::string, EntityName>>> dictionary_entries(EntityName dictionary) const;
    std::optional<EntityName> dictionary_lookup(EntityName dictionary, const std::string& key) const;
    bool dictionary_add(EntityName dictionary, const std::string& key, EntityName object);
    bool dictionary_remove(EntityName dictionary, const std::string& key);

    const BlockDefinition* block(const std::string& name) const;  // case-insensitive
    const BlockDefinition& define_block(const std::string& name, const std::string& source_path);
    const std::map<std::string, BlockDefinition>& blocks() const { return blocks_; }

    // Every live object in the order made.
    std::vector<const DrawingObject*> objects() const;
    // The DXF-style listing: for each object, its -1 name and its groups.
    std::string dump() const;

private:
    EntityName allocate_name();
    std::map<std::int32_t, DrawingObject> objects_;
    std::map<std::string, BlockDefinition> blocks_;  // keyed by upper-case name
    std::int32_t next_id_ = 0;
    EntityName named_objects_;
};

bool is_graphical_type(const std::string& type);
std::string upper_case(std::string text);

}  // namespace host
