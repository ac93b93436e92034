// Deleted profiles, kept as profile files in the user's application data so
// that a deletion can be taken back.
//
// Before a profile is deleted it is exported with the same registry-editor
// run as the Export command, and the file is read back and compared with the
// registry, key by key and value name by value name; only a complete backup
// lets the deletion go ahead.
#pragma once

#include "profile_manager/core/backup_names.h"
#include "profile_manager/store/profile_store.h"

#include <windows.h>

#include <string>
#include <vector>

namespace ostavel {

struct DeletedProfile {
    std::string path;          // the backup file
    std::string profile_name;  // the name inside the file
    std::string description;
    BackupTime time;           // of the deletion, local
};

struct BackupResult {
    enum class Status {
        Written,     // complete, read back
        NoFolder,    // the backups folder could not be made (`error`)
        NoFile,      // the backup file could not be created (`error`)
        NotExported, // the registry editor could not be started
        Incomplete,  // the file read back lacks keys or values of the profile
    };
    Status status = Status::NoFolder;
    DWORD error = ERROR_SUCCESS;
    std::string path;
    bool profile_deleted = false;  // BackUpAndDelete: the deletion succeeded
    bool written() const { return status == Status::Written; }
};

class DeletedProfiles {
public:
    // "Veltrana\Ostavel\Deleted profiles" under the user's application data.
    DeletedProfiles();
    explicit DeletedProfiles(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }

    // Exports the profile into a new backup file named after it and `time`,
    // and reads it back. A backup that is not complete is removed again.
    BackupResult BackUp(ProfileStore& store, const std::string& name, const BackupTime& time) const;

    // Backs the profile up and, when the backup is complete, deletes it. A
    // deletion that never began (a failure before it) takes its backup away
    // again; one that stopped on the way keeps it, as part of the profile
    // may be gone.
    BackupResult BackUpAndDelete(ProfileStore& store, const std::string& name, const BackupTime& time) const;

    // The backups of profiles of the store's root, newest first.
    std::vector<DeletedProfile> List(const ProfileStore& store) const;

    // Brings a backup back, through the import, as profile `name`.
    bool Restore(ProfileStore& store, const DeletedProfile& backup, const std::string& name) const;

    // Removes backups older than 90 days before `now` and all beyond the
    // newest 50; the number removed.
    int Prune(const BackupTime& now) const;

    static BackupTime Now();

private:
    struct BackupFile {
        std::string path;
        BackupTime time;
        std::string file_name;
    };
    std::vector<BackupFile> Files() const;
    bool MakeFolder(DWORD& error) const;

    std::string folder_;
};

// Whether the file holds every key of the profile's registry tree and, for
// each, exactly the values the registry holds (by name).
bool BackupMatchesRegistry(const ProfileStore& store, const std::string& name, const std::string& file_path);

}  // namespace ostavel
