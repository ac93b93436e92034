// Ostavel.exe driven as a user drives it, with the registry read back.
#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/store/profile_names.h"
#include "profile_manager/store/registry_keys.h"
#include "profile_manager/tests/program_driver.h"
#include "profile_manager/tests/unwritable_folder.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostavel {
namespace {

using testing::Click;
using testing::ItemText;
using testing::MessageText;
using testing::ProgramRun;
using testing::SetItemText;
using testing::WaitGone;

// The test's own product key; SetUp and TearDown delete it whole, so every test starts from the
// same root. kRoot is where Put, Get and Profiles work, and the two kOther constants form a second
// root for the root dialog tests.
const char kProduct[] = "Software\\Veltrana\\OstavelUiTest";
const char kRoot[] = "Software\\Veltrana\\OstavelUiTest\\Profiles";
const char kOtherProduct[] = "Software\\Veltrana\\OstavelUiOther";
const char kOtherRoot[] = "Software\\Veltrana\\OstavelUiOther\\Profiles";
// The root's product part, as the command line names it and the label shows it.
const char kArgument[] = "Veltrana\\OstavelUiTest";

// A Windows path of a file in the build's dist folder.
std::string DistFile(const char* name) {
    // Prefixes the drive letter and the build-time COMPANIONS_DIST folder, then turns every
    // forward slash into a backslash. For a dist folder "/b/dist" and name "Ostavel.exe" the text
    // "Z:/b/dist/Ostavel.exe" becomes "Z:\b\dist\Ostavel.exe".
    std::string path = std::string("Z:") + COMPANIONS_DIST + "/" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The file dialogs' name box, whichever form of the dialog the system shows.
void TypeFileName(HWND file_dialog, const std::string& path) {
    // Both identifiers are tried: one the dialog lacks is skipped by the GetDlgItem check, and if
    // both exist both get the path.
    for (int id : {1148 /* combo box with edit */, 1152 /* edit */})
        if (GetDlgItem(file_dialog, id)) SetItemText(file_dialog, id, path);
}

// Where the program keeps deleted profiles: the user's application data.
std::string BackupsFolder() {
    char folder[MAX_PATH];
    // CSIDL_APPDATA gives the user's roaming application data folder; the subfolder is appended as
    // text and need not exist.
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    return std::string(folder) + "\\Veltrana\\Ostavel\\Deleted profiles";
}

// Bare file names, without the folder, of every ".arg" file in the backups folder. A missing
// folder or no match makes FindFirstFileA fail, giving an empty list; otherwise the do-while
// pushes the first match before asking for the next.
std::vector<std::string> BackupFiles() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((BackupsFolder() + "\\*.arg").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

void RemoveBackups() {
    // Names from BackupFiles carry no folder, so it is joined back on; the folder itself and files
    // with other extensions stay.
    for (const std::string& name : BackupFiles()) DeleteFileA((BackupsFolder() + "\\" + name).c_str());
}

std::string TempFolder() {
    char folder[MAX_PATH];
    // GetTempPathA returns the folder with a trailing backslash, which is why callers append bare
    // file names such as "ostavel_ui_export.arg".
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

void WriteTextFile(const std::string& path, const std::string& text) {
    // CREATE_ALWAYS empties an existing file first, so the file ends up holding exactly `text`,
    // with no terminating zero; its size is then text.size().
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(handle);
}

// Each test runs against a root holding profiles "Keep" and "Test" ("Test" with Deep\Deeper\Colour
// = "blue"), "Keep" recorded as current, no recent-roots key and no backups. Start must run first
// in a test: it sets main_, which Answer, Done, Select, NameDialog and ImportDialog all rely on.
class OstavelProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Loaded as a data file only, so that String can read its string table for the expected
        // texts; nothing in it runs.
        library_ = LoadLibraryExA(DistFile("KaltremRes.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // With no window manager on the test display, Wine waits two seconds
        // for one each time a window with a frame hides. The program's windows
        // go unmanaged here; nothing else about them changes.
        support::unique_hkey wine = CreateKey(HKEY_CURRENT_USER, kWineSettings);
        // Wine keys this setting by executable name, so the copies of Ostavel.exe started from
        // temporary folders in later tests get it too.
        WriteStringValue(wine.get(), "Managed", "N");
    }
    static void TearDownTestSuite() {
        FreeLibrary(library_);
        // Removes the whole AppDefaults entry for Ostavel.exe, not just the X11 Driver subkey
        // written at suite start.
        DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\Ostavel.exe");
    }
    static constexpr char kWineSettings[] = "Software\\Wine\\AppDefaults\\Ostavel.exe\\X11 Driver";

    void SetUp() override {
        // Without the library every String call would give an empty text, so each test stops here
        // instead.
        ASSERT_TRUE(library_);
        // Leftovers of an earlier, interrupted run are cleared before the fresh profiles are
        // written.
        DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
        DeleteKeyTree(HKEY_CURRENT_USER, kOtherProduct);
        DeleteKeyTree(HKEY_CURRENT_USER, String(IDS_RECENT_ROOTS_KEY));
        RemoveBackups();
        Put("Keep", nullptr, "kept profile");
        Put("Test", nullptr, "test profile");
        Put("Test\\Deep\\Deeper", "Colour", "blue");
        // An empty key writes the root's own default value; the program reads it as the name of
        // the current profile, as the make-current step later checks through Get("", nullptr).
        Put("", nullptr, "Keep");
    }
    void TearDown() override {
        // The default root's product key, which a test may have spelled otherwise.
        const std::string default_root = String(IDS_DEFAULT_ROOT);
        // rfind cuts off the last path component: for a default root "A\B\Profiles" the key
        // deleted is "A\B". Tests that start without an argument, or spell that root in upper
        // case, create keys under it.
        DeleteKeyTree(HKEY_CURRENT_USER, default_root.substr(0, default_root.rfind('\\')));
        DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
        DeleteKeyTree(HKEY_CURRENT_USER, kOtherProduct);
        DeleteKeyTree(HKEY_CURRENT_USER, String(IDS_RECENT_ROOTS_KEY));
        RemoveBackups();
    }

    static std::string String(int id) {
        char text[4100] = {};
        // LoadStringA copies at most the buffer's length and returns the count copied, zero when
        // the id is missing; a non-positive count yields an empty string.
        int length = LoadStringA(library_, static_cast<UINT>(id), text, sizeof(text));
        return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    static std::string Filled(int id, const std::string& value) {
        std::string text = String(id);
        // Only the first "%s" is replaced; a text without one comes back unchanged. For
        // IDS_NAME_FORBIDDEN and "a.b" the "%s" becomes "a.b", matching the message the program
        // shows.
        std::size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, value);
        return text;
    }
    static void Put(const std::string& key, const char* value, const std::string& data,
                    const char* root = kRoot) {
        // An empty key means the root itself, and a null value names the key's default value. A
        // failed ASSERT records a fatal failure and returns from this helper only.
        support::unique_hkey k = CreateKey(HKEY_CURRENT_USER, key.empty() ? root : std::string(root) + "\\" + key);
        ASSERT_TRUE(k);
        ASSERT_TRUE(WriteStringValue(k.get(), value, data));
    }
    static std::optional<std::string> Get(const std::string& key, const char* value) {
        // Always reads under kRoot; gives nullopt when the key cannot be opened, which is what
        // EXPECT_FALSE(Get(...)) relies on to see a profile gone.
        support::unique_hkey k = OpenKey(HKEY_CURRENT_USER, key.empty() ? kRoot : std::string(kRoot) + "\\" + key);
        if (!k) return std::nullopt;
        return ReadStringValue(k.get(), value);
    }
    static std::vector<std::string> Profiles() {
        std::vector<std::string> names;
        support::unique_hkey root = OpenKey(HKEY_CURRENT_USER, kRoot);
        // Subkeys are read by index until SubkeyName gives none; a missing root leaves `root`
        // empty, so the loop never runs and the list is empty.
        for (DWORD i = 0; root; ++i) {
            std::optional<std::string> name = SubkeyName(root.get(), i);
            if (!name) break;
            names.push_back(*name);
        }
        return names;
    }

    // Starts the program on the test root and waits for its main window.
    HWND Start(ProgramRun& run) {
        // The program was already started by ProgramRun's constructor; this only waits for the
        // window with the program's title and keeps it in main_, null if none came.
        main_ = run.WaitForWindow(String(IDS_PROGRAM_TITLE));
        return main_;
    }
    // The message box that the last action brought up: its text, after pressing `button`.
    std::string Answer(ProgramRun& run, int button) {
        // Message boxes carry the program's title, as the main window does, which is why main_
        // goes in alongside the title.
        HWND box = run.WaitForWindow(String(IDS_PROGRAM_TITLE), {main_});
        // A text no real message has, so the EXPECT_EQ around the call fails and shows it.
        if (!box) return "<no message box>";
        std::string text = MessageText(box);
        Click(box, button);
        // The box must be gone and the main window idle again before the caller looks at the
        // registry.
        Done(box);
        return text;
    }
    // Waits for the dialog to close and for the main window to finish what it
    // then does (registry editor runs block its thread until they end).
    bool Done(HWND dialog) {
        // A dialog still on screen makes this false at once, without the message round trip.
        if (!WaitGone(dialog)) return false;
        DWORD_PTR result = 0;
        // SendMessageTimeoutA returns only once the main window's thread handles WM_NULL, that is,
        // once it is back in a message loop, so the registry is read after the action. SMTO_BLOCK
        // keeps the test thread from handling other messages meanwhile; after 60000 ms it gives up
        // and returns zero.
        return SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &result) != 0;
    }
    void Select(ProgramRun& run, const std::string& name) {
        HWND list = GetDlgItem(main_, IDC_PROFILE_LIST);
        std::vector<std::string> texts = testing::ListTexts(list, run.id());
        // Matching is exact and case-sensitive, and the first equal entry is selected; an absent
        // name records a fatal failure and returns without selecting anything.
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == name) {
                ASSERT_TRUE(testing::SelectListItem(list, run.id(), static_cast<int>(i)));
                return;
            }
        FAIL() << "no list entry " << name;
    }
    // Opens the name dialog with `command`, fills it and presses OK.
    HWND NameDialog(ProgramRun& run, int command, int title, const std::string& name,
                    const std::string& description) {
        // OK is pressed but not waited for: callers follow with Done when success is expected, or
        // with Answer when a message box should come. Null when no window with the title's text
        // appears.
        Click(main_, command);
        HWND dialog = run.WaitForWindow(String(title));
        if (!dialog) return nullptr;
        SetItemText(dialog, IDC_NAME, name);
        SetItemText(dialog, IDC_DESCRIPTION_EDIT, description);
        Click(dialog, IDOK);
        return dialog;
    }

    // The import command with `file` chosen in the open-file dialog: the name dialog that follows.
    HWND ImportDialog(ProgramRun& run, const std::string& file) {
        Click(main_, IDC_IMPORT);
        // "Open" is the system file dialog's own caption, not a library string.
        HWND open = run.WaitForWindow("Open");
        if (!open) return nullptr;
        TypeFileName(open, file);
        Click(open, IDOK);
        // The open dialog must be gone before the name dialog is looked for.
        if (!WaitGone(open)) return nullptr;
        return run.WaitForWindow(String(IDS_TITLE_IMPORT));
    }

    // library_ is shared by every test of the suite and loaded once in SetUpTestSuite; main_
    // belongs to the running test and is set by Start.
    static inline HMODULE library_ = nullptr;
    HWND main_ = nullptr;
};

TEST_F(OstavelProgram, NewCopyRenameDeleteAndMakeCurrent) {
    ProgramRun run(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(Start(run));
    HWND list = GetDlgItem(main_, IDC_PROFILE_LIST);
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Keep", "Test"}));
    // The label is IDS_ROOT_LABEL, the root as given on the command line, a newline and the
    // current profile's name, here "Keep" from SetUp.
    EXPECT_EQ(ItemText(main_, IDC_ROOT_LABEL), String(IDS_ROOT_LABEL) + kArgument + "\nKeep");

    // New, with a description over two lines.
    HWND dialog = NameDialog(run, IDC_NEW, IDS_TITLE_NEW, "Fresh", "line one\r\nline two");
    // Done runs only when the dialog appeared, so a missing dialog fails the assertion without
    // waiting.
    ASSERT_TRUE(dialog && Done(dialog));
    // The description is stored as the profile key's default value, with its CR LF kept as typed.
    EXPECT_EQ(Get("Fresh", nullptr), "line one\r\nline two");
    // A new name is appended, not sorted in.
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Keep", "Test", "Fresh"}));
    EXPECT_EQ(ItemText(main_, IDC_DESCRIPTION), "line one\r\nline two");

    // Names the dialog refuses, each with its message; the dialog stays.
    struct Refusal {
        const char* name;
        std::string message;
    };
    // An empty name, and names with "." or "=": each refusal's message is compared whole, the
    // forbidden name filled into its text.
    const Refusal refusals[] = {{"", String(IDS_NAME_EMPTY)},
                                {"a.b", Filled(IDS_NAME_FORBIDDEN, "a.b")},
                                {"x=y", Filled(IDS_NAME_FORBIDDEN, "x=y")}};
    for (const Refusal& refusal : refusals) {
        dialog = NameDialog(run, IDC_NEW, IDS_TITLE_NEW, refusal.name, "");
        ASSERT_TRUE(dialog);
        // Answer presses OK on the message box; the name dialog must still be open afterwards, so
        // it is cancelled by hand before the next round.
        EXPECT_EQ(Answer(run, IDOK), refusal.message);
        EXPECT_TRUE(IsWindowVisible(dialog));
        Click(dialog, IDCANCEL);
        ASSERT_TRUE(WaitGone(dialog));
    }
    // New over the current profile, in another letter case: refused, nothing changes.
    dialog = NameDialog(run, IDC_NEW, IDS_TITLE_NEW, "KEEP", "other");
    EXPECT_EQ(Answer(run, IDOK), String(IDS_CURRENT_NOT_CHANGEABLE));
    EXPECT_EQ(Get("Keep", nullptr), "kept profile");

    // Copy.
    Select(run, "Test");
    // "Test" is copied with its whole subtree; the new description goes on the copy, and the
    // source keeps its own.
    dialog = NameDialog(run, IDC_COPY, IDS_TITLE_COPY, "Copied", "a copy");
    ASSERT_TRUE(dialog && Done(dialog));
    EXPECT_EQ(Get("Copied\\Deep\\Deeper", "Colour"), "blue");
    EXPECT_EQ(Get("Copied", nullptr), "a copy");

    // Rename "Test" to "TEST": asks to overwrite, then keeps the contents under the new spelling.
    Select(run, "Test");
    Click(main_, IDC_RENAME);
    dialog = run.WaitForWindow(String(IDS_TITLE_RENAME));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ItemText(dialog, IDC_NAME), "Test");
    EXPECT_EQ(ItemText(dialog, IDC_DESCRIPTION_EDIT), "test profile");
    SetItemText(dialog, IDC_NAME, "TEST");
    Click(dialog, IDOK);
    // "TEST" and "Test" name the same key, so the program asks to overwrite; Yes lets it go ahead.
    EXPECT_EQ(Answer(run, IDYES), Filled(IDS_CONFIRM_OVERWRITE, "TEST"));
    ASSERT_TRUE(Done(dialog));
    std::vector<std::string> names = Profiles();
    // Exactly one entry in the new spelling and none in the old: the key was renamed, not merged
    // or duplicated. PrintToString shows all names if the count is off.
    EXPECT_EQ(std::count(names.begin(), names.end(), "TEST"), 1) << ::testing::PrintToString(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Test"), 0);
    EXPECT_EQ(Get("TEST\\Deep\\Deeper", "Colour"), "blue");

    // Rename to the same name changes only the description.
    Select(run, "TEST");
    dialog = NameDialog(run, IDC_RENAME, IDS_TITLE_RENAME, "TEST", "described again");
    ASSERT_TRUE(dialog && Done(dialog));
    // The same name again leaves the key where it is and replaces only its default value.
    EXPECT_EQ(Get("TEST", nullptr), "described again");
    EXPECT_EQ(ItemText(main_, IDC_DESCRIPTION), "described again");

    // Delete: refused for the current profile, confirmed for another.
    Select(run, "Keep");
    Click(main_, IDC_DELETE);
    // "Keep" is current, so the delete is refused with an OK-only message and the key stays.
    EXPECT_EQ(Answer(run, IDOK), String(IDS_CURRENT_NOT_CHANGEABLE));
    EXPECT_TRUE(Get("Keep", nullptr));
    Select(run, "Copied");
    Click(main_, IDC_DELETE);
    EXPECT_EQ(Answer(run, IDYES), String(IDS_CONFIRM_DELETE));
    // Polls up to 50 × 100 ms = 5 seconds for the key to go before the final check.
    for (int i = 0; i < 50 && Get("Copied", nullptr); ++i) Sleep(100);
    EXPECT_FALSE(Get("Copied", nullptr));

    // Make current.
    Select(run, "Fresh");
    // Make current opens no dialog, so the root's default value is polled for up to 5 seconds.
    Click(main_, IDC_MAKE_CURRENT);
    for (int i = 0; i < 50 && Get("", nullptr) != "Fresh"; ++i) Sleep(100);
    EXPECT_EQ(Get("", nullptr), "Fresh");
    // The label's last line follows the new current profile, and the start button is enabled for
    // it.
    EXPECT_EQ(ItemText(main_, IDC_ROOT_LABEL), String(IDS_ROOT_LABEL) + kArgument + "\nFresh");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main_, IDC_START_HOST)));
}

