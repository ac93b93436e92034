// Export and import of profiles through the registry editor.
#include "profile_manager/core/profile_file.h"
#include "profile_manager/store/profile_store.h"
#include "profile_manager/store/registry_keys.h"

namespace ostavel {

// An editor given through UseRegistryEditor takes the place of the system's editor. Either way,
// the result says only whether the editor could be started.
bool ProfileStore::RunEditor(const std::string& parameters) const {
    return editor_ ? editor_(parameters) : RunRegistryEditor(parameters, show_);
}

// The profile must exist before the editor runs, because the editor's own failures go unreported.
// The root key is closed again before the editor starts.
bool ProfileStore::ExportProfile(const std::string& name, const std::string& file_path) {
    if (root_path_.empty() || name.empty()) return false;
    {
        support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
        if (!root || !OpenKey(root.get(), name)) return false;
    }
    // For example, root "Software\X\Profiles" and name "Work" give ` /s /e "f.reg"
    // "HKEY_CURRENT_USER\Software\X\Profiles\Work"`.
    std::string parameters =
        " /s /e \"" + file_path + "\" \"HKEY_CURRENT_USER\\" + root_path_ + "\\" + name + "\"";
    return RunEditor(parameters);
}

std::string ProfileStore::ImportParameters(const std::string& file_path) {
    // "/s" alone: registry editors refuse "/i", and would then import nothing.
    return " /s \"" + file_path + "\"";
}

bool ProfileStore::ImportProfileFile(const std::string& file_path) {
    // CreateKey makes the root when it is missing, so the import has a key to land under.
    if (root_path_.empty() || !CreateKey(HKEY_CURRENT_USER, root_path_)) return false;
    return RunEditor(ImportParameters(file_path));
}

bool ProfileStore::ReadProfileFileHeader(const std::string& file_path, std::string& name,
                                         std::string& description) const {
    name.clear();
    description.clear();
    if (root_path_.empty()) return false;
    ProfileFileHeader header;
    if (!ostavel::ReadProfileFileHeader(file_path, root_path_, SystemCodec(), header)) return false;
    name = header.name;
    description = header.description;
    // Name and description are copied as they were read, but the result is whether the header
    // found a profile under this root.
    return header.found;
}

// The file's key paths for the profile named in its header are rewritten to new_name before
// import. For example, "...\Profiles\Work" lines become "...\Profiles\Home".
bool ProfileStore::ImportProfile(const std::string& file_path, const std::string& new_name) {
    if (root_path_.empty() || new_name.empty()) return false;
    std::string found_name, description;
    if (!ReadProfileFileHeader(file_path, found_name, description)) return false;
    TempFile rewritten;
    if (!rewritten.Make()) return false;
    // Only the profile's own keys: whatever else the file holds would be
    // written over other profiles or outside the root.
    RewriteOutcome outcome = RewriteProfileFile(file_path, rewritten.path(), KeyPathOf(found_name),
                                                KeyPathOf(new_name), SystemCodec(), KeySelection::OldKeyOnly);
    // A file in which no line was rewritten would import nothing of the profile.
    if (!outcome.ok || outcome.replaced_lines == 0) return false;
    return ImportProfileFile(rewritten.path());
}

}  // namespace ostavel
