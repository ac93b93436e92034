// A failure thrown inside a dialog procedure while the dialog is on screen:
// the process lives on, the dialog either goes on working or closes with its
// failure value, and the guard has counted the failure.
#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/store/deleted_profiles.h"
#include "profile_manager/store/registry_keys.h"
#include "profile_manager/ui/main_window.h"
#include "profile_manager/ui/name_dialog.h"
#include "profile_manager/ui/resources.h"
#include "profile_manager/ui/restore_dialog.h"

#include "support/core/guarded_call.h"
#include "support/testing/allocation_faults.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace ostavel::ui {
namespace {

std::string DistFile(const char* name) {
    std::string path = std::string("Z:") + COMPANIONS_DIST + "/" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

class OstavelDialogFailure : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = LoadLibraryExA(DistFile("KaltremRes.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        Resources::Use(library_);
    }
    static void TearDownTestSuite() {
        Resources::Use(nullptr);
        FreeLibrary(library_);
    }
    static inline HMODULE library_ = nullptr;
};

// The visible top-level window of this thread's process with the title.
HWND WaitForDialog(const std::string& title) {
    for (int i = 0; i < 200; ++i) {
        if (HWND window = FindWindowA(nullptr, title.c_str()); window && IsWindowVisible(window)) return window;
        Sleep(25);
    }
    return nullptr;
}

TEST_F(OstavelDialogFailure, AFailedOkLeavesTheNameDialogWorking) {
    ASSERT_TRUE(library_);
    const std::string title = Resources::String(IDS_TITLE_COPY);
    std::atomic<bool> stayed{false};
    std::atomic<long> caught{-1};
    // Works the dialog from another thread, as a user would through the message queue.
    std::thread user([&] {
        HWND dialog = WaitForDialog(title);
        if (!dialog) return;
        SetDlgItemTextA(dialog, IDC_NAME, "Copied");
        long before = support::CaughtBoundaryFailures().load();
        // OK reads the fields: the first allocation of that fails.
        CompanionsFailAllocation(1);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        bool injected = CompanionsAllocationFailureInjected() != 0;
        CompanionsFailAllocation(0);
        caught = injected ? support::CaughtBoundaryFailures().load() - before : -1;
        stayed = IsWindow(dialog) && IsWindowVisible(dialog);
        // Pressed again, it closes with the name.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    NameDialog dialog(title, {}, {});
    bool confirmed = dialog.Run(nullptr);
    user.join();
    EXPECT_EQ(caught.load(), 1);
    EXPECT_TRUE(stayed.load());
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(dialog.name(), "Copied");
}

void CALLBACK CancelRestoreDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND dialog = FindWindowA(nullptr, "Restore Deleted Profile"))
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST_F(OstavelDialogFailure, AFailedStartClosesTheRestoreDialogWithItsFailureValue) {
    ASSERT_TRUE(library_);
    std::vector<DeletedProfile> backups(3);
    for (std::size_t i = 0; i < backups.size(); ++i) {
        backups[i].profile_name = "Profile number " + std::to_string(i) + " with a long name";
        backups[i].time = BackupTime{2026, 12, 13, 8, 0, static_cast<int>(i)};
    }
    // Every allocation of the dialog's start in turn: a failure in its
    // WM_INITDIALOG ends it with -1 (a refused dialog), one in a message sent
    // during the start leaves it showing; then one start succeeds. A timer of
    // this thread cancels whatever shows.
    long failures = 0;
    for (long nth = 1; nth < 300; ++nth) {
        long before = support::CaughtBoundaryFailures().load();
        UINT_PTR timer = SetTimer(nullptr, 0, 200, &CancelRestoreDialog);
        CompanionsFailAllocation(nth);
        RestoreDialog dialog(backups);
        bool chosen = dialog.Run(nullptr);
        bool injected = CompanionsAllocationFailureInjected() != 0;
        CompanionsFailAllocation(0);
        KillTimer(nullptr, timer);
        EXPECT_FALSE(chosen) << nth;
        if (!injected) break;
        EXPECT_EQ(support::CaughtBoundaryFailures().load(), before + 1) << nth;
        ++failures;
    }
    EXPECT_GT(failures, 0);
    std::printf("restore dialog start: %ld failure points swept\n", failures);
    EXPECT_EQ(FindWindowA(nullptr, "Restore Deleted Profile"), nullptr);
}

// The main window on screen, "Make Current" with each of its allocations
// failing in turn: the window stays, the registry holds the old or the new
// current profile and nothing else, and the label shows what it holds.
TEST_F(OstavelDialogFailure, AFailedCommandLeavesTheMainWindowShowingTheRegistry) {
    ASSERT_TRUE(library_);
    const char kProduct[] = "Software\\Veltrana\\OstavelDialogTest";
    const std::string root = std::string(kProduct) + "\\Profiles";
    DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
    for (const char* profile : {"Keep", "Test"}) ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, root + "\\" + profile));
    {
        support::unique_hkey key = OpenKey(HKEY_CURRENT_USER, root);
        ASSERT_TRUE(WriteStringValue(key.get(), nullptr, "Keep"));
    }
    auto current = [&] {
        support::unique_hkey key = OpenKey(HKEY_CURRENT_USER, root);
        return ReadStringValue(key.get(), nullptr).value_or("");
    };
    const std::string title = Resources::String(IDS_PROGRAM_TITLE);
    long swept = 0;
    std::atomic<bool> alive{true};
    std::thread user([&] {
        HWND window = WaitForDialog(title);
        if (!window) return;
        HWND list = GetDlgItem(window, IDC_PROFILE_LIST);
        LVITEMA item{};
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
        for (long nth = 1; nth < 100; ++nth) {
            {
                support::unique_hkey key = OpenKey(HKEY_CURRENT_USER, root);
                WriteStringValue(key.get(), nullptr, "Keep");
            }
            long before = support::CaughtBoundaryFailures().load();
            CompanionsFailAllocation(nth);
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_MAKE_CURRENT, BN_CLICKED), 0);
            bool injected = CompanionsAllocationFailureInjected() != 0;
            CompanionsFailAllocation(0);
            alive = alive && IsWindow(window) && IsWindowVisible(window);
            std::string now = current();
            char label[256] = {};
            GetDlgItemTextA(window, IDC_ROOT_LABEL, label, sizeof(label));
            EXPECT_TRUE(now == "Keep" || now == "Test") << nth << ": " << now;
            EXPECT_EQ(std::string(label).substr(std::string(label).find('\n') + 1), now) << nth;
            if (!injected) break;
            EXPECT_EQ(support::CaughtBoundaryFailures().load(), before + 1) << nth;
            ++swept;
        }
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    MainWindow window(RootPathRules{"Software\\Veltrana\\", "\\Profiles"}, root);
    window.Run();
    user.join();
    EXPECT_TRUE(alive.load());
    EXPECT_GT(swept, 0);
    EXPECT_EQ(current(), "Test");
    std::printf("make current in the main window: %ld failure points swept\n", swept);
    DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
}

}  // namespace
}  // namespace ostavel::ui
