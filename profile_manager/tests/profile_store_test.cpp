// ProfileStore against Wine's registry and registry editor.
#include "profile_manager/store/profile_store.h"
#include "profile_manager/store/profile_names.h"
#include "profile_manager/store/registry_keys.h"
#include "profile_manager/store/system_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ostavel {
namespace {

// The product key is deleted before and after each test, so every test starts from an empty root.
const char kProduct[] = "Software\\Veltrana\\OstavelStoreTest";
// The Profiles root below the product; under the fixture's rules its short name is
// "OstavelStoreTest".
const char kRoot[] = "Software\\Veltrana\\OstavelStoreTest\\Profiles";

// Returns the whole file as bytes; a file that cannot be opened gives an empty string, which the
// polling loops read as "not written yet".
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode stores CRLFs and UTF-16 bytes unchanged.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds a UTF-16LE file with a byte-order mark; each wchar_t keeps only its low 16 bits.
std::string Utf16File(const std::wstring& text) {
    std::string out("\xFF\xFE", 2);
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

// Fixture with a store bound to kRoot; the system messages the store reports are collected in
// messages_ for the tests to check.
class OstavelProfileStore : public ::testing::Test {
protected:
    // Clearing the product tree first removes leftovers from an earlier failed run; the root must
    // exist before SelectRoot accepts it, because selecting an unknown root fails.
    void SetUp() override {
        DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
        ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, kRoot));
        ASSERT_TRUE(store_.SelectRoot(kRoot));
    }
    void TearDown() override { DeleteKeyTree(HKEY_CURRENT_USER, kProduct); }

    // Writes `data` as value `value` of the key below the root.
    static void Put(const std::string& key, const char* value, const std::string& data) {
        // Intermediate keys such as "Deep\A\B\C" come into being with this one call; a null value
        // name writes the key's default value.
        support::unique_hkey k = CreateKey(HKEY_CURRENT_USER, std::string(kRoot) + "\\" + key);
        ASSERT_TRUE(k);
        ASSERT_TRUE(WriteStringValue(k.get(), value, data));
    }
    // Gives nullopt for a missing key or a missing value; the key "" reads the root's own default
    // value, which holds the current profile's name.
    static std::optional<std::string> Get(const std::string& key, const char* value) {
        support::unique_hkey k = OpenKey(HKEY_CURRENT_USER, std::string(kRoot) + "\\" + key);
        if (!k) return std::nullopt;
        return ReadStringValue(k.get(), value);
    }
    static bool Exists(const std::string& key) {
        return static_cast<bool>(OpenKey(HKEY_CURRENT_USER, std::string(kRoot) + "\\" + key));
    }
    // The listing must succeed; the tests expect names in alphabetical order ("Layout" before
    // "Survey", though created after it).
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        EXPECT_TRUE(store_.ListProfiles(names));
        return names;
    }
    // GetTempPathA's folder ends in a separator, so the name is appended directly; each path is
    // recorded so the destructor removes it.
    std::string TempPath(const char* name) {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        std::string path = std::string(folder) + name;
        made_files_.push_back(path);
        return path;
    }
    // Runs after TearDown and deletes every recorded path, whether or not the test created that
    // file.
    ~OstavelProfileStore() override {
        for (const std::string& path : made_files_) DeleteFileA(path.c_str());
    }

    std::vector<std::string> messages_;
    // A root is the prefix "Software\Veltrana\", then a short name, then "\Profiles".
    ProfileStore store_{RootPathRules{"Software\\Veltrana\\", "\\Profiles"},
                        [this](const std::string& text) { messages_.push_back(text); }};
    std::vector<std::string> made_files_;
};

