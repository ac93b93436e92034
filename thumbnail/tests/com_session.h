// COM for a test suite, with the server registered through regsvr32.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "support/win/unique_handle.h"
#include "thumbnail/extractor/vespari_extractor.h"
#include "thumbnail/tests/wine_helpers.h"

namespace vespari::testing {

// The suite registers the server once, before any of its tests run, and each test runs inside its
// own apartment-threaded COM initialisation.
class RegisteredServerTest : public ::testing::Test {
protected:
    // A nonzero exit code from the silent regsvr32 run fails the suite's set-up.
    static void SetUpTestSuite() {
        ASSERT_EQ(run_and_wait("regsvr32.exe /s \"" + dist_file("Vespari.dll") + "\""), 0);
    }
    // Each successful initialisation is matched by the CoUninitialize in TearDown.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }

    // A new extractor made through COM, as the shell makes it.
    static support::com_ptr<IPersistFile> create_extractor() {
        support::com_ptr<IPersistFile> file;
        // A failed creation is recorded as a test failure, but the empty pointer is still
        // returned, and callers check for it.
        EXPECT_EQ(CoCreateInstance(kVespariExtractorClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                   file.put_void()),
                  S_OK);
        return file;
    }

    // Load, GetLocation (asynchronous), Extract: the shell's road to a thumbnail.
    static support::unique_hbitmap thumbnail_of(const std::string& path, int width, int height) {
        // Each char is widened on its own, so only ASCII paths keep their meaning.
        return thumbnail_of(std::wstring(path.begin(), path.end()), width, height);
    }
    static support::unique_hbitmap thumbnail_of(const std::wstring& path, int width, int height) {
        support::unique_hbitmap bitmap;
        auto file = create_extractor();
        // Each step that fails records its expectation and returns the empty bitmap, so nothing is
        // called through a null pointer.
        if (!file) return bitmap;
        EXPECT_EQ(file->Load(path.c_str(), STGM_READ), S_OK);
        support::com_ptr<IExtractImage> extractor;
        EXPECT_EQ(file->QueryInterface(IID_IExtractImage, extractor.put_void()), S_OK);
        if (!extractor) return bitmap;
        SIZE size{width, height};
        DWORD priority = 0, flags = IEIFLAG_ASYNC;
        wchar_t location[MAX_PATH] = {};
        // When IEIFLAG_ASYNC is passed in, the extractor must answer E_PENDING and leave the work
        // to Extract.
        EXPECT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags), E_PENDING);
        EXPECT_EQ(extractor->Extract(bitmap.put()), S_OK);
        return bitmap;
    }
};

}  // namespace vespari::testing
