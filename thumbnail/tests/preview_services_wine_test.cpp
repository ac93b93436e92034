// The services given to the drawing library, with the real file system,
// registry and VltCommon.dll.
#include "thumbnail/services/preview_services.h"

#include <gtest/gtest.h>

#include "support/win/unique_handle.h"
#include "thumbnail/core/services_tables.h"
#include "thumbnail/drawing_library/od_database.h"
#include "thumbnail/streams/read_file_stream.h"
#include "thumbnail/streams/write_file_stream.h"
#include "drawing_preview/tests/drawing_fixtures.h"
#include "thumbnail/tests/wine_helpers.h"

namespace vespari {
namespace {

// Runs the action and returns the code of any OdError it throws, or eOk when it throws nothing.
// Other exceptions pass through to the test.
LibraryResult error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

TEST(vespari_preview_services, CreatesReadAndWriteStreams) {
    PreviewServices services(testing::dist_folder());
    const std::string path = testing::scratch_file("services.bin");
    {
        // kFileWrite gives a WriteFileStream. Its reference is released at the end of this scope,
        // before the size is checked.
        SharedObjectRef file = services.createFile(path.c_str(), file_modes::kFileWrite, file_modes::kShareDenyNo, file_modes::kCreateAlways);
        auto* stream = dynamic_cast<WriteFileStream*>(file.get());
        ASSERT_TRUE(stream);
        stream->putBytes("drawing", 7);
    }
    EXPECT_EQ(services.getFileSize(path.c_str()), 7);
    {
        SharedObjectRef file = services.createFile(path.c_str(), file_modes::kFileRead, file_modes::kShareDenyNo, file_modes::kOpenExisting);
        auto* stream = dynamic_cast<ReadFileStream*>(file.get());
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->length(), 7u);
        EXPECT_EQ(stream->getByte(), 'd');
        EXPECT_EQ(stream->fileName().str(), path);
    }
    // An empty name fails with eNoFileName, which is a different code from eCantOpenFile for a
    // file that is absent.
    EXPECT_EQ(error_of([&] { services.createFile("", file_modes::kFileRead, file_modes::kShareDenyNo, file_modes::kOpenExisting); }),
              eNoFileName);
    EXPECT_EQ(error_of([&] {
                  services.createFile(testing::scratch_file("absent.dwg").c_str(), file_modes::kFileRead, file_modes::kShareDenyNo,
                                      file_modes::kOpenExisting);
              }),
              eCantOpenFile);
    // An absent file has size -1. For an existing file the creation time is -1 and the
    // modification time is 0, so neither time is read from the file.
    EXPECT_EQ(services.getFileSize(testing::scratch_file("absent.dwg").c_str()), -1);
    EXPECT_EQ(services.getFileCTime(path.c_str()), -1);
    EXPECT_EQ(services.getFileMTime(path.c_str()), 0);
    // accessFile answers true whatever the name and mode.
    EXPECT_TRUE(services.accessFile("anything", 0));
    DeleteFileA(path.c_str());
}

TEST(vespari_preview_services, MessagesCodePageAndLifecycle) {
    PreviewServices services(testing::dist_folder());
    // A code with no text gives a generic message that names the code.
    EXPECT_EQ(services.formatMessage(499).str(), "Unknown message (code: 499)");
    EXPECT_EQ(services.formatMsg(29).str(), "Unexpected end of file");
    EXPECT_EQ(services.formatMsg(33).str(), "No filename");
    // library_code_page turns the system code page into the library's own number. The expected 30
    // therefore holds only while GetACP is 1252.
    EXPECT_EQ(services.systemCodePage(), library_code_page(GetACP()));
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(services.systemCodePage(), 30);

    // odInitialize takes one reference to the services and odUninitialize gives it back, so the
    // services object must outlive the library's use of it.
    odInitialize(&services);
    EXPECT_EQ(services.references(), 1);
    odUninitialize();
    EXPECT_EQ(services.references(), 0);
}

class SupportSearchTest : public ::testing::Test {
protected:
    static constexpr const char* kKey = "Software\\Tarsel\\VltCommon";
    void SetUp() override {
        // The key is deleted first so that a value left from another run cannot change the search.
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        support_ = testing::scratch_folder() + "\\support";
        CreateDirectoryA(support_.c_str(), nullptr);
        ASSERT_TRUE(testing::write_file(support_ + "\\Recompute.drx", testing::Bytes{1}));
        ASSERT_TRUE(testing::write_file(support_ + "\\ltypeshp.shx", testing::Bytes{2}));
        // A folder that does not exist comes first in the semicolon-separated list, so the search
        // must skip it and go on to the real folder.
        const std::string folders = testing::scratch_folder() + "\\missing;" + support_;
        support::unique_hkey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.get(), "SupportFolders", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(folders.c_str()), static_cast<DWORD>(folders.size() + 1)),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kKey); }
    std::string support_;
};

TEST_F(SupportSearchTest, vespari_NamesWithoutADotAreSearchedAsLibraryModules) {
    PreviewServices services(testing::dist_folder());
    EXPECT_EQ(lstrcmpiA(services.findFile("Recompute").c_str(), (support_ + "\\Recompute.drx").c_str()), 0);
    EXPECT_EQ(lstrcmpiA(services.findFile("Recompute.drx").c_str(), (support_ + "\\Recompute.drx").c_str()), 0);
    EXPECT_EQ(lstrcmpiA(services.findFile("ltypeshp.shx").c_str(), (support_ + "\\ltypeshp.shx").c_str()), 0);
    EXPECT_TRUE(services.findFile("ltypeshp").isEmpty());  // looked up as ltypeshp.drx
    EXPECT_TRUE(services.findFile("Absent").isEmpty());
    // The common library's own folder comes first.
    EXPECT_EQ(lstrcmpiA(services.findFile("VltCommon.dll").c_str(), testing::dist_file("VltCommon.dll").c_str()), 0);
}

TEST_F(SupportSearchTest, vespari_WithoutTheCommonLibraryNothingIsFound) {
    // With the scratch folder, which has no VltCommon.dll, nothing is found even though the
    // registry lists the support folder.
    PreviewServices services(testing::scratch_folder());
    EXPECT_TRUE(services.findFile("Recompute").isEmpty());
}

}  // namespace
}  // namespace vespari
