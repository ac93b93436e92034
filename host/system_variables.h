// Typed system variables. A plug-in may read any and set those that exist,
// with a value of their type; a test may add others.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "host/group_list.h"

namespace host {

class SystemVariables {
public:
    SystemVariables() { reset(); }
    void reset();
    // Adds or replaces a variable with its type (control side).
    void define(const std::string& name, GroupValue value);
    std::optional<GroupValue> get(const std::string& name) const;
    // Plug-in side: false for an unknown name or a value of another type.
    bool set(const std::string& name, const GroupValue& value);
    const std::map<std::string, GroupValue>& all() const { return variables_; }

private:
    std::map<std::string, GroupValue> variables_;  // upper-case names
};

}  // namespace host
