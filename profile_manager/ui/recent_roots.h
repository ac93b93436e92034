// The list of recently used profile roots: values Key0, Key1, ... of one key.
#pragma once

#include <string>
#include <vector>

namespace ostavel::ui {

std::vector<std::string> ReadRecentRoots(const std::string& key_path);
// Replaces the whole key (with anything below it) by the list.
bool WriteRecentRoots(const std::string& key_path, const std::vector<std::string>& roots);

}  // namespace ostavel::ui