TEST_F(OstavelProgram, RootDialogKeepsRecentRootsWithoutDuplicates) {
    // The other root exists with one profile "Other" and no current profile recorded on it.
    Put("Other", nullptr, "", kOtherRoot);
    {
        // Recent roots are values Key0, Key1 and on, each a full root path, Key0 first; the block
        // closes the key before the program starts.
        support::unique_hkey recent = CreateKey(HKEY_CURRENT_USER, String(IDS_RECENT_ROOTS_KEY));
        WriteStringValue(recent.get(), "Key0", kRoot);
        WriteStringValue(recent.get(), "Key1", kOtherRoot);
    }
    ProgramRun run(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(Start(run));

    Click(main_, IDC_CHOOSE_ROOT);
    HWND dialog = run.WaitForWindow("Profile Root");
    ASSERT_TRUE(dialog);
    // The combo shows the current root in its short form, with the fixed prefix and suffix shown
    // as separate labels around it.
    EXPECT_EQ(ItemText(dialog, IDC_ROOT_COMBO), kArgument);
    EXPECT_EQ(ItemText(dialog, IDC_ROOT_PREFIX_TEXT), "HKEY_CURRENT_USER\\" + String(IDS_ROOT_PREFIX));
    EXPECT_EQ(ItemText(dialog, IDC_ROOT_SUFFIX_TEXT), String(IDS_ROOT_SUFFIX));

    // An unknown root is refused and the dialog stays.
    SetItemText(dialog, IDC_ROOT_COMBO, "NoSuchProduct");
    Click(dialog, IDOK);
    HWND box = run.WaitForWindow(String(IDS_PROGRAM_TITLE), {main_});
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageText(box), String(IDS_NO_SUCH_ROOT));
    Click(box, IDOK);
    WaitGone(box);
    EXPECT_TRUE(IsWindowVisible(dialog));

    // A known root, typed in another form, moves to the front and is listed once.
    SetItemText(dialog, IDC_ROOT_COMBO, " /veltrana/ostaveluiother/ ");
    Click(dialog, IDOK);
    ASSERT_TRUE(Done(dialog));
    support::unique_hkey recent = OpenKey(HKEY_CURRENT_USER, String(IDS_RECENT_ROOTS_KEY));
    ASSERT_TRUE(recent);
    // The chosen root is now Key0, the former Key0 moved to Key1, and no Key2 was added, so the
    // root is listed once.
    EXPECT_EQ(ReadStringValue(recent.get(), "Key0"), kOtherRoot);
    EXPECT_EQ(ReadStringValue(recent.get(), "Key1"), kRoot);
    EXPECT_FALSE(ReadStringValue(recent.get(), "Key2"));
    EXPECT_EQ(testing::ListTexts(GetDlgItem(main_, IDC_PROFILE_LIST), run.id()), std::vector<std::string>{"Other"});
    EXPECT_EQ(ItemText(main_, IDC_ROOT_LABEL).rfind(String(IDS_ROOT_LABEL), 0), 0u);
    // The label takes the registry's spelling of the root, not the typed lower case, and ends in a
    // bare newline since that root records no current profile.
    EXPECT_EQ(ItemText(main_, IDC_ROOT_LABEL), String(IDS_ROOT_LABEL) + "Veltrana\\OstavelUiOther\n");
}

