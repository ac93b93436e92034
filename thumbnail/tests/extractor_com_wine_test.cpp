// The extractor as a COM object: creation, interfaces, lifetimes and the
// methods it leaves out.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/testing/dll_caller.h"
#include "thumbnail/extractor/thumbnail_picture.h"
#include "thumbnail/tests/com_session.h"
#include "drawing_preview/tests/drawing_fixtures.h"
#include "support/core/guarded_call.h"

namespace vespari {
namespace {

using ComTest = testing::RegisteredServerTest;

// Each IID in the list must answer S_OK and the two asked for further down must answer
// E_NOINTERFACE, so adding an interface to QueryInterface or dropping one from it shows up here.
TEST_F(ComTest, vespari_CreatedThroughComWithItsInterfaces) {
    auto file = create_extractor();
    ASSERT_TRUE(file);
    const IID* answered[] = {&IID_IUnknown, &IID_IPersist, &IID_IPersistFile, &IID_IExtractImage, &IID_IExtractImage2,
                             &__uuidof(IInitializeWithStream), &__uuidof(IThumbnailProvider)};
    for (const IID* iid : answered) {
        support::com_ptr<IUnknown> other;
        EXPECT_EQ(file->QueryInterface(*iid, other.put_void()), S_OK);
    }
    // The interface of the type library is declared, not exposed.
    const IID vespari_interface = {0x5D3A3E14, 0x6B52, 0x4C53, {0x9F, 0x0B, 0x2E, 0x6A, 0x1C, 0x7B, 0x9D, 0x41}};
    support::com_ptr<IUnknown> none;
    // E_NOINTERFACE for the type library's interface and for IDispatch shows that QueryInterface
    // answers only the interfaces listed above.
    EXPECT_EQ(file->QueryInterface(vespari_interface, none.put_void()), E_NOINTERFACE);
    EXPECT_EQ(file->QueryInterface(IID_IDispatch, none.put_void()), E_NOINTERFACE);
}

TEST_F(ComTest, vespari_GetLocationAnswersPendingOnlyWhenAskedToWorkInTheBackground) {
    auto file = create_extractor();
    support::com_ptr<IExtractImage> extractor;
    ASSERT_EQ(file->QueryInterface(IID_IExtractImage, extractor.put_void()), S_OK);
    SIZE size{64, 48};
    DWORD priority = 0;
    wchar_t location[MAX_PATH] = L"untouched";
    // IEIFLAG_ASYNC asks for extraction in the background. E_PENDING tells the caller to call
    // Extract later, and the marker text still in location shows that GetLocation wrote no path
    // there.
    DWORD asynchronous = IEIFLAG_ASYNC | IEIFLAG_ASPECT;
    EXPECT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &asynchronous), E_PENDING);
    EXPECT_STREQ(location, L"untouched");
    DWORD plain = IEIFLAG_ASPECT;
    EXPECT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &plain), S_OK);
    // A null SIZE is refused with E_INVALIDARG even when the flags are ones that otherwise
    // succeed.
    EXPECT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, nullptr, 32, &plain), E_INVALIDARG);

    // The stamp starts as {1, 2} and its low part is still 1 after S_OK, so GetDateStamp succeeds
    // without writing a file time.
    FILETIME stamp{1, 2};
    support::com_ptr<IExtractImage2> second;
    ASSERT_EQ(file->QueryInterface(IID_IExtractImage2, second.put_void()), S_OK);
    EXPECT_EQ(second->GetDateStamp(&stamp), S_OK);
    EXPECT_EQ(stamp.dwLowDateTime, 1u);

    // The size given is the size made (missing file: the substitute picture);
    // a size no thumbnail has gives no bitmap and says so.
    const std::wstring missing = L"C:\\nowhere\\drawing.dwg";
    // Load accepts a path that does not exist. Extract then gives the substitute picture instead
    // of failing.
    ASSERT_EQ(file->Load(missing.c_str(), STGM_READ), S_OK);
    support::unique_hbitmap bitmap;
    // GetLocation accepts each of these sizes (zero, negative, and 100000 × 100000), but Extract
    // then returns E_FAIL and no bitmap comes back.
    for (SIZE wrong : {SIZE{0, 0}, SIZE{-5, 20}, SIZE{100000, 100000}}) {
        ASSERT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &wrong, 32, &plain), S_OK);
        EXPECT_EQ(extractor->Extract(bitmap.put()), E_FAIL);
        EXPECT_FALSE(bitmap);
    }
    // After the wrong sizes, the good size given again is the one used: the bitmap comes back 64
    // wide and 48 high, so Extract draws at the size from the last GetLocation call.
    ASSERT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &plain), S_OK);
    ASSERT_EQ(extractor->Extract(bitmap.put()), S_OK);
    BITMAP info{};
    ASSERT_TRUE(GetObject(bitmap.get(), sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 64);
    EXPECT_EQ(info.bmHeight, 48);
}

