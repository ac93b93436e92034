// regsvr32 writes exactly the server's keys and takes them away again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "support/win/guarded_entry.h"
#include "thumbnail/extractor/registration.h"
#include "thumbnail/tests/wine_helpers.h"

namespace vespari {
namespace {

const std::string kClassKey = "CLSID\\{22C88570-8419-4CD6-B37A-5350D847AAF0}";
const std::string kTypeLibraryKey = "TypeLib\\{4C207FB9-04D1-422A-9157-D7858EAE8D83}";
const std::string kHandlerKey = ".dwg\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";

int regsvr32(const std::string& switches) {
    return testing::run_and_wait("regsvr32.exe " + switches + " \"" + testing::dist_file("Vespari.dll") + "\"");
}

// Every key and value the server must write, as the shell and COM look them
// up: written out here, not taken from the server's own table.
struct ExpectedRow {
    std::string key, name, data;
    bool has_data;
};

std::vector<ExpectedRow> expected_rows() {
    const std::string module = testing::dist_file("Vespari.dll");
    const std::string clsid = "{22C88570-8419-4CD6-B37A-5350D847AAF0}";
    return {
        {"ThumbVespari.Extractor.1", "", "Vespari Thumbnail Extractor Class", true},
        {"ThumbVespari.Extractor.1\\CLSID", "", clsid, true},
        {"ThumbVespari.Extractor", "", "Vespari Thumbnail Extractor Class", true},
        {"ThumbVespari.Extractor\\CLSID", "", clsid, true},
        {"ThumbVespari.Extractor\\CurVer", "", "ThumbVespari.Extractor.1", true},
        {kClassKey, "", "Extractor Class", true},
        {kClassKey + "\\ProgID", "", "ThumbVespari.Extractor.1", true},
        {kClassKey + "\\VersionIndependentProgID", "", "ThumbVespari.Extractor", true},
        {kClassKey + "\\Programmable", "", "", false},
        {kClassKey + "\\InprocServer32", "", module, true},
        {kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment", true},
        {kClassKey + "\\TypeLib", "", "{4C207FB9-04D1-422A-9157-D7858EAE8D83}", true},
        {kHandlerKey, "", clsid, true},
    };
}

TEST(vespari_registration, Regsvr32RegistersAndUnregistersExactlyTheServersKeys) {
    ASSERT_EQ(regsvr32("/s /u"), 0);  // a clean start, should an earlier run have left something
    ASSERT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kClassKey));

    ASSERT_EQ(regsvr32("/s"), 0);
    for (const ExpectedRow& row : expected_rows()) {
        SCOPED_TRACE(row.key + " [" + row.name + "]");
        ASSERT_TRUE(testing::key_exists(HKEY_CLASSES_ROOT, row.key));
        if (!row.has_data) continue;
        bool found = false;
        const std::string data = testing::string_value(HKEY_CLASSES_ROOT, row.key, row.name, &found);
        EXPECT_TRUE(found);
        EXPECT_EQ(lstrcmpiA(data.c_str(), row.data.c_str()), 0) << data;
    }
    // Nothing besides the table under the class key.
    auto subkeys = testing::subkeys_of(HKEY_CLASSES_ROOT, kClassKey);
    std::sort(subkeys.begin(), subkeys.end());
    EXPECT_EQ(subkeys, (std::vector<std::string>{"InprocServer32", "ProgID", "Programmable", "TypeLib",
                                                 "VersionIndependentProgID"}));
    EXPECT_TRUE(testing::subkeys_of(HKEY_CLASSES_ROOT, kClassKey + "\\Programmable").empty());
    // The type library is registered with the class, from the server's own resources.
    EXPECT_EQ(testing::string_value(HKEY_CLASSES_ROOT, kTypeLibraryKey + "\\1.0", ""), "ThumbVespari 1.0 Type Library");
    EXPECT_EQ(lstrcmpiA(testing::string_value(HKEY_CLASSES_ROOT, kTypeLibraryKey + "\\1.0\\0\\win32", "").c_str(),
                        testing::dist_file("Vespari.dll").c_str()),
              0);

    ASSERT_EQ(regsvr32("/s /u"), 0);
    for (const char* key : {"ThumbVespari.Extractor.1", "ThumbVespari.Extractor"})
        EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, key)) << key;
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kHandlerKey));
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kTypeLibraryKey));
    EXPECT_TRUE(testing::key_exists(HKEY_CLASSES_ROOT, "CLSID"));
    // Unregistering twice finds nothing to do and still succeeds.
    EXPECT_EQ(regsvr32("/s /u"), 0);
}

TEST(vespari_registration, AnotherProductsHandlerStays) {
    // Registered after this server, another product's class now makes the
    // thumbnails of drawings: unregistering this server leaves it so.
    const std::string other = "{0F0E0D0C-0B0A-0908-0706-050403020100}";
    ASSERT_EQ(regsvr32("/s"), 0);
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, kHandlerKey.c_str(), REG_SZ, other.c_str(),
                           static_cast<DWORD>(other.size())),
              ERROR_SUCCESS);
    ASSERT_EQ(regsvr32("/s /u"), 0);
    EXPECT_EQ(testing::string_value(HKEY_CLASSES_ROOT, kHandlerKey, ""), other);
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kClassKey));
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".dwg");
}

// Allocations in this test program fail while this is set.
std::atomic<bool> refuse_allocations{false};

TEST(vespari_registration, NoExceptionLeavesRegistration) {
    HRESULT result = S_OK;
    const std::string module = "C:\\nowhere\\with\\a\\long\\enough\\path\\Vespari.dll";
    refuse_allocations = true;
    try {
        // As the export calls it.
        result = support::GuardedComMethod([&] { return register_server(module); });
    } catch (...) {
        refuse_allocations = false;
        ADD_FAILURE() << "an exception left the registration";
    }
    refuse_allocations = false;
    EXPECT_EQ(result, E_OUTOFMEMORY);
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kClassKey)) << "nothing half-written stays";
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, "ThumbVespari.Extractor.1"));
    // The real server again, for the tests after this one.
    ASSERT_EQ(regsvr32("/s"), 0);
}

TEST(vespari_registration, OtherEntriesOfTheFileTypeStay) {
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, ".dwg", REG_SZ, "Drawing.File", 12), ERROR_SUCCESS);
    ASSERT_EQ(regsvr32("/s"), 0);
    ASSERT_EQ(regsvr32("/s /u"), 0);
    EXPECT_EQ(testing::string_value(HKEY_CLASSES_ROOT, ".dwg", ""), "Drawing.File");
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kHandlerKey));
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".dwg");
}

}  // namespace
}  // namespace vespari

// The test program's own allocation, which the registration test can make fail.
void* operator new(std::size_t size) {
    if (vespari::refuse_allocations) throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
