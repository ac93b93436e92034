#include "profile_manager/store/profile_store.h"

#include "profile_manager/core/ansi_text.h"
#include "profile_manager/core/profile_file.h"
#include "profile_manager/store/profile_names.h"
#include "profile_manager/store/registry_keys.h"
#include "support/core/guarded_call.h"

#include <mbstring.h>

#include <cctype>
#include <utility>

namespace ostavel {
namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsBackslash(char c) { return c == '\\'; }

// Case-insensitive comparison of a part of `text` with `part`; the part must
// begin a character (a two-byte character's trail byte begins none).
bool SamePart(const std::string& text, std::size_t at, const std::string& part) {
    if (text.size() < part.size() || at > text.size() - part.size()) return false;
    if (!IsCharacterStart(text, at, SystemCodec().is_lead_byte)) return false;
    return SameName(text.substr(at, part.size()), part);
}

}  // namespace

// Taken away on a failure that leaves a copy or a rename unfinished: the new
// profile (when it was made by the operation) and the move of the current
// name. Runs from a destructor while an exception passes, so nothing in it
// allocates and nothing escapes.
class ProfileStore::UnfinishedProfile {
public:
    UnfinishedProfile(ProfileStore& store, std::string made, std::string old_current = {})
        : store_(store), made_(std::move(made)), old_current_(std::move(old_current)) {}
    UnfinishedProfile(const UnfinishedProfile&) = delete;
    UnfinishedProfile& operator=(const UnfinishedProfile&) = delete;
    ~UnfinishedProfile() {
        if (finished_) return;
        support::GuardedRun([&] {
            support::unique_hkey root = OpenKey(HKEY_CURRENT_USER, store_.root_path_);
            if (!root) return;
            if (current_moved_) WriteStringValue(root.get(), nullptr, old_current_);
            if (!made_.empty()) DeleteKeyTree(root.get(), made_);
        });
    }
    void CurrentMoved() { current_moved_ = true; }
    void Finished() { finished_ = true; }

private:
    ProfileStore& store_;
    std::string made_;
    std::string old_current_;
    bool current_moved_ = false;
    bool finished_ = false;
};

ProfileStore::ProfileStore(RootPathRules rules, MessageSink show)
    : rules_(std::move(rules)), show_(std::move(show)) {}

bool ProfileStore::SelectRoot(const std::string& path) {
    if (path.empty() || !OpenKey(HKEY_CURRENT_USER, path)) return false;
    root_path_ = path;
    return true;
}

bool ProfileStore::RootExists() const {
    return !root_path_.empty() && static_cast<bool>(OpenKey(HKEY_CURRENT_USER, root_path_));
}

bool ProfileStore::NormalizeRootPath(const std::string& argument, std::string& path) const {
    path.clear();
    if (argument.empty()) return false;
    const LeadBytes& lead = SystemCodec().is_lead_byte;
    std::string text = SlashesToBackslashes(argument, lead);
    text = TrimRight(TrimRight(text, IsBlank, lead), IsBackslash, lead);
    text = TrimLeft(TrimLeft(text, IsBlank, lead), IsBackslash, lead);

    if (!SamePart(text, 0, rules_.prefix)) text.insert(0, rules_.prefix);
    if (text.size() < rules_.suffix.size() || !SamePart(text, text.size() - rules_.suffix.size(), rules_.suffix))
        text += rules_.suffix;
    // The key's own spelling: key paths in exported files are written that
    // way, and copying rewrites them by exact comparison.
    std::optional<std::string> actual = ActualKeyPath(HKEY_CURRENT_USER, text);
    if (!actual) return false;
    path = *actual;
    return true;
}

bool ProfileStore::ShortRootName(const std::string& path, std::string& short_name) const {
    short_name.clear();
    std::string full;
    if (!NormalizeRootPath(path, full)) return false;
    // "Profiles" with the prefix "Software\Veltrana\" and the suffix
    // "\Profiles" normalizes to a path in which prefix and suffix share their
    // backslash: there is no product part between them to show.
    if (full.size() < rules_.prefix.size() + rules_.suffix.size()) return false;
    full.erase(full.size() - rules_.suffix.size());
    full.erase(0, rules_.prefix.size());
    short_name = full;
    return true;
}