TEST_F(ComTest, vespari_ExtractWorksOnTheShellsBackgroundThread) {
    auto file = create_extractor();
    support::com_ptr<IExtractImage> extractor;
    ASSERT_EQ(file->QueryInterface(IID_IExtractImage, extractor.put_void()), S_OK);
    const std::string drawing = std::string(COMPANIONS_CORPUS) + "/dwg/AC1015_libredwg_sample_2000.dwg";
    const std::wstring wide(drawing.begin(), drawing.end());
    ASSERT_EQ(file->Load(wide.c_str(), STGM_READ), S_OK);
    SIZE size{96, 96};
    DWORD priority = 0, flags = IEIFLAG_ASYNC;
    wchar_t location[MAX_PATH] = {};
    ASSERT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags), E_PENDING);
    HRESULT result = E_FAIL;
    HBITMAP made = nullptr;
    // Extract runs on a second thread after GetLocation ran on this one. The lambda captures by
    // reference, so the join must come before result and made are read.
    std::thread background([&] { result = extractor->Extract(&made); });
    background.join();
    // Taking ownership of the raw HBITMAP at once means it is deleted even if an assertion below
    // returns early.
    support::unique_hbitmap bitmap(made);
    EXPECT_EQ(result, S_OK);
    ASSERT_TRUE(bitmap);
    // The same picture as on the calling thread, pixel for pixel, and the drawing's own.
    DWORD foreground_flags = 0;
    // Flags of 0 make GetLocation answer S_OK, so this second Extract runs on the calling thread
    // with the same file and size.
    ASSERT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &foreground_flags), S_OK);
    support::unique_hbitmap foreground;
    ASSERT_EQ(extractor->Extract(foreground.put()), S_OK);
    const testing::Pixels there = testing::pixels_of(bitmap.get()), here = testing::pixels_of(foreground.get());
    EXPECT_EQ(there.width, 96);
    // Matching pixels from the two threads, plus a difference from the 96 × 96 substitute, show
    // that the background call read the drawing and did not fall back to the substitute.
    EXPECT_EQ(there.rgb, here.rgb);
    support::unique_hbitmap substitute(make_substitute_picture(96, 96));
    EXPECT_NE(there.rgb, testing::pixels_of(substitute.get()).rgb);
}

