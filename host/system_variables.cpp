#include "host/system_variables.h"

#include "host/drawing_database.h"

namespace host {

void SystemVariables::reset() {
    variables_.clear();
    define("SAVENAME", std::string());
    define("DWGNAME", std::string("Drawing1.dwg"));
    define("DWGPREFIX", std::string("C:\\"));
    define("INSUNITS", short{0});
    define("OSMODE", short{0});
    define("CMDECHO", short{1});
    define("FILEDIA", short{1});
    define("LASTPOINT", Point{0, 0, 0});
    define("VIEWCTR", Point{0, 0, 0});
    define("VIEWSIZE", 100.0);
    define("ANGBASE", 0.0);
    define("ANGDIR", short{0});
}

void SystemVariables::define(const std::string& name, GroupValue value) { variables_[upper_case(name)] = std::move(value); }

std::optional<GroupValue> SystemVariables::get(const std::string& name) const {
    auto it = variables_.find(upper_case(name));
    if (it == variables_.end()) return std::nullopt;
    return it->second;
}

bool SystemVariables::set(const std::string& name, const GroupValue& value) {
    auto it = variables_.find(upper_case(name));
    if (it == variables_.end()) return false;
    GroupValue converted = value;
    // A real may be given for a real variable as a whole number and vice versa
    // only where nothing is lost; other type changes are refused.
    if (std::holds_alternative<double>(it->second) && std::holds_alternative<short>(value))
        converted = static_cast<double>(std::get<short>(value));
    if (converted.index() != it->second.index()) return false;
    it->second = std::move(converted);
    return true;
}

}  // namespace host
