// Entity data as the host keeps it: a list of groups, each a DXF group code
// (or a result type code) with one typed value. Result-buffer lists cross the
// interface; GroupList is what the host stores and compares.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host_interface/sds.h"

namespace host {

using Point = std::array<double, 3>;
// An entity, object or selection-set name: the two 32-bit words of sds_name.
struct EntityName {
    std::int32_t id = 0;
    std::int32_t kind = 0;
    bool operator==(const EntityName&) const = default;
};
struct NoValue {
    bool operator==(const NoValue&) const = default;
};

using GroupValue = std::variant<NoValue, double, Point, short, std::int32_t, std::string, EntityName>;

struct Group {
    short code = 0;
    GroupValue value;
    bool operator==(const Group&) const = default;
};
using GroupList = std::vector<Group>;

enum class ValueKind { none, real, point, short_int, long_int, text, name };
// Which member of the value union a code uses.
ValueKind value_kind(int code);

// Copies a result-buffer list; false when a node holds no usable value
// (a null text, an unknown code).
bool read_list(const sds_resbuf* list, GroupList& out);
// A new list in host memory (the caller releases it with sds_relrb); null
// when memory runs out.
sds_resbuf* make_list(const GroupList& groups);
sds_resbuf* make_node(const Group& group);
// Frees a list made of host memory, texts included.
void release_list(sds_resbuf* list);

const Group* find_group(const GroupList& groups, short code);
Group* find_group(GroupList& groups, short code);
std::string describe_value(const GroupValue& value);  // as in the DXF-style dump

}  // namespace host
