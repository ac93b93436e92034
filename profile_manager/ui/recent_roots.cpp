/*
 * Keeps the recent roots as string values Key0, Key1, … of one key under HKEY_CURRENT_USER.
 * Reading stops at the first index that has no value, so any values after a gap are not read.
 * Writing deletes the whole key tree, creates it again and writes the values in list order,
 * stopping at the first failed write.
 */
#include "profile_manager/ui/recent_roots.h"

#include "profile_manager/store/registry_keys.h"

namespace ostavel::ui {
namespace {
std::string ValueName(std::size_t index) { return "Key" + std::to_string(index); }
}  // namespace

std::vector<std::string> ReadRecentRoots(const std::string& key_path) {
    std::vector<std::string> roots;
    support::unique_hkey key = OpenKey(HKEY_CURRENT_USER, key_path, KEY_READ);
    // A missing key gives an empty list.
    if (!key) return roots;
    for (std::size_t index = 0;; ++index) {
        std::optional<std::string> root = ReadStringValue(key.get(), ValueName(index).c_str());
        if (!root) break;
        roots.push_back(std::move(*root));
    }
    return roots;
}

bool WriteRecentRoots(const std::string& key_path, const std::vector<std::string>& roots) {
    if (key_path.empty()) return false;
    // Deleting first drops values left over from a longer earlier list.
    DeleteKeyTree(HKEY_CURRENT_USER, key_path);
    support::unique_hkey key = CreateKey(HKEY_CURRENT_USER, key_path);
    if (!key) return false;
    for (std::size_t index = 0; index < roots.size(); ++index)
        if (!WriteStringValue(key.get(), ValueName(index).c_str(), roots[index])) return false;
    return true;
}

}  // namespace ostavel::ui
