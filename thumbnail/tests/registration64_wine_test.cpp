// regsvr32 of the 64-bit server, in a 64-bit prefix: the class as the 32-bit
// server writes it, the thumbnail provider for ".dwg" instead of the image
// extraction handler, the approved-extension value, the type library under
// "win64"; unregistering takes exactly that away again.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/win/unique_handle.h"
#include "thumbnail/tests/wine_helpers.h"

namespace vespari {
namespace {

const std::string kClsid = "{22C88570-8419-4CD6-B37A-5350D847AAF0}";
const std::string kClassKey = "CLSID\\" + kClsid;
const std::string kTypeLibraryKey = "TypeLib\\{4C207FB9-04D1-422A-9157-D7858EAE8D83}";
const std::string kProviderKey = ".dwg\\shellex\\{E357FCCD-A995-4576-B01F-234630154E96}";
const std::string kImageHandlerKey = ".dwg\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";
const std::string kApprovedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

int regsvr32(const std::string& switches) {
    return testing::run_and_wait("regsvr32.exe " + switches + " \"" + testing::dist_file("Vespari64.dll") + "\"");
}

std::string approved_value(bool* found) {
    support::unique_hkey key;
    *found = false;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kApprovedKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.put()) !=
        ERROR_SUCCESS)
        return {};
    char data[256] = {};
    DWORD size = sizeof data - 1, type = 0;
    if (RegQueryValueExA(key.get(), kClsid.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS)
        return {};
    *found = type == REG_SZ;
    return data;
}

TEST(vespari64_registration, Regsvr32RegistersAndUnregistersExactlyTheServersKeys) {
    ASSERT_EQ(sizeof(void*), 8u);
    ASSERT_EQ(regsvr32("/s /u"), 0);  // a clean start, should an earlier run have left something
    ASSERT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kClassKey));

    ASSERT_EQ(regsvr32("/s"), 0);
    const std::string module = testing::dist_file("Vespari64.dll");
    struct Row {
        std::string key, name, data;
    };
    const Row rows[] = {
        {"ThumbVespari.Extractor.1", "", "Vespari Thumbnail Extractor Class"},
        {"ThumbVespari.Extractor.1\\CLSID", "", kClsid},
        {"ThumbVespari.Extractor", "", "Vespari Thumbnail Extractor Class"},
        {"ThumbVespari.Extractor\\CLSID", "", kClsid},
        {"ThumbVespari.Extractor\\CurVer", "", "ThumbVespari.Extractor.1"},
        {kClassKey, "", "Extractor Class"},
        {kClassKey + "\\ProgID", "", "ThumbVespari.Extractor.1"},
        {kClassKey + "\\VersionIndependentProgID", "", "ThumbVespari.Extractor"},
        {kClassKey + "\\InprocServer32", "", module},
        {kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kClassKey + "\\TypeLib", "", "{4C207FB9-04D1-422A-9157-D7858EAE8D83}"},
        {kProviderKey, "", kClsid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key + " [" + row.name + "]");
        bool found = false;
        const std::string data = testing::string_value(HKEY_CLASSES_ROOT, row.key, row.name, &found);
        EXPECT_TRUE(found);
        EXPECT_EQ(lstrcmpiA(data.c_str(), row.data.c_str()), 0) << data;
    }
    EXPECT_TRUE(testing::key_exists(HKEY_CLASSES_ROOT, kClassKey + "\\Programmable"));
    // Written in the 64-bit view only: 32-bit programs do not find a server they cannot load.
    support::unique_hkey class_key_32;
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, kClassKey.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, class_key_32.put()),
              ERROR_SUCCESS);
    // The image extraction handler is the 32-bit server's entry; this one leaves it alone.
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kImageHandlerKey));
    bool approved = false;
    EXPECT_EQ(approved_value(&approved), "Vespari Thumbnail Extractor Class");
    EXPECT_TRUE(approved);
    // The type library is a 64-bit one, registered as such.
    EXPECT_EQ(lstrcmpiA(testing::string_value(HKEY_CLASSES_ROOT, kTypeLibraryKey + "\\1.0\\0\\win64", "").c_str(),
                        module.c_str()),
              0);
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kTypeLibraryKey + "\\1.0\\0\\win32"));

    ASSERT_EQ(regsvr32("/s /u"), 0);
    for (const std::string& key : {std::string("ThumbVespari.Extractor.1"), std::string("ThumbVespari.Extractor"),
                                   kClassKey, kProviderKey, kTypeLibraryKey, std::string(".dwg")})
        EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, key)) << key;
    approved_value(&approved);
    EXPECT_FALSE(approved);
    EXPECT_TRUE(testing::key_exists(HKEY_LOCAL_MACHINE, kApprovedKey)) << "the system's key stays";
    // Unregistering twice finds nothing to do and still succeeds.
    EXPECT_EQ(regsvr32("/s /u"), 0);
}

TEST(vespari64_registration, OtherEntriesOfTheFileTypeStay) {
    // The 32-bit server's handler and another product's provider are not ours to remove.
    const std::string other = "{0F0E0D0C-0B0A-0908-0706-050403020100}";
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, kImageHandlerKey.c_str(), REG_SZ, kClsid.c_str(),
                           static_cast<DWORD>(kClsid.size())),
              ERROR_SUCCESS);
    ASSERT_EQ(regsvr32("/s"), 0);
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, kProviderKey.c_str(), REG_SZ, other.c_str(),
                           static_cast<DWORD>(other.size())),
              ERROR_SUCCESS);
    ASSERT_EQ(regsvr32("/s /u"), 0);
    EXPECT_EQ(testing::string_value(HKEY_CLASSES_ROOT, kProviderKey, ""), other);
    EXPECT_EQ(testing::string_value(HKEY_CLASSES_ROOT, kImageHandlerKey, ""), kClsid);
    EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, kClassKey));
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".dwg");
}

}  // namespace
}  // namespace vespari