bool ProfileStore::ListProfiles(std::vector<std::string>& names) const {
    names.clear();
    if (root_path_.empty()) return false;
    support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
    if (!root) return false;
    for (DWORD index = 0;; ++index) {
        std::optional<std::string> name = SubkeyName(root.get(), index);
        if (!name) break;
        names.push_back(std::move(*name));
    }
    return true;
}

bool ProfileStore::ProfileExists(const std::string& name) const {
    if (root_path_.empty() || name.empty()) return false;
    support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
    return root && OpenKey(root.get(), name);
}

std::string ProfileStore::SpelledName(const std::string& name) const {
    std::vector<std::string> names;
    ListProfiles(names);
    for (const std::string& listed : names)
        if (SameName(listed, name)) return listed;
    return {};
}

bool ProfileStore::GetCurrentProfile(std::string& name) const {
    if (root_path_.empty()) return false;
    support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
    if (!root) return false;
    std::optional<std::string> value = ReadStringValue(root.get(), nullptr);
    if (!value || value->empty()) return false;
    name = *value;
    return true;
}

bool ProfileStore::SetCurrentProfile(const std::string& name) {
    if (root_path_.empty() || name.empty()) return false;
    support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
    if (!root || !OpenKey(root.get(), name)) return false;
    return WriteStringValue(root.get(), nullptr, name);
}

bool ProfileStore::GetDescription(const std::string& name, std::string& text) const {
    text.clear();
    if (root_path_.empty() || name.empty()) return false;
    support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
    if (!root) return false;
    support::unique_hkey profile = OpenKey(root.get(), name);
    if (!profile) return false;
    if (std::optional<std::string> value = ReadStringValue(profile.get(), nullptr)) text = *value;
    return true;
}

bool ProfileStore::SetDescription(const std::string& name, const std::optional<std::string>& text) {
    if (root_path_.empty() || name.empty()) return false;
    support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
    if (!root) return false;
    support::unique_hkey profile = OpenKey(root.get(), name);
    if (!profile) return false;
    // No copy of the text: after a copy's import nothing may fail for want of memory.
    static const std::string kEmpty;
    return WriteStringValue(profile.get(), nullptr, text ? *text : kEmpty);
}

bool ProfileStore::CreateProfile(const std::string& name, const std::optional<std::string>& description) {
    if (root_path_.empty() || name.empty()) return false;
    {
        support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
        if (!root) return false;
        bool exists = static_cast<bool>(OpenKey(root.get(), name));
        root.reset();
        if (exists && !DeleteProfile(name)) return false;
        root = CreateKey(HKEY_CURRENT_USER, root_path_);
        if (!root || !CreateKey(root.get(), name)) return false;
    }
    if (!description) return true;
    return SetDescription(name, description);
}

bool ProfileStore::DeleteProfile(const std::string& name) {
    if (root_path_.empty() || name.empty()) return false;
    support::unique_hkey root = CreateKey(HKEY_CURRENT_USER, root_path_);
    if (!root || !OpenKey(root.get(), name)) return false;
    // The current profile is never deleted, and nothing is while none is recorded.
    std::string current;
    if (!GetCurrentProfile(current) || SameName(current, name)) return false;
    {
        support::unique_hkey profile = OpenKey(root.get(), name, kDeleteAccess);
        if (!profile || DeleteAllSubkeys(profile.get()) != ERROR_SUCCESS) return false;
    }
    return RegDeleteKeyA(root.get(), name.c_str()) == ERROR_SUCCESS;
}

bool ProfileStore::CopyProfile(const std::string& source, const std::string& target,
                               const std::optional<std::string>& description) {
    return CopyProfileOnce(source, target, description);
}