TEST_F(ComTest, vespari_DrawingsOnLongOrForeignPathsGiveTheirPreview) {
    // A drawing that exists, in folders whose path is longer than the 499
    // characters of the object's old buffer (and than MAX_PATH).
    std::wstring folder;
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(L"\\\\?\\") + temp + L"vespari-long";
    }
    std::vector<std::wstring> made{folder};
    CreateDirectoryW(folder.c_str(), nullptr);
    // Five levels of a backslash plus 110 letters add 5 × 111 = 555 characters. The final path is
    // then past both 499 and MAX_PATH, whatever the temp folder is.
    for (int level = 0; level < 5; ++level) {
        folder += L"\\" + std::wstring(110, static_cast<wchar_t>(L'a' + level));
        // ERROR_ALREADY_EXISTS is accepted so that folders left by an interrupted run do not stop
        // this one.
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        made.push_back(folder);
    }
    // The fixture has an entry keyed 1 with 80 zero bytes and an entry keyed 2 with a 40 × 40
    // 24-bit bitmap whose colours encode each pixel's coordinates.
    const testing::Bytes bytes =
        testing::make_drawing({{1, testing::Bytes(80, 0)}, {2, testing::make_dib24(40, 40, testing::coordinate_colour)}});
    const auto write_drawing = [&](const std::wstring& path) {
        // CREATE_ALWAYS replaces any earlier file. The handle closes when the lambda returns,
        // which happens before the extractor opens the file.
        support::unique_handle_t file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        return file.get() != INVALID_HANDLE_VALUE &&
               WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    };
    const std::wstring drawing = folder + L"\\drawing.dwg";
    ASSERT_TRUE(write_drawing(drawing));
    const std::wstring plain = drawing.substr(4);  // as the shell names it
    ASSERT_GT(plain.size(), 499u);
    // Pixel (10, 10) lies well above the bar along the bottom, so it must show the fixture's
    // colour for (10, 10).
    EXPECT_EQ(testing::pixels_of(thumbnail_of(plain, 40, 40).get()).at(10, 10), testing::coordinate_colour(10, 10));
    DeleteFileW(drawing.c_str());
    // Folders are removed deepest first, because RemoveDirectoryW removes only empty directories.
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());

    // A name the ANSI code page cannot spell is opened by its short name.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // These Cyrillic and CJK characters cannot be spelled in the ANSI code page, which is 1252 in
    // these runs as the services test checks.
    const std::wstring foreign = std::wstring(temp) + L"\x0416\x4e2d drawing.dwg";
    ASSERT_TRUE(write_drawing(foreign));
    EXPECT_EQ(testing::pixels_of(thumbnail_of(foreign, 40, 40).get()).at(10, 10), testing::coordinate_colour(10, 10));
    DeleteFileW(foreign.c_str());
}

TEST_F(ComTest, vespari_LoadKeepsAPathOfAnyLength) {
    auto file = create_extractor();
    support::com_ptr<IExtractImage> extractor;
    ASSERT_EQ(file->QueryInterface(IID_IExtractImage, extractor.put_void()), S_OK);
    // The 700-character folder name is longer than the 499-character buffer. The path does not
    // exist, so Extract still succeeds with the substitute picture.
    const std::wstring long_path = L"C:\\" + std::wstring(700, L'd') + L"\\drawing.dwg";
    EXPECT_EQ(file->Load(long_path.c_str(), STGM_READ), S_OK);
    SIZE size{32, 32};
    DWORD priority = 0, flags = 0;
    wchar_t location[MAX_PATH] = {};
    ASSERT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags), S_OK);
    support::unique_hbitmap bitmap;
    EXPECT_EQ(extractor->Extract(bitmap.put()), S_OK);
    EXPECT_TRUE(bitmap);
    // A null name is refused with E_INVALIDARG and is not kept.
    EXPECT_EQ(file->Load(nullptr, STGM_READ), E_INVALIDARG);
}