// Normalizing accepts the short name, forward slashes, surrounding spaces and separators, a
// missing suffix and other letter cases, and returns the registry's own spelling.
TEST_F(OstavelProfileStore, RootPathsAreNormalized) {
    std::string path;
    EXPECT_FALSE(store_.NormalizeRootPath("", path));
    EXPECT_FALSE(store_.NormalizeRootPath(" /NoSuchProduct/ ", path));
    // A failed normalization leaves the output empty.
    EXPECT_TRUE(path.empty());
    const char* forms[] = {" /OstavelStoreTest/ ", "OstavelStoreTest", "\\\\OstavelStoreTest\\Profiles",
                           "software/VELTRANA/OstavelStoreTest", "Software\\Veltrana\\OstavelStoreTest\\profiles\\ "};
    for (const char* form : forms) {
        EXPECT_TRUE(store_.NormalizeRootPath(form, path)) << form;
        EXPECT_EQ(path, kRoot) << form;
        std::string short_name;
        EXPECT_TRUE(store_.ShortRootName(form, short_name));
        EXPECT_EQ(short_name, "OstavelStoreTest");
    }
    // A root in which prefix and suffix overlap has no short name.
    {
        ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\OstavelOverlapTest\\Profiles"));
        ProfileStore overlapping(RootPathRules{"Software\\OstavelOverlapTest\\", "\\Profiles"});
        // The full path is the prefix followed directly by "Profiles": prefix and suffix share one
        // backslash, and nothing lies between them to serve as a short name.
        EXPECT_TRUE(overlapping.NormalizeRootPath("Profiles", path));
        EXPECT_EQ(path, "Software\\OstavelOverlapTest\\Profiles");
        std::string short_name = "unchanged";
        EXPECT_FALSE(overlapping.ShortRootName("Profiles", short_name));
        // On failure the output is cleared rather than left as it was.
        EXPECT_TRUE(short_name.empty());
        DeleteKeyTree(HKEY_CURRENT_USER, "Software\\OstavelOverlapTest");
    }
    // An unknown root keeps the old one.
    EXPECT_FALSE(store_.SelectRoot("Software\\Veltrana\\NoSuchProduct\\Profiles"));
    EXPECT_FALSE(store_.SelectRoot(""));
    EXPECT_EQ(store_.root_path(), kRoot);
}