TEST_F(OstavelProgram, SecondStartBringsTheFirstForward) {
    ProgramRun first(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(Start(first));
    // Minimized first, and polled for up to 50 × 50 ms, so that the restore caused by the second
    // start can be seen.
    ShowWindow(main_, SW_MINIMIZE);
    for (int i = 0; i < 50 && !IsIconic(main_); ++i) Sleep(50);
    ASSERT_TRUE(IsIconic(main_));
    ProgramRun second(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(second.started());
    // The second instance ends with code 0 within 15 seconds and never shows a window of its own.
    EXPECT_EQ(second.WaitForExit(15000), 0u);
    EXPECT_TRUE(second.Windows(String(IDS_PROGRAM_TITLE)).empty());
    EXPECT_EQ(first.Windows(String(IDS_PROGRAM_TITLE)).size(), 1u);
    // WaitForExit(0) gives STILL_ACTIVE: the first instance is still running.
    EXPECT_EQ(first.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
    for (int i = 0; i < 50 && IsIconic(main_); ++i) Sleep(50);
    // The first window is polled for up to 2.5 seconds to leave the minimized state, and must then
    // be in the foreground.
    EXPECT_FALSE(IsIconic(main_)) << "the first window is restored";
    EXPECT_EQ(GetForegroundWindow(), main_);
}

TEST_F(OstavelProgram, UnknownRootArgumentEndsWithAMessage) {
    // An argument naming no root: the message is filled with the argument, and the program ends
    // with code 1 once it is dismissed.
    ProgramRun run(DistFile("Ostavel.exe"), "NoSuchProductXyz");
    ASSERT_TRUE(run.started());
    HWND box = run.WaitForWindow(String(IDS_PROGRAM_TITLE));
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageText(box), Filled(IDS_NO_SUCH_ROOT_ARGUMENT, "NoSuchProductXyz"));
    Click(box, IDOK);
    EXPECT_EQ(run.WaitForExit(10000), 1u);
}

TEST_F(OstavelProgram, SystemMenuCommandsAndDeletionWithoutACurrentProfile) {
    // An empty default value on the root records no current profile, so the label ends in a bare
    // newline.
    Put("", nullptr, "");
    ProgramRun run(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(Start(run));
    EXPECT_EQ(ItemText(main_, IDC_ROOT_LABEL), String(IDS_ROOT_LABEL) + kArgument + "\n");

    // Nothing can be deleted while no current profile is recorded.
    Select(run, "Test");
    // With no current profile recorded, deleting any profile is refused with the same message as
    // for the current one.
    Click(main_, IDC_DELETE);
    EXPECT_EQ(Answer(run, IDOK), String(IDS_CURRENT_NOT_CHANGEABLE));
    EXPECT_TRUE(Get("Test", nullptr));

    // The about box, with the web address as its link.
    PostMessageA(main_, WM_SYSCOMMAND, IDM_ABOUT_BOX, 0);
    // The command was posted, not sent: the about box is modal, and a sent message would hold the
    // test until the box closed.
    HWND about = run.WaitForWindow("About Ostavel");
    ASSERT_TRUE(about);
    // The link control's text is the library's web address string.
    EXPECT_EQ(ItemText(about, IDC_WEB_LINK), String(IDS_WEB_ADDRESS));
    Click(about, IDOK);
    ASSERT_TRUE(Done(about));

    // The root dialog from the system menu.
    PostMessageA(main_, WM_SYSCOMMAND, IDM_ROOT_DIALOG, 0);
    // Posted for the same reason as the about box; the root dialog's explanation comes from the
    // library.
    HWND root = run.WaitForWindow("Profile Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(ItemText(root, IDC_ROOT_EXPLANATION), String(IDS_ROOT_EXPLANATION));
    Click(root, IDCANCEL);
    ASSERT_TRUE(Done(root));
}

TEST_F(OstavelProgram, ExportAndImportThroughTheFileDialogs) {
    const std::string file = TempFolder() + "ostavel_ui_export.arg";
    const std::string foreign = TempFolder() + "ostavel_ui_foreign.arg";
    // The export target is deleted first, so the size check cannot pass on a file from an earlier
    // run.
    DeleteFileA(file.c_str());
    // A REGEDIT4 file whose only key lies under a different root, with a default value.
    WriteTextFile(foreign, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Elsewhere\\Profiles\\X]\r\n@=\"x\"\r\n");
    ProgramRun run(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(Start(run));

    Select(run, "Test");
    Click(main_, IDC_EXPORT);
    HWND save = run.WaitForWindow("Save As");
    ASSERT_TRUE(save);
    TypeFileName(save, file);
    Click(save, IDOK);
    ASSERT_TRUE(Done(save));
    HANDLE exported = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exported, INVALID_HANDLE_VALUE);
    // Only the size is checked here; the content is checked by importing the file back below.
    EXPECT_GT(GetFileSize(exported, nullptr), 100u);
    CloseHandle(exported);

    HWND dialog = ImportDialog(run, file);
    ASSERT_TRUE(dialog);
    // The name dialog proposes the file's name without folder and extension, and the description
    // read from the file.
    EXPECT_EQ(ItemText(dialog, IDC_NAME), "ostavel_ui_export");
    EXPECT_EQ(ItemText(dialog, IDC_DESCRIPTION_EDIT), "test profile");
    SetItemText(dialog, IDC_NAME, "Imported");
    Click(dialog, IDOK);
    ASSERT_TRUE(Done(dialog));
    EXPECT_EQ(Get("Imported\\Deep\\Deeper", "Colour"), "blue");
    EXPECT_EQ(Get("Imported", nullptr), "test profile");
    // The source profile is left as it was.
    EXPECT_EQ(Get("Test", nullptr), "test profile");

    // A file from another root imports nothing.
    dialog = ImportDialog(run, foreign);
    ASSERT_TRUE(dialog);
    SetItemText(dialog, IDC_NAME, "Foreign");
    Click(dialog, IDOK);
    // The file names another root, so the import fails with IDS_IMPORT_FAILED and no key is made.
    EXPECT_EQ(Answer(run, IDOK), String(IDS_IMPORT_FAILED));
    EXPECT_FALSE(Get("Foreign", nullptr));
    DeleteFileA(file.c_str());
    DeleteFileA(foreign.c_str());
}

TEST_F(OstavelProgram, TheListKeepsItsOrderAndFollowsFailures) {
    // "Alpha" is written before the start and is listed first, ahead of SetUp's two profiles.
    Put("Alpha", nullptr, "first");
    ProgramRun run(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(Start(run));
    HWND list = GetDlgItem(main_, IDC_PROFILE_LIST);
    ASSERT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Alpha", "Keep", "Test"}));

    // A renamed entry keeps its place (and stays selected).
    Select(run, "Alpha");
    HWND dialog = NameDialog(run, IDC_RENAME, IDS_TITLE_RENAME, "Zulu", "first");
    ASSERT_TRUE(dialog && Done(dialog));
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Zulu", "Keep", "Test"}));
    // Index 0: the renamed entry is still selected.
    EXPECT_EQ(testing::SelectedListItem(list), 0);
    // A copy is appended; a deleted entry goes.
    dialog = NameDialog(run, IDC_COPY, IDS_TITLE_COPY, "Beta", "");
    ASSERT_TRUE(dialog && Done(dialog));
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Zulu", "Keep", "Test", "Beta"}));
    Select(run, "Zulu");
    Click(main_, IDC_DELETE);
    EXPECT_EQ(Answer(run, IDYES), String(IDS_CONFIRM_DELETE));
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Keep", "Test", "Beta"}));

    // Another program removes "Test" and adds "Extra"; copying the vanished
    // profile fails, and the list then shows the registry as it is.
    Select(run, "Test");
    // The registry changes behind the program's back while "Test" is selected in its list.
    DeleteKeyTree(HKEY_CURRENT_USER, std::string(kRoot) + "\\Test");
    Put("Extra", nullptr, "");
    dialog = NameDialog(run, IDC_COPY, IDS_TITLE_COPY, "Gone", "");
    ASSERT_TRUE(dialog && Done(dialog));
    // After the failed copy the list is read again: "Test" is gone, "Extra" follows "Beta", and no
    // "Gone" profile was made.
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Keep", "Beta", "Extra"}));
    EXPECT_FALSE(Get("Gone", nullptr));
}

TEST_F(OstavelProgram, ButtonsFollowTheRootAndTheSelection) {
    // A root that names neither product: the start button stays disabled,
    // and neither a double click nor the start command does anything.
    const char kPlainProduct[] = "Software\\OstavelUiPlain";
    const char kPlainRoot[] = "Software\\OstavelUiPlain\\Profiles";
    // Cleared first, since TearDown does not delete this product; the test deletes it again at its
    // end.
    DeleteKeyTree(HKEY_CURRENT_USER, kPlainProduct);
    Put("Only", nullptr, "", kPlainRoot);
    {
        // "OstavelUiPlain" is the short form of kPlainRoot, the root this run works on.
        ProgramRun run(DistFile("Ostavel.exe"), "OstavelUiPlain");
        ASSERT_TRUE(Start(run));
        // The first entry is selected at start, so every selection-based button is enabled.
        EXPECT_EQ(testing::SelectedListItem(GetDlgItem(main_, IDC_PROFILE_LIST)), 0);
        for (int id : {IDC_MAKE_CURRENT, IDC_COPY, IDC_RENAME, IDC_DELETE, IDC_EXPORT, IDC_IMPORT, IDC_NEW})
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main_, id))) << id;
        // The start button stays disabled although a profile is selected.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main_, IDC_START_HOST)));
        testing::DoubleClick(GetDlgItem(main_, IDC_PROFILE_LIST), 10, 6);
        Click(main_, IDC_START_HOST);
        // Waits 1.5 seconds, then expects the main window as the program's only visible window:
        // neither action opened anything.
        Sleep(1500);
        EXPECT_EQ(run.VisibleWindows(), std::vector<HWND>{main_});
    }
    // The same on a product's root: the double click starts the host (not
    // found here, so the system's message says so).
    {
        ProgramRun run(DistFile("Ostavel.exe"), kArgument);
        ASSERT_TRUE(Start(run));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main_, IDC_START_HOST)));
        testing::DoubleClick(GetDlgItem(main_, IDC_PROFILE_LIST), 10, 6);
        // No vlt.exe sits beside the dist program, so the start fails and the message box text
        // begins with "vlt.exe :  ".
        EXPECT_EQ(Answer(run, IDOK).rfind("vlt.exe :  ", 0), 0u);
    }
    // Without profiles nothing is selected: only import, new and the root remain.
    DeleteKeyTree(HKEY_CURRENT_USER, std::string(kPlainRoot) + "\\Only");
    {
        ProgramRun run(DistFile("Ostavel.exe"), "OstavelUiPlain");
        ASSERT_TRUE(Start(run));
        for (int id : {IDC_MAKE_CURRENT, IDC_COPY, IDC_RENAME, IDC_DELETE, IDC_EXPORT, IDC_START_HOST})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main_, id))) << id;
        for (int id : {IDC_IMPORT, IDC_NEW, IDC_CHOOSE_ROOT}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main_, id))) << id;
    }
    DeleteKeyTree(HKEY_CURRENT_USER, kPlainProduct);
}