// Collects the text of a message box of this process, then presses its button.
class MessageBoxWatcher {
public:
    // The watcher thread starts in the constructor, before the call that shows the box, so it is
    // already polling when the box appears.
    MessageBoxWatcher() : thread_([this] { watch(); }) {}
    // Setting stop_ ends the polling loop at its next check, and join waits for the thread before
    // the members go away.
    ~MessageBoxWatcher() {
        stop_ = true;
        thread_.join();
    }
    std::string caption, text;

private:
    // This is the EnumChildWindows callback. It returns TRUE for every child, so the text kept is
    // that of the last Static child that has any text, written into the std::string that param
    // points to.
    static BOOL CALLBACK collect_static(HWND child, LPARAM param) {
        return support::GuardedCall(BOOL{FALSE}, [&]() -> BOOL {
            char kind[32] = {}, words[256] = {};
            GetClassNameA(child, kind, sizeof kind);
            if (lstrcmpiA(kind, "Static") == 0 && GetWindowTextA(child, words, sizeof words) > 0)
                *reinterpret_cast<std::string*>(param) = words;
            return TRUE;
        });
    }
    // #32770 is the system dialog class that message boxes use. Only a visible one belonging to
    // this process counts, and returning FALSE stops EnumWindows at the first match.
    static BOOL CALLBACK find_box(HWND window, LPARAM param) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char kind[32] = {};
        GetClassNameA(window, kind, sizeof kind);
        if (process == GetCurrentProcessId() && lstrcmpA(kind, "#32770") == 0 && IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        }
        return TRUE;
    }
    void watch() {
        // The loop polls at most 200 times, 50 ms apart, for about 10 seconds. If no box appears,
        // caption and text stay empty.
        for (int i = 0; i < 200 && !stop_; ++i) {
            HWND box = nullptr;
            EnumWindows(find_box, reinterpret_cast<LPARAM>(&box));
            if (box) {
                char title[256] = {};
                GetWindowTextA(box, title, sizeof title);
                caption = title;
                EnumChildWindows(box, collect_static, reinterpret_cast<LPARAM>(&text));
                // Posting IDOK does not wait on the box's thread, and it closes the box so the
                // method under test can return.
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(50);
        }
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(ComTest, vespari_UnimplementedMethodsShowTheirNameAndReturnNotImplemented) {
    auto file = create_extractor();
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    };
    CLSID clsid{};
    LPOLESTR current = nullptr;
    const Case cases[] = {
        {"GetClassID", [&] { return file->GetClassID(&clsid); }},
        {"IsDirty", [&] { return file->IsDirty(); }},
        {"Save", [&] { return file->Save(L"C:\\x.dwg", TRUE); }},
        {"SaveCompleted", [&] { return file->SaveCompleted(L"C:\\x.dwg"); }},
        {"GetCurFile", [&] { return file->GetCurFile(&current); }},
    };
    for (const Case& c : cases) {
        // A fresh watcher for each case means each box is read and closed before the next call is
        // made.
        MessageBoxWatcher watcher;
        EXPECT_EQ(c.call(), E_NOTIMPL) << c.name;
        // The pause gives the watcher thread time to finish writing text and caption before they
        // are compared.
        Sleep(100);
        EXPECT_EQ(watcher.text, c.name);
        // No caption of its own: the system's default title.
        EXPECT_EQ(watcher.caption, "Error") << c.name;
    }
}

TEST(vespari_module, DllCanUnloadNowFollowsObjectsAndLocks) {
    support::testing::LoadedDll dll(testing::dist_file("Vespari.dll"));
    ASSERT_TRUE(dll.loaded());
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT(WINAPI*)();
    auto get_class_object = dll.get<GetClassObject>("DllGetClassObject");
    auto can_unload = dll.get<CanUnloadNow>("DllCanUnloadNow");
    ASSERT_TRUE(get_class_object && can_unload);

    // Nothing has been created yet in the freshly loaded module, so it may unload.
    EXPECT_EQ(can_unload(), S_OK);
    support::com_ptr<IClassFactory> factory;
    ASSERT_EQ(get_class_object(kVespariExtractorClsid, IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(can_unload(), S_FALSE);  // a live factory keeps the server in

    support::com_ptr<IUnknown> aggregated;
    // Passing the factory as the outer unknown asks for aggregation. This is refused with
    // CLASS_E_NOAGGREGATION and no object comes back.
    EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, aggregated.put_void()), CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(aggregated);

    support::com_ptr<IExtractImage> extractor;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IExtractImage, extractor.put_void()), S_OK);
    factory.reset();
    EXPECT_EQ(can_unload(), S_FALSE);  // the object alone
    support::com_ptr<IPersistFile> same;
    ASSERT_EQ(extractor->QueryInterface(IID_IPersistFile, same.put_void()), S_OK);
    extractor.reset();
    EXPECT_EQ(can_unload(), S_FALSE);  // still referenced through another interface
    same.reset();
    EXPECT_EQ(can_unload(), S_OK);

    ASSERT_EQ(get_class_object(kVespariExtractorClsid, IID_IClassFactory, factory.put_void()), S_OK);
    // The lock keeps the module loaded after its factory is released. LockServer(FALSE) on a
    // different factory ends it, so the lock count is held for the whole module and not per
    // factory.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.reset();
    EXPECT_EQ(can_unload(), S_FALSE);  // a server lock
    ASSERT_EQ(get_class_object(kVespariExtractorClsid, IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.reset();
    EXPECT_EQ(can_unload(), S_OK);

    const CLSID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // A non-null starting value shows that DllGetClassObject clears the out pointer when it
    // answers CLASS_E_CLASSNOTAVAILABLE.
    void* nothing = reinterpret_cast<void*>(1);
    EXPECT_EQ(get_class_object(other, IID_IClassFactory, &nothing), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(nothing, nullptr);
}

}  // namespace
}  // namespace vespari