TEST_F(OstavelProfileStore, ListCurrentAndDescription) {
    // With the root gone the listing starts from nothing, and listing creates the root again.
    DeleteKeyTree(HKEY_CURRENT_USER, kRoot);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(OpenKey(HKEY_CURRENT_USER, kRoot)) << "listing creates a missing root";
    std::string current = "unchanged";
    // The root has no default value yet, so there is no current profile; naming a profile that
    // does not exist as current fails.
    EXPECT_FALSE(store_.GetCurrentProfile(current));
    EXPECT_FALSE(store_.SetCurrentProfile("Missing"));

    // With nullopt the profile's default value is left empty, so its description reads as "".
    ASSERT_TRUE(store_.CreateProfile("Survey", std::nullopt));
    ASSERT_TRUE(store_.CreateProfile("Layout", std::string("Sheets\r\nand plots")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Layout", "Survey"}));
    std::string text = "x";
    EXPECT_TRUE(store_.GetDescription("Survey", text));
    EXPECT_EQ(text, "");
    // Profiles are looked up regardless of letter case: "layout" finds "Layout".
    EXPECT_TRUE(store_.GetDescription("layout", text));
    EXPECT_EQ(text, "Sheets\r\nand plots");
    EXPECT_FALSE(store_.GetDescription("Missing", text));

    EXPECT_TRUE(store_.SetCurrentProfile("Survey"));
    EXPECT_TRUE(store_.GetCurrentProfile(current));
    EXPECT_EQ(current, "Survey");
    // The current profile is stored as the root key's default value.
    EXPECT_EQ(Get("", nullptr), "Survey");
}

TEST_F(OstavelProfileStore, DeleteRemovesNestedSubtreesButNeverTheCurrentProfile) {
    Put("Deep\\A\\B\\C\\D", "v", "1");
    Put("Deep\\A\\B2", "v", "2");
    Put("Deep\\E", "v", "3");
    Put("Keep", nullptr, "");
    // Deleting is refused while no current profile is recorded, even for a profile other than the
    // current one.
    EXPECT_FALSE(store_.DeleteProfile("Deep")) << "no current profile recorded";
    EXPECT_TRUE(Exists("Deep\\A\\B\\C\\D"));

    ASSERT_TRUE(store_.SetCurrentProfile("Keep"));
    // The comparison with the current profile ignores letter case.
    EXPECT_FALSE(store_.DeleteProfile("KEEP")) << "the current profile";
    EXPECT_TRUE(Exists("Keep"));
    EXPECT_TRUE(store_.DeleteProfile("Deep"));
    EXPECT_FALSE(Exists("Deep"));
    // A second delete of a removed profile fails.
    EXPECT_FALSE(store_.DeleteProfile("Deep"));
    EXPECT_EQ(Names(), std::vector<std::string>{"Keep"});
}

TEST_F(OstavelProfileStore, CreateOverAnExistingProfileReplacesItsSubtree) {
    Put("Keep", nullptr, "");
    ASSERT_TRUE(store_.SetCurrentProfile("Keep"));
    Put("Old\\Sub\\Deeper", "v", "1");
    Put("Old", "w", "2");
    // Creating over an existing profile that is not current removes its whole subtree first, so
    // old subkeys and values are gone and only the new description remains.
    EXPECT_TRUE(store_.CreateProfile("Old", std::string("fresh")));
    EXPECT_FALSE(Exists("Old\\Sub"));
    EXPECT_EQ(Get("Old", "w"), std::nullopt);
    EXPECT_EQ(Get("Old", nullptr), "fresh");
    // Over the current profile the old one cannot be deleted: nothing changes.
    Put("Keep", "v", "kept");
    // Creating over the current profile fails and leaves its values untouched.
    EXPECT_FALSE(store_.CreateProfile("Keep", std::string("no")));
    EXPECT_EQ(Get("Keep", "v"), "kept");
}

TEST_F(OstavelProfileStore, CopyRewritesEveryKeyOfTheSubtree) {
    Put("Keep", nullptr, "");
    ASSERT_TRUE(store_.SetCurrentProfile("Keep"));
    Put("Source", nullptr, "source text");
    // A stored path naming the source's own key, so the copy can show it was rewritten.
    Put("Source\\Settings", "Path", std::string(kRoot) + "\\Source\\Settings");
    Put("Source\\Settings\\Colors\\Dark", "Back", "0");
    // An empty string value must survive the round trip.
    Put("Source", "Empty", "");
    // Characters outside the ANSI code page survive through the UTF-16 file.
    {
        support::unique_hkey k = OpenKey(HKEY_CURRENT_USER, std::string(kRoot) + "\\Source\\Settings");
        // Written through the wide API because these characters need not exist in the ANSI code
        // page.
        const wchar_t text[] = L"\x4e2d\x6587 \x0416";
        ASSERT_EQ(RegSetValueExW(k.get(), L"Wide", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text)), 0);
    }
    // The source keeps its description while the copy takes the new one; subkeys, empty values and
    // wide values arrive below Target.
    ASSERT_TRUE(store_.CopyProfile("Source", "Target", std::string("copied")));
    EXPECT_EQ(Get("Target", nullptr), "copied");
    EXPECT_EQ(Get("Source", nullptr), "source text");
    EXPECT_EQ(Get("Target\\Settings\\Colors\\Dark", "Back"), "0");
    EXPECT_EQ(Get("Target", "Empty"), "");
    // A stored path of the source, which the registry editor writes with its
    // backslashes doubled, points at the copy.
    EXPECT_EQ(Get("Target\\Settings", "Path"), std::string(kRoot) + "\\Target\\Settings");
    // The source's stored path is left pointing at the source.
    EXPECT_EQ(Get("Source\\Settings", "Path"), std::string(kRoot) + "\\Source\\Settings");
    {
        support::unique_hkey k = OpenKey(HKEY_CURRENT_USER, std::string(kRoot) + "\\Target\\Settings");
        // Zero-filled, so the text is terminated for the wstring even if the stored data is not;
        // 32 units hold the five characters.
        wchar_t text[32] = {};
        DWORD size = sizeof(text);
        ASSERT_EQ(RegQueryValueExW(k.get(), L"Wide", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), 0);
        EXPECT_EQ(std::wstring(text), L"\x4e2d\x6587 \x0416");
    }
    // Copying over an existing profile replaces it.
    Put("Other\\Stale", "v", "1");
    // With nullopt the copy keeps the source's description.
    ASSERT_TRUE(store_.CopyProfile("Source", "Other", std::nullopt));
    EXPECT_FALSE(Exists("Other\\Stale"));
    EXPECT_EQ(Get("Other", nullptr), "source text");
    // A missing source fails and creates no target.
    EXPECT_FALSE(store_.CopyProfile("Missing", "Other2", std::nullopt));
    EXPECT_FALSE(Exists("Other2"));
    // A copy onto the source itself, in another letter case, is not a delete
    // and re-import: the source keeps its key and its contents.
    ASSERT_TRUE(store_.CopyProfile("Source", "SOURCE", std::string("same")));
    std::vector<std::string> names = Names();
    // PrintToString puts the whole listing in the failure message.
    EXPECT_NE(std::find(names.begin(), names.end(), "Source"), names.end()) << ::testing::PrintToString(names);
    EXPECT_EQ(std::find(names.begin(), names.end(), "SOURCE"), names.end()) << ::testing::PrintToString(names);
    EXPECT_EQ(Get("Source\\Settings\\Colors\\Dark", "Back"), "0");
    EXPECT_EQ(Get("Source", nullptr), "same");
}

TEST_F(OstavelProfileStore, CopyUnderARootTypedInAnotherCase) {
    Put("Keep", nullptr, "");
    Put("Source\\Sub", "v", "1");
    std::string path;
    // The lower-case short name resolves to the registry's spelling, kRoot.
    ASSERT_TRUE(store_.NormalizeRootPath("ostavelstoretest", path));
    ASSERT_TRUE(store_.SelectRoot(path));
    ASSERT_TRUE(store_.SetCurrentProfile("Keep"));
    // Renaming under the root selected this way still moves the whole subtree.
    ASSERT_TRUE(store_.RenameProfile("Source", "Target", std::nullopt));
    EXPECT_EQ(Get("Target\\Sub", "v"), "1");
    EXPECT_FALSE(Exists("Source"));
    // The root keeps the registry's spelling.
    EXPECT_EQ(store_.root_path(), kRoot);
}

TEST_F(OstavelProfileStore, RenameKeepsTheCurrentProfileAndLetterCase) {
    Put("Test\\Sub", "v", "1");
    Put("Test", nullptr, "old");
    Put("Other", nullptr, "");
    ASSERT_TRUE(store_.SetCurrentProfile("Test"));
    // The current profile follows the rename to the new name.
    ASSERT_TRUE(store_.RenameProfile("Test", "Renamed", std::string("new")));
    EXPECT_FALSE(Exists("Test"));
    EXPECT_EQ(Get("Renamed\\Sub", "v"), "1");
    EXPECT_EQ(Get("Renamed", nullptr), "new");
    std::string current;
    ASSERT_TRUE(store_.GetCurrentProfile(current));
    EXPECT_EQ(current, "Renamed");

    // Only the letter case: the profile keeps its contents under the new spelling.
    ASSERT_TRUE(store_.RenameProfile("Renamed", "RENAMED", std::string("upper")));
    // Only the new spelling is listed, and the subkey moves with it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Other", "RENAMED"}));
    EXPECT_EQ(Get("RENAMED\\Sub", "v"), "1");
    ASSERT_TRUE(store_.GetCurrentProfile(current));
    EXPECT_EQ(current, "RENAMED");
    // Without a current profile nothing can be deleted: the case-only rename
    // refuses before it copies anything.
    ASSERT_TRUE(WriteStringValue(CreateKey(HKEY_CURRENT_USER, kRoot).get(), nullptr, ""));
    EXPECT_FALSE(store_.RenameProfile("RENAMED", "Renamed", std::nullopt));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Other", "RENAMED"}));
    // The same name only changes the description.
    ASSERT_TRUE(store_.RenameProfile("Other", "Other", std::string("described")));
    EXPECT_EQ(Get("Other", nullptr), "described");
}

TEST_F(OstavelProfileStore, FailedCaseOnlyRenamePutsTheOldNameBack) {
    Put("Keep", nullptr, "");
    Put("Test\\Sub", "v", "1");
    Put("Test", nullptr, "old text");
    ASSERT_TRUE(store_.SetCurrentProfile("Test"));
    // The registry editor starts for the first step (export, import) and
    // then fails to start for the second step's import.
    int runs = 0;
    // Counts editor runs and fails the fourth; the other runs go to the real registry editor with
    // their parameters unchanged.
    store_.UseRegistryEditor([&](const std::string& parameters) {
        ++runs;
        return runs != 4 && RunRegistryEditor(parameters, {});
    });
    EXPECT_FALSE(store_.RenameProfile("Test", "TEST", std::string("new text")));
    // More than four runs shows that the rollback went through the editor again after the failure.
    EXPECT_GT(runs, 4) << "the old name is put back through the registry editor";
    // The profile is back under its old spelling, with its subkey, its description and its
    // current-profile entry.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Keep", "Test"}));
    EXPECT_EQ(Get("Test\\Sub", "v"), "1");
    EXPECT_EQ(Get("Test", nullptr), "old text");
    std::string current;
    ASSERT_TRUE(store_.GetCurrentProfile(current));
    EXPECT_EQ(current, "Test");
}

// The names of the profile store's temporary files ("prf....tmp") now in the temporary folder.
std::vector<std::string> TemporaryFiles() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // FindFirstFileA returns INVALID_HANDLE_VALUE when nothing matches, which gives an empty list.
    HANDLE search = FindFirstFileA((std::string(folder) + "prf*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    // Sorted so that the before/after comparisons do not depend on enumeration order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(OstavelProfileStore, TemporaryFilesAreRemovedAfterUse) {
    Put("Keep", nullptr, "");
    ASSERT_TRUE(store_.SetCurrentProfile("Keep"));
    Put("Source\\Sub", "v", "1");
    // Snapshot of the files already present, so only files the store leaves behind change the
    // comparison.
    const std::vector<std::string> before = TemporaryFiles();
    ASSERT_TRUE(store_.CopyProfile("Source", "Copied", std::nullopt));
    EXPECT_EQ(TemporaryFiles(), before) << "copy";
    ASSERT_TRUE(store_.RenameProfile("Copied", "Renamed", std::nullopt));
    EXPECT_EQ(TemporaryFiles(), before) << "rename";
    ASSERT_TRUE(store_.RenameProfile("Renamed", "RENAMED", std::nullopt));
    EXPECT_EQ(TemporaryFiles(), before) << "case-only rename";
    std::string file = TempPath("ostavel_temporary.arg");
    ASSERT_TRUE(store_.ExportProfile("Source", file));
    // Imports the exported Source under a new name, which also uses the editor and a temporary
    // file.
    ASSERT_TRUE(store_.ImportProfile(file, "Imported"));
    EXPECT_EQ(TemporaryFiles(), before) << "import";
    // A failing import (the editor does not start) leaves none behind either.
    store_.UseRegistryEditor([](const std::string&) { return false; });
    EXPECT_FALSE(store_.ImportProfile(file, "Imported2"));
    EXPECT_FALSE(store_.CopyProfile("Source", "Copied2", std::nullopt));
    EXPECT_EQ(TemporaryFiles(), before) << "failures";
    // The earlier successful import is untouched by the failing calls.
    EXPECT_EQ(Get("Imported\\Sub", "v"), "1");
}

TEST_F(OstavelProfileStore, ExportAndImportUnderAnotherName) {
    Put("Keep", nullptr, "");
    ASSERT_TRUE(store_.SetCurrentProfile("Keep"));
    Put("Survey", nullptr, "Say \"hi\"\r\nsecond line");
    Put("Survey\\Units", "Length", "mm");
    std::string file = TempPath("ostavel_export.arg");
    ASSERT_TRUE(store_.ExportProfile("Survey", file));
    std::string bytes = ReadFile(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "Wine's registry editor writes UTF-16";

    std::string name, description;
    // The name comes from the key below the root; the description comes back with its escaped
    // quotes and CRLF restored.
    ASSERT_TRUE(store_.ReadProfileFileHeader(file, name, description));
    EXPECT_EQ(name, "Survey");
    EXPECT_EQ(description, "Say \"hi\"\r\nsecond line");

    // The import lands under the given name, with subkeys and description.
    ASSERT_TRUE(store_.ImportProfile(file, "Survey2"));
    EXPECT_EQ(Get("Survey2\\Units", "Length"), "mm");
    EXPECT_EQ(Get("Survey2", nullptr), "Say \"hi\"\r\nsecond line");
    EXPECT_FALSE(store_.ExportProfile("Missing", TempPath("ostavel_missing.arg")));
}

TEST_F(OstavelProfileStore, ImportsAnsiFilesAndRefusesOtherRoots) {
    std::string ansi = TempPath("ostavel_ansi.arg");
    // An ANSI file with Latin-1 bytes in names and data, and a value holding one control
    // character.
    WriteFile(ansi, std::string("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\") + kRoot +
                        "\\FromFile]\r\n@=\"two \\\"quoted\\\"\"\r\n\"e\"=\"\x01\"\r\n\r\n[HKEY_CURRENT_USER\\" +
                        kRoot + "\\FromFile\\Sub]\r\n\"Caf\xe9\"=\"cr\xe8me\"\r\n\r\n");
    std::string name, description;
    ASSERT_TRUE(store_.ReadProfileFileHeader(ansi, name, description));
    EXPECT_EQ(name, "FromFile");
    // The escaped quotes are decoded.
    EXPECT_EQ(description, "two \"quoted\"");
    ASSERT_TRUE(store_.ImportProfile(ansi, "Imported"));
    EXPECT_EQ(Get("Imported\\Sub", "Caf\xe9"), "cr\xe8me");
    // The control-character value arrives empty, as in the rewrite tests.
    EXPECT_EQ(Get("Imported", "e"), "");
    // Only the target name is created, not the name found in the file.
    EXPECT_FALSE(Exists("FromFile"));

    std::string foreign = TempPath("ostavel_foreign.arg");
    // This key lies under the product but not below the Profiles root, so the header is not found,
    // the import is refused and nothing is created.
    WriteFile(foreign, Utf16File(L"Windows Registry Editor Version 5.00\r\n\r\n"
                                 L"[HKEY_CURRENT_USER\\Software\\Veltrana\\OstavelStoreTest\\Elsewhere\\X]\r\n"
                                 L"@=\"x\"\r\n"));
    EXPECT_FALSE(store_.ReadProfileFileHeader(foreign, name, description));
    EXPECT_FALSE(store_.ImportProfile(foreign, "Foreign"));
    EXPECT_FALSE(Exists("Foreign"));
    EXPECT_FALSE(OpenKey(HKEY_CURRENT_USER, "Software\\Veltrana\\OstavelStoreTest\\Elsewhere"));
    // Only the profile's own keys are imported: not another profile's, not
    // the root's current-profile value, not another hive's.
    Put("Keep", "v", "kept");
    std::string mixed = TempPath("ostavel_mixed.arg");
    WriteFile(mixed, std::string("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\") + kRoot + "\\Mine]\r\n@=\"mine\"\r\n\r\n" +
                         "[HKEY_CURRENT_USER\\" + kRoot + "\\Keep]\r\n\"v\"=\"overwritten\"\r\n\r\n" +
                         "[HKEY_CURRENT_USER\\" + kRoot + "]\r\n@=\"Mine\"\r\n\r\n" +
                         "[HKEY_LOCAL_MACHINE\\" + kRoot + "\\Mine]\r\n\"v\"=\"m\"\r\n\r\n" +
                         "[HKEY_CURRENT_USER\\" + kRoot + "\\Mine\\Sub]\r\n\"v\"=\"s\"\r\n");
    ASSERT_TRUE(store_.ImportProfile(mixed, "Yours"));
    EXPECT_EQ(Get("Yours\\Sub", "v"), "s");
    // The Keep section, the root's own value and the HKLM section of the file all stay out.
    EXPECT_EQ(Get("Keep", "v"), "kept");
    EXPECT_EQ(Get("", nullptr), std::nullopt);
    EXPECT_FALSE(OpenKey(HKEY_LOCAL_MACHINE, kProduct, KEY_READ));
    // Removes the HKLM product key in case a refused section created it.
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kProduct);
    // The root's path in another hive is no profile of this root.
    std::string other_hive = TempPath("ostavel_other_hive.arg");
    WriteFile(other_hive, std::string("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\") + kRoot + "\\Machine]\r\n@=\"m\"\r\n");
    // The file has no current-user profile key, so the import fails.
    EXPECT_FALSE(store_.ImportProfile(other_hive, "FromMachine"));
    EXPECT_FALSE(OpenKey(HKEY_LOCAL_MACHINE, kProduct, KEY_READ));
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kProduct);
    // A file that does not exist fails.
    EXPECT_FALSE(store_.ImportProfile(TempPath("ostavel_absent.arg"), "Absent"));
}

// A store given rules but never given a root by SelectRoot refuses every operation.
TEST_F(OstavelProfileStore, NothingWorksWithoutARoot) {
    ProfileStore empty(RootPathRules{"Software\\Veltrana\\", "\\Profiles"});
    std::vector<std::string> names;
    std::string text;
    EXPECT_FALSE(empty.ListProfiles(names));
    EXPECT_FALSE(empty.GetCurrentProfile(text));
    EXPECT_FALSE(empty.CreateProfile("A", std::nullopt));
    EXPECT_FALSE(empty.ReadProfileFileHeader("x", text, text));
}

TEST_F(OstavelProfileStore, SystemMessagesAndHostStart) {
    // A code with no system message gives the prefix, a newline and a fixed placeholder text.
    store_.ShowSystemError(0x2000FFFF, "prefix:  ");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "prefix:  \n<No system message defined>");
    messages_.clear();

    // vlt.exe is found beside this test (a stand-in that records its command line).
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string record = std::string(folder) + "ostavel_host_args.txt";
    DeleteFileA(record.c_str());
    // The fixture root's product names the host, so StartHost launches it with "/P" and the quoted
    // profile name.
    EXPECT_TRUE(store_.NamesHostProduct());
    store_.StartHost("Survey One");
    std::string args;
    // The host runs asynchronously: poll up to 100 times at 100 ms for its record.
    for (int i = 0; i < 100 && args.empty(); ++i) {
        Sleep(100);
        args = ReadFile(record);
    }
    // A name containing a space arrives in quotes after /P.
    EXPECT_NE(args.find(" /P\"Survey One\""), std::string::npos) << args;
    EXPECT_TRUE(messages_.empty());
    DeleteFileA(record.c_str());

    struct Case {
        const char* root;
        bool names_product;
        const char* message_start;
    };
    // Per root: whether its product names a host, and the start of the system message expected
    // when starting that host fails; nullptr means no message.
    const Case cases[] = {
        {"Software\\OstavelPlainTest\\Profiles", false, nullptr},
        {"Software\\OstavelAutoCADTest\\Profiles", true, "acad.exe :  "},
        {"Software\\OstavelAutocadVeltranaTest\\Profiles", true, nullptr},  // the first product wins
    };
    for (const Case& c : cases) {
        messages_.clear();
        // The product key, i.e. the root up to its last backslash, which is deleted after each
        // case.
        std::string top = std::string(c.root).substr(0, std::string(c.root).rfind('\\'));
        ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, c.root));
        // Prefix "Software\", so the product is the whole component after it.
        ProfileStore store(RootPathRules{"Software\\", "\\Profiles"},
                           [this](const std::string& text) { messages_.push_back(text); });
        ASSERT_TRUE(store.SelectRoot(c.root));
        EXPECT_EQ(store.NamesHostProduct(), c.names_product) << c.root;
        store.StartHost("Survey");
        if (c.message_start) {
            ASSERT_EQ(messages_.size(), 1u) << c.root;
            EXPECT_EQ(messages_[0].rfind(c.message_start, 0), 0u) << messages_[0];
            // The message must carry system text after the executable prefix.
            EXPECT_GT(messages_[0].size(), std::string(c.message_start).size());
        } else {
            EXPECT_TRUE(messages_.empty()) << c.root;
        }
        DeleteKeyTree(HKEY_CURRENT_USER, top);
    }
    // Only the last case starts the recording host; wait up to 5 s for its record before checking
    // the /P argument.
    for (int i = 0; i < 50 && GetFileAttributesA(record.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    EXPECT_NE(ReadFile(record).find(" /P\"Survey\""), std::string::npos);
    DeleteFileA(record.c_str());
}

}  // namespace
}  // namespace ostavel
