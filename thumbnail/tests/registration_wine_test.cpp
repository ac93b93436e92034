// regsvr32 writes exactly the server's keys and takes them away again.
#include <gtest/gtest.h>

#include <algorithm>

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

// Every key and value of the table, read back from the registry.
struct ExpectedRow {
    std::string key, name, data;
    bool has_data;
};

std::vector<ExpectedRow> expected_rows() {
    std::vector<ExpectedRow> rows;
    for (const RegistryRow& row : registration_rows()) {
        std::string data = row.data ? row.data : "";
        if (data == "%MODULE%") data = testing::dist_file("Vespari.dll");
        rows.push_back({row.key, row.value_name ? row.value_name : "", data, row.data != nullptr});
    }
    return rows;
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
