// Backups of deleted profiles and desktop shortcuts against Wine's registry,
// registry editor and shell.
#include "profile_manager/store/deleted_profiles.h"
#include "profile_manager/store/desktop_shortcut.h"
#include "profile_manager/store/registry_keys.h"
#include "profile_manager/tests/registry_tree.h"
#include "profile_manager/tests/unwritable_folder.h"

#include "support/win/text_encoding.h"
#include "support/win/unique_handle.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ostavel {
namespace {

const char kProduct[] = "Software\\Veltrana\\OstavelBackupTest";
// The tests work under their own product key and delete all of it before and after each test.
const char kRoot[] = "Software\\Veltrana\\OstavelBackupTest\\Profiles";

// The temporary path ends in a backslash, so the name is appended directly.
std::string TempFolder(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

// Deletes only the files in the folder, then the folder itself; a folder that does not exist is
// simply skipped.
void RemoveFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") DeleteFileA((folder + "\\" + name).c_str());
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

// Returns plain files only, sorted so they can be compared with a sorted expected list.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

class OstavelDeletedProfiles : public ::testing::Test {
protected:
    // Starts from nothing even if an earlier run left keys or files behind, then makes a profile
    // named Keep current, so the profiles under test are not the current one.
    void SetUp() override {
        DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
        RemoveFolder(folder_);
        ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, kRoot));
        ASSERT_TRUE(store_.SelectRoot(kRoot));
        testing::PutString(kRoot, L"Keep", nullptr, L"kept");
        ASSERT_TRUE(store_.SetCurrentProfile("Keep"));
    }
    void TearDown() override {
        DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
        RemoveFolder(folder_);
    }

    // A profile of nested keys with values of every kind, text outside the
    // ANSI code page among them.
    void MakeRichProfile(const std::string& name) {
        std::string key = std::string(kRoot) + "\\" + name;
        testing::PutString(key, L"", nullptr, L"two\r\nlines \"quoted\" \\ end");
        testing::PutString(key, L"Layers\\\u0416\u0435\u043B\\\u4E2D\u6587", L"Name \u4E2D", L"\u017B\u00F3\u0142\u0107 \u4E2D\u6587");
        testing::PutValue(key, L"Layers", L"Count", REG_DWORD, {7, 0, 0, 0});
        testing::PutValue(key, L"Layers", L"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
        testing::PutValue(key, L"Layers\\Bits", L"Blob", REG_BINARY, {0, 255, 10, 13, 34, 92});
        // The count of 7 units keeps the embedded NULs, where a string length would stop at the
        // first one.
        testing::PutValue(key, L"Layers\\Bits", L"Paths", REG_MULTI_SZ, testing::Utf16Bytes(L"a\\b\0\u4E2D\0\0", 7));
        testing::PutValue(key, L"Layers\\Bits", L"Home", REG_EXPAND_SZ, testing::Utf16Bytes(L"%HOME%\\x", 9));
        testing::PutString(key, L"Layers\\Bits", L"quote\"and\\slash", L"");
        // Empty keys hold no values, so only the key tree itself records them.
        ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, key + "\\Empty\\Deeper"));
    }

    // Members are initialized in declaration order, so folder_ is set before deleted_ takes it.
    std::string folder_ = TempFolder("ostavel_backups");
    DeletedProfiles deleted_{folder_};
    std::vector<std::string> messages_;
    // Every message the store would show is recorded here, so a test can check that none came.
    ProfileStore store_{RootPathRules{"Software\\Veltrana\\", "\\Profiles"},
                        [this](const std::string& text) { messages_.push_back(text); }};
};

