// The profiles of the host CAD application in the registry.
//
// Under HKEY_CURRENT_USER a profile root key holds, as its default value, the
// name of the current profile; each direct subkey is one profile whose default
// value is its description and whose contents belong to the host. The store
// works on one root at a time, opens what each operation needs and closes it
// before returning.
#pragma once

#include "profile_manager/store/system_services.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostavel {

// The host executable as found, and the parameters that start it under a profile.
struct HostCommand {
    std::string executable;
    std::string parameters;    // begins with a blank
    std::string error_prefix;  // for the system's message when it is not found
};

// Root paths are prefix + product part + suffix.
struct RootPathRules {
    std::string prefix;
    std::string suffix;
};

class ProfileStore {
public:
    explicit ProfileStore(RootPathRules rules, MessageSink show = {});

    // Runs the registry editor with a parameter text; false when it could not
    // be started. The system's editor unless a test gives another.
    using RegistryEditor = std::function<bool(const std::string& parameters)>;
    void UseRegistryEditor(RegistryEditor editor) { editor_ = std::move(editor); }

    const std::string& root_path() const { return root_path_; }
    const RootPathRules& rules() const { return rules_; }

    // Root selection and root names.
    bool SelectRoot(const std::string& path);
    bool RootExists() const;
    bool NormalizeRootPath(const std::string& argument, std::string& path) const;
    bool ShortRootName(const std::string& path, std::string& short_name) const;

    // Profiles.
    bool ListProfiles(std::vector<std::string>& names) const;
    bool ProfileExists(const std::string& name) const;
    // The name as the registry spells the profile's key; empty when there is none.
    std::string SpelledName(const std::string& name) const;
    bool GetCurrentProfile(std::string& name) const;
    bool SetCurrentProfile(const std::string& name);
    bool GetDescription(const std::string& name, std::string& text) const;
    bool SetDescription(const std::string& name, const std::optional<std::string>& text);
    bool CreateProfile(const std::string& name, const std::optional<std::string>& description);
    bool DeleteProfile(const std::string& name);
    bool CopyProfile(const std::string& source, const std::string& target,
                     const std::optional<std::string>& description);
    bool RenameProfile(const std::string& old_name, const std::string& new_name,
                       const std::optional<std::string>& description);

    // Profile files, through the registry editor.
    bool ExportProfile(const std::string& name, const std::string& file_path);
    bool ImportProfileFile(const std::string& file_path);
    bool ReadProfileFileHeader(const std::string& file_path, std::string& name, std::string& description) const;
    bool ImportProfile(const std::string& file_path, const std::string& new_name);

    // The host application under the named profile; nothing for a root that
    // names neither product.
    void StartHost(const std::string& profile_name) const;
    // The same executable and parameters as StartHost; nothing for a root
    // that names neither product (`error` 0) or when the executable is not
    // found (`error` the system's code).
    std::optional<HostCommand> FindHost(const std::string& profile_name, DWORD& error) const;
    void ShowSystemError(DWORD code, const std::string& prefix) const;
    // Whether the root path names a product that StartHost can start.
    bool NamesHostProduct() const;

private:
    std::string KeyPathOf(const std::string& name) const { return root_path_ + "\\" + name; }
    bool CopyProfileOnce(const std::string& source, const std::string& target,
                         const std::optional<std::string>& description);
    bool RenameProfileOnce(const std::string& old_name, const std::string& new_name,
                           const std::optional<std::string>& description);

    bool RunEditor(const std::string& parameters) const;
    static std::string ImportParameters(const std::string& file_path);
    class UnfinishedProfile;

    RootPathRules rules_;
    MessageSink show_;
    RegistryEditor editor_;
    std::string root_path_;
};

}  // namespace ostavel
