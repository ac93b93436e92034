/*
 * Keeps deleted profiles as backup files in a folder under the user's application data. BackUp
 * makes the folder, creates a new file under an unused name, has the store export the profile into
 * it, and then checks the file with BackupMatchesRegistry. BackupMatchesRegistry builds two maps
 * from folded key path to sorted value names, one from the live registry and one from the file,
 * and compares them. A scoped guard deletes the file on every early return. BackUpAndDelete
 * deletes the profile only after a Written result. Files parses the folder's names, and List and
 * Prune build on it.
 */
#include "profile_manager/store/deleted_profiles.h"

#include "profile_manager/core/profile_file.h"
#include "profile_manager/core/profile_file_contents.h"
#include "profile_manager/store/registry_keys.h"
#include "profile_manager/store/system_services.h"
#include "support/win/unique_handle.h"

#include <shlobj.h>

#include <algorithm>
#include <map>
#include <memory>

namespace ostavel {
namespace {

constexpr char kBackupsBelowAppData[] = "Veltrana\\Ostavel\\Deleted profiles";

std::string AppDataFolder() {
    char folder[MAX_PATH];
    // CSIDL_FLAG_CREATE lets the shell create the folder when it is missing. On failure the empty
    // result leaves folder_ empty, which MakeFolder and Files treat as having no folder.
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return folder;
}

// Key paths compared as the registry compares them: without regard to case.
std::u16string Folded(std::u16string text) {
    if (!text.empty())
        CharUpperBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
    return text;
}

using KeyValues = std::map<std::u16string, std::vector<std::u16string>>;

// Every key of the tree below `key` (its path relative to the root, folded)
// with the sorted names of its values.
bool CollectRegistryTree(HKEY key, const std::u16string& path, KeyValues& tree) {
    // The entry is made before anything is read, so a key without values still appears with an
    // empty list, as a key line without value lines does on the file side.
    std::vector<std::u16string>& names = tree[Folded(path)];
    DWORD subkeys = 0, longest_subkey = 0, values = 0, longest_value = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longest_subkey, nullptr, &values, &longest_value,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // The longest lengths count characters without the terminating null, so the +2 leaves room for
    // it.
    std::vector<wchar_t> buffer(std::max(longest_subkey, longest_value) + 2);
    for (DWORD index = 0; index < values; ++index) {
        // The length is reset on every pass because each enumeration call overwrites it with the
        // length of the name it found.
        DWORD length = static_cast<DWORD>(buffer.size());
        if (RegEnumValueW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        // The default value comes back with length 0, the same empty name the file gives to "@".
        names.emplace_back(reinterpret_cast<const char16_t*>(buffer.data()), length);
    }
    // Sorting makes the comparison with the file independent of enumeration order.
    std::sort(names.begin(), names.end());
    for (DWORD index = 0; index < subkeys; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        if (RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        std::u16string child(reinterpret_cast<const char16_t*>(buffer.data()), length);
        support::unique_hkey sub;
        if (RegOpenKeyExW(key, buffer.data(), 0, KEY_READ, sub.put()) != ERROR_SUCCESS) {
            sub.release();
            return false;
        }
        // Child paths grow with a backslash, so a profile "Name" with a subkey "Sub" gives
        // "Name\Sub".
        if (!CollectRegistryTree(sub.get(), path + u"\\" + child, tree)) return false;
    }
    return true;
}

}  // namespace

DeletedProfiles::DeletedProfiles() {
    std::string app_data = AppDataFolder();
    if (!app_data.empty()) folder_ = app_data + "\\" + kBackupsBelowAppData;
}

BackupTime DeletedProfiles::Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return BackupTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

bool DeletedProfiles::MakeFolder(DWORD& error) const {
    // This error stands when there is no folder at all.
    error = ERROR_PATH_NOT_FOUND;
    if (folder_.empty()) return false;
    // Each level in turn: the application data folder exists, ours may not.
    for (std::size_t at = folder_.find('\\', 3);; at = folder_.find('\\', at + 1)) {
        std::string level = folder_.substr(0, at);
        if (!CreateDirectoryA(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            error = GetLastError();
            return false;
        }
        if (at == std::string::npos) break;
    }
    DWORD attributes = GetFileAttributesA(folder_.c_str());
    // An existing file with the folder's name also passes CreateDirectoryA as already existing, so
    // the attributes show whether the path is really a directory.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY;
        return false;
    }
    return true;
}

BackupResult DeletedProfiles::BackUp(ProfileStore& store, const std::string& name, const BackupTime& time) const {
    BackupResult result;
    if (!MakeFolder(result.error)) return result;
    // The file is made here first, under a name no other backup has: its
    // failure tells why the folder cannot take a backup, which the registry
    // editor would not.
    result.status = BackupResult::Status::NoFile;
    // Attempts 1 to 99 are tried. A taken name moves on to the next attempt, and any other error
    // returns NoFile at once. If all 99 names are taken, the path stays empty and the result is
    // NoFile with the last error.
    for (int attempt = 1; attempt < 100; ++attempt) {
        // The name is made before the file: once the file exists, nothing may
        // fail before its owner below knows it.
        result.path = folder_ + "\\" + BackupFileName(name, time, attempt, SystemCodec().is_lead_byte);
        // The handle closes as the loop body ends, so the empty file is no longer held open when
        // the export writes to it.
        support::unique_file file(
            CreateFileA(result.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) break;
        result.error = GetLastError();
        result.path.clear();
        if (result.error != ERROR_FILE_EXISTS && result.error != ERROR_ALREADY_EXISTS) return result;
    }
    if (result.path.empty()) return result;
    // Removes the file again unless the backup turns out complete.
    struct PartialBackup {
        const std::string& path;
        bool keep = false;
        ~PartialBackup() {
            if (!keep) DeleteFileA(path.c_str());
        }
    } partial{result.path};

    if (!store.ExportProfile(name, result.path)) {
        result.status = BackupResult::Status::NotExported;
        return result;
    }
    if (!BackupMatchesRegistry(store, name, result.path)) {
        result.status = BackupResult::Status::Incomplete;
        return result;
    }
    partial.keep = true;
    result.status = BackupResult::Status::Written;
    // The error is reset because it may still hold ERROR_FILE_EXISTS from earlier attempts.
    result.error = ERROR_SUCCESS;
    return result;
}

BackupResult DeletedProfiles::BackUpAndDelete(ProfileStore& store, const std::string& name,
                                              const BackupTime& time) const {
    BackupResult result = BackUp(store, name, time);
    if (!result.written()) return result;
    struct UnusedBackup {
        const std::string& path;
        bool used = false;
        ~UnusedBackup() {
            if (!used) DeleteFileA(path.c_str());
        }
    } unused{result.path};
    // The deletion allocates nothing once it has begun: a failure for want of
    // memory comes before anything is deleted.
    result.profile_deleted = store.DeleteProfile(name);
    // The flag is set once DeleteProfile has returned, whether it succeeded or not. The backup is
    // therefore removed only when DeleteProfile leaves by an exception.
    unused.used = true;
    return result;
}

bool BackupMatchesRegistry(const ProfileStore& store, const std::string& name, const std::string& file_path) {
    if (store.root_path().empty() || name.empty()) return false;
    KeyValues registry;
    {
        support::unique_hkey profile = OpenKey(HKEY_CURRENT_USER, store.root_path() + "\\" + name, KEY_READ);
        // Registry paths begin with the profile's name, for example "NAME\SUB" once folded.
        if (!profile || !CollectRegistryTree(profile.get(), SystemCodec().to_utf16(name), registry)) return false;
    }
    std::unique_ptr<std::FILE, FileCloser> input(std::fopen(file_path.c_str(), "rb"));
    if (!input) return false;
    FileByteSource source(input.get());
    ProfileFileContents contents = ReadProfileFileContents(source, SystemCodec());
    // A file that ends inside a quoted text never counts as a match.
    if (contents.ends_inside_text) return false;

    // With root "Software\V\P", the key line "HKEY_CURRENT_USER\Software\V\P\A\B" loses this
    // prefix and becomes "A\B", the same shape as the registry side.
    const std::u16string prefix = Folded(u"HKEY_CURRENT_USER\\" + SystemCodec().to_utf16(store.root_path()) + u"\\");
    KeyValues file;
    for (ProfileFileKey& key : contents.keys) {
        std::u16string path = Folded(key.path);
        // Any key outside the root, including one written with the short hive name, makes the
        // backup fail.
        if (path.compare(0, prefix.size(), prefix) != 0) return false;
        // Repeated key lines for one path merge their names, which are sorted again each time.
        std::vector<std::u16string>& names = file[path.substr(prefix.size())];
        names.insert(names.end(), key.value_names.begin(), key.value_names.end());
        std::sort(names.begin(), names.end());
    }
    // Map equality needs the same set of paths and, for each path, the same sorted names; a name
    // listed twice in the file therefore does not match.
    return file == registry;
}

std::vector<DeletedProfiles::BackupFile> DeletedProfiles::Files() const {
    std::vector<BackupFile> files;
    if (folder_.empty()) return files;
    WIN32_FIND_DATAA found;
    support::unique_find find(FindFirstFileA((folder_ + "\\*.arg").c_str(), &found));
    if (!find) return files;
    do {
        // Directories whose names end in ".arg" are skipped, and so are files whose names do not
        // parse.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (std::optional<BackupFileNameParts> parts = ParseBackupFileName(found.cFileName))
            files.push_back(BackupFile{folder_ + "\\" + found.cFileName, parts->time, found.cFileName});
    } while (FindNextFileA(find.get(), &found));
    return files;
}

std::vector<DeletedProfile> DeletedProfiles::List(const ProfileStore& store) const {
    std::vector<BackupFile> files = Files();
    // Newest first; of one second, the later attempt first.
    std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
        if (a.time.Seconds() != b.time.Seconds()) return b.time.Seconds() < a.time.Seconds();
        return a.file_name.size() != b.file_name.size() ? a.file_name.size() > b.file_name.size()
                                                        : a.file_name > b.file_name;
    });
    std::vector<DeletedProfile> backups;
    for (const BackupFile& file : files) {
        std::string name, description;
        // Only backups of this root's profiles can come back here.
        if (!store.ReadProfileFileHeader(file.path, name, description)) continue;
        backups.push_back(DeletedProfile{file.path, name, description, file.time});
    }
    return backups;
}

bool DeletedProfiles::Restore(ProfileStore& store, const DeletedProfile& backup, const std::string& name) const {
    return store.ImportProfile(backup.path, name);
}

int DeletedProfiles::Prune(const BackupTime& now) const {
    std::vector<BackupFile> files = Files();
    std::vector<BackupTime> times;
    // The times are kept in the same order as the files, so the indices BackupsToRemove returns
    // point into the files.
    for (const BackupFile& file : files) times.push_back(file.time);
    int removed = 0;
    for (std::size_t index : BackupsToRemove(times, now))
        if (DeleteFileA(files[index].path.c_str())) ++removed;
    return removed;
}

}  // namespace ostavel