TEST_F(OstavelProgram, StartWithoutArgumentUsesTheDefaultRoot) {
    const std::string path = String(IDS_DEFAULT_ROOT);
    const std::string prefix = String(IDS_ROOT_PREFIX), suffix = String(IDS_ROOT_SUFFIX);
    // The default root must begin with the prefix; the short name is the text between prefix and
    // suffix. For a 9-character prefix, a 9-character suffix and a 25-character path, substr(9, 7)
    // gives the 7 characters in between, and product drops the last 9.
    ASSERT_EQ(path.rfind(prefix, 0), 0u);
    const std::string short_name = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    const std::string product = path.substr(0, path.size() - suffix.size());
    // Deleting the product key removes the default root, so the first run must make it.
    DeleteKeyTree(HKEY_CURRENT_USER, product);
    {
        // A missing default root is made, and shown.
        ProgramRun run(DistFile("Ostavel.exe"), "");
        ASSERT_TRUE(Start(run));
        EXPECT_TRUE(OpenKey(HKEY_CURRENT_USER, path));
        EXPECT_EQ(ItemText(main_, IDC_ROOT_LABEL), String(IDS_ROOT_LABEL) + short_name + "\n");
        EXPECT_TRUE(testing::ListTexts(GetDlgItem(main_, IDC_PROFILE_LIST), run.id()).empty());
    }
    // The key in another letter case than the library's text: copying still
    // works (the exported file names the key the registry's way).
    DeleteKeyTree(HKEY_CURRENT_USER, product);
    std::string upper = path;
    // Upper-cases everything after the prefix, so the short name and the suffix differ in case
    // from the library's text while the prefix stays as it is.
    for (std::size_t i = prefix.size(); i < upper.size(); ++i) upper[i] = static_cast<char>(toupper(upper[i]));
    // Keys are created in this spelling, which the registry then keeps and reports.
    Put("Keep", nullptr, "", upper.c_str());
    Put("Test\\Sub", "v", "1", upper.c_str());
    Put("", nullptr, "Keep", upper.c_str());
    {
        ProgramRun run(DistFile("Ostavel.exe"), "");
        ASSERT_TRUE(Start(run));
        Select(run, "Test");
        HWND dialog = NameDialog(run, IDC_COPY, IDS_TITLE_COPY, "Copied", "");
        ASSERT_TRUE(dialog && Done(dialog));
        // Opened with the library's spelling; registry lookups ignore case, so this finds the key
        // created in upper case.
        support::unique_hkey copied = OpenKey(HKEY_CURRENT_USER, path + "\\Copied\\Sub");
        ASSERT_TRUE(copied);
        EXPECT_EQ(ReadStringValue(copied.get(), "v"), "1");
        EXPECT_EQ(testing::ListTexts(GetDlgItem(main_, IDC_PROFILE_LIST), run.id()),
                  (std::vector<std::string>{"Keep", "Test", "Copied"}));

        // A file that names the root as the registry spells it (as the
        // registry editor writes the keys it lists) imports.
        std::optional<std::string> spelled = ActualKeyPath(HKEY_CURRENT_USER, path);
        ASSERT_TRUE(spelled);
        // The spelling found must differ from the library's, as the keys were created in upper
        // case.
        ASSERT_NE(*spelled, path);
        const std::string file = TempFolder() + "ostavel_ui_spelled.arg";
        std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + *spelled + "\\Filed]\r\n@=\"filed\"\r\n";
        WriteTextFile(file, text);
        dialog = ImportDialog(run, file);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(ItemText(dialog, IDC_DESCRIPTION_EDIT), "filed");
        // OK is pressed with the proposed name, the file's name without extension, which is the
        // key opened below.
        Click(dialog, IDOK);
        ASSERT_TRUE(Done(dialog));
        DeleteFileA(file.c_str());
        support::unique_hkey filed = OpenKey(HKEY_CURRENT_USER, path + "\\ostavel_ui_spelled");
        ASSERT_TRUE(filed);
        EXPECT_EQ(ReadStringValue(filed.get(), nullptr), "filed");
    }
    DeleteKeyTree(HKEY_CURRENT_USER, product);
}