TEST_F(OstavelDeletedProfiles, DeletedProfilesComeBackKeyForKeyValueForValue) {
    // Names the store accepts: blanks, characters outside ASCII, < and >.
    const std::string names[] = {"Field Survey", "Gr\xF6\xDF" "e <\xC4>", "x"};
    const BackupTime times[] = {{2026, 12, 1, 9, 0, 0}, {2026, 12, 2, 9, 0, 0}, {2026, 12, 3, 9, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        MakeRichProfile(name);
        // A snapshot of the whole subtree, compared after the restore.
        testing::RegistryTree before = testing::ReadTree(std::string(kRoot) + "\\" + name);
        ASSERT_GT(before.size(), 4u);

        // Each round uses a time one day later, so the profile just backed up is the newest in the
        // list.
        BackupResult backup = deleted_.BackUp(store_, name, times[i]);
        ASSERT_TRUE(backup.written()) << static_cast<int>(backup.status) << " " << backup.error;
        // The backup must lie directly in the backup folder.
        EXPECT_EQ(backup.path.rfind(folder_ + "\\", 0), 0u);
        // The file is compared with the registry before the key is deleted; after the delete there
        // would be nothing to compare it with.
        EXPECT_TRUE(BackupMatchesRegistry(store_, name, backup.path));
        ASSERT_TRUE(store_.DeleteProfile(name));
        EXPECT_FALSE(store_.ProfileExists(name));

        std::vector<DeletedProfile> listed = deleted_.List(store_);
        // Backups from earlier rounds remain, so the count grows by one each round.
        ASSERT_EQ(listed.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(listed[0].profile_name, name);  // newest first
        EXPECT_EQ(listed[0].time.Seconds(), times[i].Seconds());
        EXPECT_EQ(listed[0].description, "two\r\nlines \"quoted\" \\ end");

        // Restored under its own name, the tree must equal the snapshot value for value.
        ASSERT_TRUE(deleted_.Restore(store_, listed[0], name));
        EXPECT_EQ(testing::ReadTree(std::string(kRoot) + "\\" + name), before);
    }
    // Under a new name, the same tree below it.
    std::vector<DeletedProfile> listed = deleted_.List(store_);
    // listed.back() is the oldest backup, the one of Field Survey; restored under another name, it
    // must rebuild the same tree below the new key.
    ASSERT_TRUE(deleted_.Restore(store_, listed.back(), "Field Survey 2"));
    EXPECT_EQ(testing::ReadTree(std::string(kRoot) + "\\Field Survey 2"),
              testing::ReadTree(std::string(kRoot) + "\\Field Survey"));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(OstavelDeletedProfiles, AnIncompleteOrUnwritableBackupStopsTheDelete) {
    MakeRichProfile("Survey");
    testing::RegistryTree before = testing::ReadTree(std::string(kRoot) + "\\Survey");
    const BackupTime time{2026, 12, 13, 8, 0, 0};

    // An export that stops after the first key.
    store_.UseRegistryEditor([](const std::string& parameters) {
        std::size_t start = parameters.find('"') + 1;
        std::string path = parameters.substr(start, parameters.find('"', start) - start);
        std::ofstream(path, std::ios::binary)
            << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" << kRoot << "\\Survey]\r\n@=\"two\r\n";
        return true;
    });
    BackupResult backup = deleted_.BackUp(store_, "Survey", time);
    EXPECT_EQ(backup.status, BackupResult::Status::Incomplete);
    // The incomplete file must not stay in the folder.
    EXPECT_TRUE(FilesIn(folder_).empty());

    // A registry editor that cannot be started.
    store_.UseRegistryEditor([](const std::string&) { return false; });
    EXPECT_EQ(deleted_.BackUp(store_, "Survey", time).status, BackupResult::Status::NotExported);
    EXPECT_TRUE(FilesIn(folder_).empty());
    store_.UseRegistryEditor({});

    // A folder nothing can be written into.
    {
        testing::UnwritableFolder unwritable(folder_);
        // Skips the rest of the test when the folder's permissions could not be set.
        if (!unwritable.made()) GTEST_SKIP() << "the folder could not be made unwritable here";
        backup = deleted_.BackUp(store_, "Survey", time);
        EXPECT_EQ(backup.status, BackupResult::Status::NoFile);
        // The system error from the failed file creation is carried in the result.
        EXPECT_NE(backup.error, static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_TRUE(FilesIn(folder_).empty());
    // None of these failures touched the profile in the registry.
    EXPECT_EQ(testing::ReadTree(std::string(kRoot) + "\\Survey"), before);
}

TEST_F(OstavelDeletedProfiles, StartKeepsTheNewestFiftyOfNinetyDays) {
    // The backups and two other files are made directly in the folder, and Prune judges them by
    // name and time.
    CreateDirectoryA(folder_.c_str(), nullptr);
    const BackupTime now{2026, 12, 13, 12, 0, 0};
    // Files whose names do not parse as backups stay.
    std::vector<std::string> expected_kept = {"notes.txt", "Other.arg"};
    auto make = [&](const std::string& file_name) { std::ofstream(folder_ + "\\" + file_name) << "x"; };
    make("notes.txt");
    make("Other.arg");
    // 55 from the last days of November and December: the 5 oldest of them go.
    for (int i = 0; i < 55; ++i) {
        // i from 0 to 12 gives December 13 down to 1, 13 to 42 gives November 30 down to 1, and 43
        // to 54 gives October 31 down to 20. P0 is the newest, so P50 to P54 fall beyond the
        // newest fifty.
        BackupTime time = i <= 12   ? BackupTime{2026, 12, 13 - i, 10, 0, 0}
                          : i <= 42 ? BackupTime{2026, 11, 30 - (i - 13), 10, 0, 0}
                                    : BackupTime{2026, 10, 31 - (i - 43), 10, 0, 0};
        std::string name = BackupFileName("P" + std::to_string(i), time, 1);
        make(name);
        if (i < 50) expected_kept.push_back(name);
    }
    // Older than 90 days, one second past the limit, and exactly at it.
    make(BackupFileName("Old", BackupTime{2025, 1, 1, 0, 0, 0}, 1));
    // Now minus 90 days is September 14 at 12:00:00, so 11:59:59 is one second too old and goes
    // with Old; the count is the five beyond fifty plus these two.
    make(BackupFileName("Limit", BackupTime{2026, 9, 14, 11, 59, 59}, 1));
    EXPECT_EQ(deleted_.Prune(now), 5 + 2);
    std::sort(expected_kept.begin(), expected_kept.end());
    EXPECT_EQ(FilesIn(folder_), expected_kept);

    // With fewer backups, only the age counts: ninety days to the second stays.
    RemoveFolder(folder_);
    CreateDirectoryA(folder_.c_str(), nullptr);
    // Exactly 90 days old and the only backup, far below fifty, so it stays.
    make(BackupFileName("Limit", BackupTime{2026, 9, 14, 12, 0, 0}, 1));
    EXPECT_EQ(deleted_.Prune(now), 0);
}

// The link as the shell reads it back.
struct LinkContents {
    // Fields stay empty, and icon_index stays -1, when the shell cannot read them.
    std::wstring target, arguments, working_folder, icon;
    int icon_index = -1;
};

// Reads the link through the shell's own link object; if creating or loading it fails, the
// contents come back empty.
LinkContents ReadLink(const std::wstring& path) {
    LinkContents contents;
    support::com_ptr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
        return contents;
    support::com_ptr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())) || FAILED(file->Load(path.c_str(), STGM_READ)))
        return contents;
    wchar_t text[MAX_PATH * 2];
    // SLGP_RAWPATH returns the path as stored, without expanding environment variables.
    if (SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) contents.target = text;
    if (SUCCEEDED(link->GetArguments(text, MAX_PATH * 2))) contents.arguments = text;
    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 2))) contents.working_folder = text;
    if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH * 2, &contents.icon_index))) contents.icon = text;
    return contents;
}

