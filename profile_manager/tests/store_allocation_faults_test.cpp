// Allocation failures through the profile store's commands under Wine, with
// Wine's registry editor doing the file work: export, import, copy, rename
// and a delete with its backup. After every failing run the registry below
// the root is exactly as before (key for key, value for value), and no
// temporary or backup file is left behind. Each run starts the registry
// editor, so the points are sampled (every k-th); the profile-file core is
// swept in full natively.
#include "profile_manager/store/deleted_profiles.h"
#include "profile_manager/store/profile_store.h"
#include "profile_manager/store/registry_keys.h"
#include "profile_manager/tests/registry_tree.h"

#include "support/core/guarded_call.h"
#include "support/testing/allocation_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ostavel {
namespace {

const char kProduct[] = "Software\\Veltrana\\OstavelFaultTest";
// Every allocation point: each run takes a fraction of a second here.
constexpr long kStep = 1;
const char kRoot[] = "Software\\Veltrana\\OstavelFaultTest\\Profiles";

std::string TempFolder() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

std::vector<std::string> Files(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

class OstavelStoreAllocationFaults : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryA(backups_folder_.c_str(), nullptr);
        Reset();
    }
    void TearDown() override {
        DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
        for (const std::string& name : Files(backups_folder_ + "\\*")) DeleteFileA((backups_folder_ + "\\" + name).c_str());
        RemoveDirectoryA(backups_folder_.c_str());
        DeleteFileA(export_file_.c_str());
    }

    // Two profiles, one of them with nested keys and UTF-16 names and values.
    void Reset(const wchar_t* current = L"Keep") {
        DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
        testing::PutString(kRoot, L"", nullptr, current);
        testing::PutString(kRoot, L"Keep", nullptr, L"kept");
        testing::PutString(kRoot, L"Survey", nullptr, L"field work");
        testing::PutString(kRoot, L"Survey\\Layers\\\u4E2D", L"\u0416", L"\u4E2D\u6587");
        testing::PutValue(kRoot, L"Survey\\Layers", L"Count", REG_DWORD, {7, 0, 0, 0});
        ASSERT_TRUE(store_.SelectRoot(kRoot));
    }

    // Runs `operation` with every `step`-th allocation failing until a run is
    // clean; after each failing run the root's tree and the temporary and
    // backup files are as before it.
    void Sweep(const char* what, long step, const std::function<bool()>& operation, const wchar_t* current = L"Keep") {
        Reset(current);
        const testing::RegistryTree before = testing::ReadTree(kRoot);
        const std::size_t temporary_files = Files(TempFolder() + "prf*.tmp").size();
        long runs = 0;
        long clean_at = support::testing::SweepAllocationFailures(
            support::testing::AllocationFaultControl{},
            // As the main window's guard would: a failure is the command's failure.
            [&] { return support::GuardedCall(false, operation); },
            [&](long nth, bool succeeded) {
                ++runs;
                EXPECT_FALSE(succeeded) << what << ": failure " << nth << " reported as success";
                EXPECT_EQ(testing::ReadTree(kRoot), before) << what << ": failure " << nth << " changed the registry";
                EXPECT_EQ(Files(TempFolder() + "prf*.tmp").size(), temporary_files) << what << ": failure " << nth;
                EXPECT_TRUE(Files(backups_folder_ + "\\*.arg").empty()) << what << ": failure " << nth;
            },
            100000, step);
        EXPECT_GT(runs, 0) << what;
        EXPECT_GT(clean_at, 0) << what;
        std::printf("%s: %ld failing runs, every %ld-th of %ld allocation points\n", what, runs, step, clean_at);
    }

    std::string backups_folder_ = TempFolder() + "ostavel_fault_backups";
    std::string export_file_ = TempFolder() + "ostavel_fault_export.arg";
    DeletedProfiles deleted_{backups_folder_};
    ProfileStore store_{RootPathRules{"Software\\Veltrana\\", "\\Profiles"}};
};

TEST_F(OstavelStoreAllocationFaults, ExportImportCopyRenameAndDelete) {
    Sweep("export", kStep, [&] {
        DeleteFileA(export_file_.c_str());
        return store_.ExportProfile("Survey", export_file_);
    });
    ASSERT_NE(GetFileAttributesA(export_file_.c_str()), INVALID_FILE_ATTRIBUTES);

    Sweep("import", kStep, [&] { return store_.ImportProfile(export_file_, "Imported"); });
    EXPECT_EQ(testing::ReadTree(std::string(kRoot) + "\\Imported"), testing::ReadTree(std::string(kRoot) + "\\Survey"));

    Sweep("copy", kStep, [&] { return store_.CopyProfile("Survey", "Copied", std::string("a copy")); });
    EXPECT_EQ(testing::ReadTree(std::string(kRoot) + "\\Copied\\Layers"),
              testing::ReadTree(std::string(kRoot) + "\\Survey\\Layers"));

    // The current profile renamed: a failure also takes the current name back.
    Sweep("rename", kStep, [&] { return store_.RenameProfile("Survey", "Renamed", std::string("renamed")); }, L"Survey");
    std::string current;
    EXPECT_TRUE(store_.GetCurrentProfile(current));
    EXPECT_EQ(current, "Renamed");
    EXPECT_FALSE(store_.ProfileExists("Survey"));

    Sweep("delete with its backup", kStep, [&] {
        BackupResult backup = deleted_.BackUpAndDelete(store_, "Survey", BackupTime{2026, 12, 13, 8, 0, 0});
        return backup.written() && backup.profile_deleted;
    });
    EXPECT_FALSE(store_.ProfileExists("Survey"));
    EXPECT_EQ(Files(backups_folder_ + "\\*.arg").size(), 1u);
}

}  // namespace
}  // namespace ostavel