TEST_F(OstavelProgram, RootDialogFallsBackToTheDefaultRoots) {
    const std::string prefix = String(IDS_ROOT_PREFIX), suffix = String(IDS_ROOT_SUFFIX);
    auto short_name = [&](const std::string& path) {
        return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    };
    const std::string first = String(IDS_DEFAULT_ROOT), second = String(IDS_SECOND_DEFAULT_ROOT);
    const std::string second_product = second.substr(0, second.size() - suffix.size());
    ProgramRun run(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(Start(run));
    // No recent roots: the two defaults, each while it exists.
    for (bool second_exists : {true, false}) {
        // First with the second default root present, then with its product key removed; no
        // recent-roots key exists, as SetUp deleted it.
        if (second_exists)
            ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, second));
        else
            DeleteKeyTree(HKEY_CURRENT_USER, second_product);
        Click(main_, IDC_CHOOSE_ROOT);
        HWND dialog = run.WaitForWindow("Profile Root");
        ASSERT_TRUE(dialog);
        // The first default is expected every time and the second only while its key exists; the
        // edit shows the first's short name.
        std::vector<std::string> expected{short_name(first)};
        if (second_exists) expected.push_back(short_name(second));
        EXPECT_EQ(testing::ComboTexts(GetDlgItem(dialog, IDC_ROOT_COMBO)), expected);
        EXPECT_EQ(ItemText(dialog, IDC_ROOT_COMBO), short_name(first));
        Click(dialog, IDCANCEL);
        ASSERT_TRUE(Done(dialog));
    }
}