TEST_F(OstavelDeletedProfiles, DesktopShortcutStartsTheHostUnderTheProfile) {
    // The shell link object is a COM object, so COM is set up on this thread for the length of the
    // test.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::string desktop = TempFolder("ostavel_desktop");
    RemoveFolder(desktop);
    CreateDirectoryA(desktop.c_str(), nullptr);
    const std::string name = "Field Survey \xC4";
    // The profile exists only as a key whose default value is empty.
    testing::PutString(kRoot, support::ansi_to_wide(name), nullptr, L"");

    ShortcutPlanResult planned = PlanDesktopShortcut(store_, name, support::ansi_to_wide(desktop));
    ASSERT_EQ(planned.status, ShortcutPlanResult::Status::Planned);
    const ShortcutPlan& plan = planned.plan;
    // The link name is the root with the rule's prefix and suffix taken off, then " - " and the
    // profile name.
    EXPECT_EQ(plan.link_path, support::ansi_to_wide(desktop + "\\OstavelBackupTest - " + name + ".lnk"));
    ASSERT_EQ(SaveShortcut(plan), S_OK);

    // The same executable and switch as the start button: vlt.exe beside this test.
    char found[MAX_PATH];
    // With no path given, SearchPathA looks in the usual places, starting with the executable's
    // folder, so it finds the vlt.exe placed beside the test.
    ASSERT_NE(SearchPathA(nullptr, "vlt.exe", nullptr, MAX_PATH, found, nullptr), 0u);
    LinkContents link = ReadLink(plan.link_path);
    EXPECT_EQ(link.target, support::ansi_to_wide(found));
    // The profile name is quoted after /P, so a name with blanks stays one argument.
    EXPECT_EQ(link.arguments, support::ansi_to_wide("/P\"" + name + "\""));
    std::string folder(found);
    // The working folder is the one holding vlt.exe: everything before the last backslash of its
    // path.
    EXPECT_EQ(link.working_folder, support::ansi_to_wide(folder.substr(0, folder.rfind('\\'))));
    EXPECT_EQ(link.icon, support::ansi_to_wide(found));
    EXPECT_EQ(link.icon_index, 0);

    // Started as the shell starts it, the stand-in host gets the profile switch.
    std::string record = TempFolder("ostavel_host_args.txt");
    DeleteFileA(record.c_str());
    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof(start);
    start.lpFile = plan.link_path.c_str();
    start.nShow = SW_SHOWNORMAL;
    EXPECT_TRUE(ShellExecuteExW(&start));
    std::string args;
    // Polls for up to about ten seconds (100 × 100 ms) until the started host has written its
    // arguments to the record file.
    for (int i = 0; i < 100 && args.empty(); ++i) {
        Sleep(100);
        std::ifstream in(record, std::ios::binary);
        args.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(args.find("/P\"" + name + "\""), std::string::npos) << args;
    DeleteFileA(record.c_str());

    // A desktop nothing can be written into: a clear failure, nothing made.
    DeleteFileW(plan.link_path.c_str());
    {
        testing::UnwritableFolder unwritable(desktop);
        if (unwritable.made()) {
            EXPECT_TRUE(FAILED(SaveShortcut(plan)));
            EXPECT_FALSE(FileExists(plan.link_path));
        }
    }
    // No product in the root: no shortcut.
    ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\OstavelPlainTest\\Profiles"));
    // This store is given no message sink.
    ProfileStore plain(RootPathRules{"Software\\", "\\Profiles"});
    ASSERT_TRUE(plain.SelectRoot("Software\\OstavelPlainTest\\Profiles"));
    EXPECT_EQ(PlanDesktopShortcut(plain, name, support::ansi_to_wide(desktop)).status,
              ShortcutPlanResult::Status::NoHost);
    // This key is removed here, because TearDown removes only the product key.
    DeleteKeyTree(HKEY_CURRENT_USER, "Software\\OstavelPlainTest");
    RemoveFolder(desktop);
    CoUninitialize();
}

}  // namespace
}  // namespace ostavel