bool ProfileStore::CopyProfileOnce(const std::string& source, const std::string& target,
                                   const std::optional<std::string>& description) {
    if (root_path_.empty() || source.empty() || target.empty()) return false;
    if (!ProfileExists(source)) return false;
    TempFile exported;
    if (!exported.Make() || !ExportProfile(source, exported.path())) return false;
    TempFile rewritten;
    if (!rewritten.Make()) return false;
    RewriteOutcome outcome =
        RewriteProfileFile(exported.path(), rewritten.path(), KeyPathOf(source), KeyPathOf(target), SystemCodec());
    // A file in which no key path was replaced would import the source over
    // itself (a root typed in another letter case than the key has, say).
    if (!outcome.ok || outcome.replaced_lines == 0) return false;
    // A copy onto the source itself (in any letter case) must not delete it
    // first: the import would then be all that is left of it.
    bool replaces = ProfileExists(target);
    // A new profile that a failure leaves unfinished is taken away again.
    UnfinishedProfile unfinished(*this, replaces ? std::string() : target);
    // Everything that needs memory comes before an existing target is
    // deleted, so that running out of it cannot lose that profile for nothing.
    std::string import_parameters = ImportParameters(rewritten.path());
    if (!CreateKey(HKEY_CURRENT_USER, root_path_)) return false;
    if (!SameName(source, target) && replaces) DeleteProfile(target);
    if (!RunEditor(import_parameters)) return false;
    if (description && !SetDescription(target, description)) return false;
    unfinished.Finished();
    return true;
}

bool ProfileStore::RenameProfile(const std::string& old_name, const std::string& new_name,
                                 const std::optional<std::string>& description) {
    if (old_name == new_name) {
        // Copying a profile onto itself and deleting the old name would lose it.
        if (!ProfileExists(old_name)) return false;
        return !description || SetDescription(old_name, description);
    }
    if (SameName(old_name, new_name)) {
        // Only the letter case changes: old and new are the same key, so the
        // copy would land on the source and deleting the old name would take
        // both. Go through a name of its own, but only when the old name can
        // be deleted afterwards (a current profile is recorded), so that no
        // interim profile is left behind.
        std::string current;
        if (!GetCurrentProfile(current)) return false;
        std::string interim;
        for (int n = 1; n < 1000 && interim.empty(); ++n) {
            std::string candidate = old_name + "~" + std::to_string(n);
            if (!ProfileExists(candidate)) interim = candidate;
        }
        std::string old_description;
        GetDescription(old_name, old_description);
        if (interim.empty() || !RenameProfileOnce(old_name, interim, description)) return false;
        if (RenameProfileOnce(interim, new_name, description)) return true;
        // The second step failed: rather than stay under the interim name,
        // the profile goes back to its old name and description.
        if (ProfileExists(interim) && !ProfileExists(new_name)) RenameProfileOnce(interim, old_name, old_description);
        return false;
    }
    return RenameProfileOnce(old_name, new_name, description);
}

bool ProfileStore::RenameProfileOnce(const std::string& old_name, const std::string& new_name,
                                     const std::optional<std::string>& description) {
    if (root_path_.empty() || old_name.empty() || new_name.empty()) return false;
    if (!CreateKey(HKEY_CURRENT_USER, root_path_) || !ProfileExists(old_name)) return false;
    // Until the old profile's deletion has run, any failure takes the new
    // copy away again and the old name back as current: the profile is then
    // neither half renamed nor twice there.
    bool replaces = ProfileExists(new_name);
    UnfinishedProfile unfinished(*this, replaces ? std::string() : new_name, old_name);
    if (!CopyProfileOnce(old_name, new_name, description)) return false;
    // The registry editor's own failures go unreported: never delete the old
    // profile unless the new one is there.
    if (!ProfileExists(new_name)) return false;
    std::string current;
    if (GetCurrentProfile(current) && SameName(current, old_name)) {
        SetCurrentProfile(new_name);
        unfinished.CurrentMoved();
    }
    bool deleted = DeleteProfile(old_name);
    unfinished.Finished();
    return deleted;
}

}  // namespace ostavel