TEST_F(OstavelProgram, ImportOverAnExistingProfileAsksFirst) {
    const std::string file = TempFolder() + "ostavel_ui_over.arg";
    {
        // Two keys under kRoot's "Other": a description and a Units subkey holding Length = "mm".
        std::string text = std::string("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\") + kRoot +
                           "\\Other]\r\n@=\"from the file\"\r\n\r\n[HKEY_CURRENT_USER\\" + kRoot +
                           "\\Other\\Units]\r\n\"Length\"=\"mm\"\r\n";
        WriteTextFile(file, text);
    }
    ProgramRun run(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(Start(run));
    for (int answer : {IDNO, IDYES}) {
        HWND dialog = ImportDialog(run, file);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(ItemText(dialog, IDC_DESCRIPTION_EDIT), "from the file");
        // "test" in lower case names the existing "Test", so an overwrite question must follow.
        SetItemText(dialog, IDC_NAME, "test");
        Click(dialog, IDOK);
        HWND box = run.WaitForWindow(String(IDS_PROGRAM_TITLE), {main_});
        ASSERT_TRUE(box);
        EXPECT_EQ(MessageText(box), Filled(IDS_CONFIRM_OVERWRITE, "test"));
        // BS_DEFPUSHBUTTON on No: pressing Enter answers No.
        EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON) << "No is the default";
        Click(box, answer);
        // After either answer the box closes and then the name dialog does.
        ASSERT_TRUE(Done(box));
        ASSERT_TRUE(Done(dialog));
        // After No nothing changed: the old description stays and no Units key appeared.
        if (answer == IDNO) {
            EXPECT_EQ(Get("Test", nullptr), "test profile");
            EXPECT_FALSE(Get("Test\\Units", "Length"));
        }
    }
    // Written over the profile, which keeps its own keys besides.
    EXPECT_EQ(Get("Test\\Units", "Length"), "mm");
    EXPECT_EQ(Get("Test\\Deep\\Deeper", "Colour"), "blue");
    EXPECT_EQ(Get("Test", nullptr), "from the file");
    // The list keeps the existing spelling "Test" and gains no entry.
    EXPECT_EQ(testing::ListTexts(GetDlgItem(main_, IDC_PROFILE_LIST), run.id()),
              (std::vector<std::string>{"Keep", "Test"}));
    DeleteFileA(file.c_str());
}

TEST_F(OstavelProgram, AFailedHostStartIsToldOnce) {
    // A "vlt.exe" beside the program that is no program: found, but the
    // shell cannot start it, and says so itself.
    const std::string folder = TempFolder() + "ostavel_bad_host";
    // A private folder with the program, its resource library and a text file named vlt.exe.
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = folder + "\\Ostavel.exe";
    ASSERT_TRUE(CopyFileA(DistFile("Ostavel.exe").c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(DistFile("KaltremRes.dll").c_str(), (folder + "\\KaltremRes.dll").c_str(), FALSE));
    WriteTextFile(folder + "\\vlt.exe", "not a program");
    {
        ProgramRun run(program, kArgument);
        ASSERT_TRUE(Start(run));
        Select(run, "Test");
        Click(main_, IDC_START_HOST);
        std::vector<HWND> boxes;
        // Polls up to 100 × 50 ms = 5 seconds for any visible window other than the main one.
        for (int i = 0; i < 100 && boxes.empty(); ++i) {
            Sleep(50);
            for (HWND window : run.VisibleWindows())
                if (window != main_) boxes.push_back(window);
        }
        // Exactly one box, and after OK it must close.
        ASSERT_EQ(boxes.size(), 1u);
        Click(boxes[0], IDOK);
        ASSERT_TRUE(WaitGone(boxes[0]));
        // A second wait after dismissing it; only the main window may then be visible.
        Sleep(1000);
        EXPECT_EQ(run.VisibleWindows(), std::vector<HWND>{main_}) << "a second box followed";
    }
    // The files are removed first, as RemoveDirectoryA needs an empty folder.
    for (const char* name : {"\\Ostavel.exe", "\\KaltremRes.dll", "\\vlt.exe"}) DeleteFileA((folder + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST_F(OstavelProgram, ADeletedProfileIsRestoredUnderItsOwnNameOrANewOne) {
    ProgramRun run(DistFile("Ostavel.exe"), kArgument);
    ASSERT_TRUE(Start(run));
    HWND list = GetDlgItem(main_, IDC_PROFILE_LIST);
    // Nothing deleted yet: nothing to restore.
    Click(main_, IDC_RESTORE_DELETED);
    // With no backups, restore shows IDS_NO_DELETED_PROFILES and nothing else.
    EXPECT_EQ(Answer(run, IDOK), String(IDS_NO_DELETED_PROFILES));

    // Deleted by mistake: the profile goes, its backup stays.
    Select(run, "Test");
    Click(main_, IDC_DELETE);
    EXPECT_EQ(Answer(run, IDYES), String(IDS_CONFIRM_DELETE));
    EXPECT_EQ(testing::ListTexts(list, run.id()), std::vector<std::string>{"Keep"});
    EXPECT_FALSE(Get("Test", nullptr));
    // Deleting leaves exactly one ".arg" backup, its name starting with the profile name and " (".
    ASSERT_EQ(BackupFiles().size(), 1u);
    EXPECT_EQ(BackupFiles()[0].rfind("Test (", 0), 0u) << BackupFiles()[0];

    // Restored under its own name, newest first in the list.
    Click(main_, IDC_RESTORE_DELETED);
    HWND restore = run.WaitForWindow("Restore Deleted Profile");
    ASSERT_TRUE(restore);
    HWND backups = GetDlgItem(restore, IDC_DELETED_LIST);
    // The restore list shows profile names, not file names, and the description beside it is read
    // from the backup.
    EXPECT_EQ(testing::ListTexts(backups, run.id()), std::vector<std::string>{"Test"});
    EXPECT_EQ(ItemText(restore, IDC_DELETED_DESCRIPTION), "test profile");
    // OK restores the selected entry, the only one here, with its whole subtree.
    Click(restore, IDOK);
    ASSERT_TRUE(Done(restore));
    EXPECT_EQ(Get("Test", nullptr), "test profile");
    EXPECT_EQ(Get("Test\\Deep\\Deeper", "Colour"), "blue");
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Keep", "Test"}));

    // Its name is taken now: asked for another, as for a copy.
    Click(main_, IDC_RESTORE_DELETED);
    restore = run.WaitForWindow("Restore Deleted Profile");
    ASSERT_TRUE(restore);
    // The backup is still offered after the first restore; as "Test" exists again, a name dialog
    // follows OK.
    Click(restore, IDOK);
    ASSERT_TRUE(WaitGone(restore));
    HWND name = run.WaitForWindow(String(IDS_TITLE_RESTORE));
    ASSERT_TRUE(name);
    // The name dialog proposes the profile's own name, here replaced.
    EXPECT_EQ(ItemText(name, IDC_NAME), "Test");
    SetItemText(name, IDC_NAME, "Test again");
    Click(name, IDOK);
    ASSERT_TRUE(Done(name));
    EXPECT_EQ(Get("Test again\\Deep\\Deeper", "Colour"), "blue");
    EXPECT_EQ(Get("Test", nullptr), "test profile");
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Keep", "Test", "Test again"}));

    // A backups folder that cannot be written: the delete stops, with the reason.
    {
        // The folder is unwritable only inside this block; where that cannot be arranged the rest
        // of the test is skipped.
        testing::UnwritableFolder unwritable(BackupsFolder());
        if (!unwritable.made()) GTEST_SKIP() << "the backups folder could not be made unwritable here";
        Select(run, "Test again");
        Click(main_, IDC_DELETE);
        EXPECT_EQ(Answer(run, IDYES), String(IDS_CONFIRM_DELETE));
        // After the confirmation a second box follows: IDS_BACKUP_FAILED with the name, a blank
        // line, then text that includes the backups folder.
        std::string message = Answer(run, IDOK);
        EXPECT_EQ(message.rfind(Filled(IDS_BACKUP_FAILED, "Test again") + "\n\n", 0), 0u) << message;
        EXPECT_NE(message.find(BackupsFolder()), std::string::npos) << message;
    }
    // The profile, the list and the single earlier backup are all unchanged.
    EXPECT_EQ(Get("Test again\\Deep\\Deeper", "Colour"), "blue");
    EXPECT_EQ(testing::ListTexts(list, run.id()), (std::vector<std::string>{"Keep", "Test", "Test again"}));
    EXPECT_EQ(BackupFiles().size(), 1u);
}

TEST_F(OstavelProgram, ADesktopShortcutIsReplacedOnlyAfterAsking) {
    // The program beside a stand-in host, so that the executable search finds one.
    const std::string folder = TempFolder() + "ostavel_with_host";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = folder + "\\Ostavel.exe";
    ASSERT_TRUE(CopyFileA(DistFile("Ostavel.exe").c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(DistFile("KaltremRes.dll").c_str(), (folder + "\\KaltremRes.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(DistFile("..\\profile_manager\\vlt.exe").c_str(), (folder + "\\vlt.exe").c_str(), FALSE));
    char desktop[MAX_PATH];
    // CSIDL_FLAG_CREATE makes the desktop folder if the account has none, so the link has
    // somewhere to go.
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, desktop),
              S_OK);
    // The title expected is the part of kArgument after its last backslash, " - ", and the
    // profile's name.
    const std::string title = "OstavelUiTest - Test";
    const std::string link = std::string(desktop) + "\\" + title + ".lnk";
    // An old link would make the first click ask instead of create.
    DeleteFileA(link.c_str());
    {
        ProgramRun run(program, kArgument);
        ASSERT_TRUE(Start(run));
        Select(run, "Test");
        Click(main_, IDC_CREATE_SHORTCUT);
        // The click is posted; a sent message would be answered before it, so wait for the file.
        for (DWORD start = GetTickCount();
             GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 20000;)
            Sleep(50);
        // After up to 20 seconds of polling the link must exist.
        ASSERT_NE(GetFileAttributesA(link.c_str()), INVALID_FILE_ATTRIBUTES) << link;
        EXPECT_EQ(run.VisibleWindows(), std::vector<HWND>{main_}) << "no message on success";

        // Made again: asked first; No keeps the link as it is, Yes replaces it.
        WriteTextFile(link, "kept");
        Click(main_, IDC_CREATE_SHORTCUT);
        EXPECT_EQ(Answer(run, IDNO), Filled(IDS_CONFIRM_REPLACE_SHORTCUT, title));
        HANDLE file = CreateFileA(link.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // No kept the file at its 4 bytes.
        EXPECT_EQ(GetFileSize(file, nullptr), 4u);
        CloseHandle(file);
        Click(main_, IDC_CREATE_SHORTCUT);
        EXPECT_EQ(Answer(run, IDYES), Filled(IDS_CONFIRM_REPLACE_SHORTCUT, title));
        file = CreateFileA(link.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // Yes wrote a real link, larger than the 4 bytes.
        EXPECT_GT(GetFileSize(file, nullptr), 4u);
        CloseHandle(file);
    }
    // The link and the copied files go, then the folder, which RemoveDirectoryA needs empty.
    DeleteFileA(link.c_str());
    for (const char* name : {"\\Ostavel.exe", "\\KaltremRes.dll", "\\vlt.exe"}) DeleteFileA((folder + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST_F(OstavelProgram, MissingResourceLibraryEndsWithAMessage) {
    // A folder holding only the program, with no resource library beside it.
    const std::string folder = TempFolder() + "ostavel_alone";
    const std::string program = folder + "\\Ostavel.exe";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(DistFile("Ostavel.exe").c_str(), program.c_str(), FALSE));
    {
        ProgramRun run(program, "");
        // Title and text are literal here: with the library missing they cannot come from its
        // string table.
        HWND box = run.WaitForWindow("Ostavel");
        ASSERT_TRUE(box);
        EXPECT_EQ(MessageText(box), "Can't load KaltremRes.dll");
        Click(box, IDOK);
        // Dismissing the message ends the program with code 1 within 10 seconds.
        EXPECT_EQ(run.WaitForExit(10000), 1u);
    }
    DeleteFileA(program.c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace ostavel
