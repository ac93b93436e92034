// The server's fault-injecting copy, loaded as a shell loads an in-process
// server (DllGetClassObject called directly), with its n-th allocation made
// to fail for n = 1, 2, 3 ... until a run needs no failure. Every run must end
// in an answer the shell knows: E_OUTOFMEMORY before a picture is asked for,
// or a picture of the size asked for that is the drawing's own or the
// substitute, never success with nothing in it; and it must leave no GDI
// object, no handle and no live object of the server behind.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/testing/allocation_faults.h"
#include "support/testing/dll_caller.h"
#include "support/win/unique_handle.h"
#include "thumbnail/extractor/thumbnail_picture.h"
#include "thumbnail/extractor/vespari_extractor.h"
#include "thumbnail/tests/wine_helpers.h"
#include "thumbnail/vlt_common/global_search.h"

namespace vespari {
namespace {

#ifdef _WIN64
constexpr char kServerFile[] = "Vespari64.dll";
constexpr char kCommonLibraryFile[] = "VltCommon64.dll";
#else
constexpr char kServerFile[] = "Vespari.dll";
constexpr char kCommonLibraryFile[] = "VltCommon.dll";
#endif

// A drawing with a bitmap preview, and one whose preview is PNG only (decoded through GDI+).
constexpr char kBitmapDrawing[] = "AC1015_libredwg_sample_2000.dwg";
constexpr char kPngDrawing[] = "AC1027_libredwg_2013_Arc.dwg";
constexpr int kSide = 96;

// Every failure point is tried: a few dozen runs of some milliseconds each.
constexpr long kSweepStep = 1;

std::string CorpusDrawing(const char* name) { return std::string(COMPANIONS_CORPUS) + "/dwg/" + name; }

std::vector<BYTE> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the process holds. Wine's GetGuiResources answers 0; its GDI handles
// keep their table index in the low word and match any generation when the
// high word is 0, so there the objects are counted by asking every index.
struct ProcessUse {
    unsigned gdi_objects = 0;
    DWORD handles = 0;
    bool operator==(const ProcessUse&) const = default;
};

ProcessUse MeasureProcessUse() {
    ProcessUse use;
    use.gdi_objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (use.gdi_objects == 0)
        for (UINT_PTR index = 1; index < 0x10000; ++index)
            if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++use.gdi_objects;
    // Wine answers 0 here too; its handles are small multiples of 4, asked one by one.
    if (!GetProcessHandleCount(GetCurrentProcess(), &use.handles) || use.handles == 0)
        for (UINT_PTR value = 4; value < 0x4000; value += 4) {
            DWORD flags = 0;
            if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++use.handles;
        }
    return use;
}

// What one run through the server gave: the first step that failed (or none),
// its result, and the picture when one was made.
struct ServerRun {
    const char* failed_step = nullptr;
    HRESULT result = S_OK;
    testing::Pixels picture;
};

class FaultInjectingServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        server_ = std::make_unique<support::testing::LoadedDll>(std::string(COMPANIONS_FAULT_INJECTION) + "/" +
                                                                kServerFile);
        ASSERT_TRUE(server_->loaded()) << "the fault-injecting copy of " << kServerFile << " is not built";
        get_class_object_ = server_->get<GetClassObject>("DllGetClassObject");
        can_unload_now_ = server_->get<CanUnloadNow>("DllCanUnloadNow");
        fail_allocation_ = server_->get<void (*)(long)>("CompanionsFailAllocation");
        failure_injected_ = server_->get<int (*)()>("CompanionsAllocationFailureInjected");
        ASSERT_TRUE(get_class_object_ && can_unload_now_ && fail_allocation_ && failure_injected_);
        substitute_ = Substitute();
        // The census sees an object or a handle left behind (Wine counts handles too).
        const ProcessUse before = MeasureProcessUse();
        support::unique_hbrush brush(CreateSolidBrush(RGB(1, 2, 3)));
        support::unique_handle_t event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const ProcessUse holding = MeasureProcessUse();
        ASSERT_EQ(holding.gdi_objects, before.gdi_objects + 1);
        ASSERT_EQ(holding.handles, before.handles + 1);
    }
    void TearDown() override {
        server_.reset();
        CoUninitialize();
    }

    static testing::Pixels Substitute() {
        support::unique_hbitmap bitmap(make_substitute_picture(kSide, kSide));
        return testing::pixels_of(bitmap.get());
    }

    // A new extractor from the copy's class factory, asked for `iid`.
    template <class Interface>
    HRESULT CreateObject(const IID& iid, support::com_ptr<Interface>& object, ServerRun& run) {
        support::com_ptr<IClassFactory> factory;
        HRESULT result = get_class_object_(kVespariExtractorClsid, IID_IClassFactory, factory.put_void());
        if (FAILED(result)) {
            run = {"DllGetClassObject", result, {}};
            return result;
        }
        result = factory->CreateInstance(nullptr, iid, object.put_void());
        if (FAILED(result)) run = {"CreateInstance", result, {}};
        return result;
    }

    // Load, GetLocation and Extract, as a shell asking the image extractor.
    ServerRun Extract(const std::wstring& path) {
        ServerRun run;
        support::com_ptr<IPersistFile> file;
        if (FAILED(CreateObject(IID_IPersistFile, file, run))) return run;
        if (HRESULT result = file->Load(path.c_str(), STGM_READ); FAILED(result)) return {"Load", result, {}};
        support::com_ptr<IExtractImage> extractor;
        if (HRESULT result = file->QueryInterface(IID_IExtractImage, extractor.put_void()); FAILED(result))
            return {"QueryInterface", result, {}};
        SIZE size{kSide, kSide};
        DWORD priority = 0, flags = IEIFLAG_ASYNC;
        wchar_t location[MAX_PATH] = {};
        if (HRESULT result = extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags);
            result != E_PENDING)
            return {"GetLocation", result, {}};
        support::unique_hbitmap bitmap;
        run.result = extractor->Extract(bitmap.put());
        if (FAILED(run.result) || !bitmap) run.failed_step = "Extract";
        run.picture = testing::pixels_of(bitmap.get());
        return run;
    }

    // Initialize with a stream over the drawing, then GetThumbnail, as a
    // shell asking the thumbnail provider. The stream must be let go.
    ServerRun GetThumbnail(const std::vector<BYTE>& drawing) {
        ServerRun run;
        support::com_ptr<IStream> stream(SHCreateMemStream(drawing.data(), static_cast<UINT>(drawing.size())));
        if (!stream) return {"SHCreateMemStream", E_OUTOFMEMORY, {}};
        {
            support::com_ptr<IInitializeWithStream> provider;
            if (FAILED(CreateObject(__uuidof(IInitializeWithStream), provider, run))) return run;
            if (HRESULT result = provider->Initialize(stream.get(), STGM_READ); FAILED(result))
                return {"Initialize", result, {}};
            support::com_ptr<IThumbnailProvider> thumbnails;
            if (HRESULT result = provider->QueryInterface(__uuidof(IThumbnailProvider), thumbnails.put_void());
                FAILED(result))
                return {"QueryInterface", result, {}};
            support::unique_hbitmap bitmap;
            WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
            run.result = thumbnails->GetThumbnail(kSide, bitmap.put(), &alpha);
            if (FAILED(run.result) || !bitmap) run.failed_step = "GetThumbnail";
            run.picture = testing::pixels_of(bitmap.get());
        }
        stream->AddRef();
        EXPECT_EQ(stream->Release(), 1u) << "the provider kept the stream";
        return run;
    }

    // Sweeps `operation` and judges every failing run against `clean`, the
    // picture of a run with nothing failing. Returns the failure points tried.
    template <class Operation>
    long Sweep(Operation&& operation, const testing::Pixels& clean) {
        // The copy's counter, not this program's (which has none).
        const support::testing::AllocationFaultControl control{fail_allocation_, failure_injected_};
        // The first exceptions raised in the copy set up the runtime's own
        // lasting state (a few synchronisation handles); a first pass leaves it
        // there, so that the measured pass sees what each run leaves behind.
        support::testing::SweepAllocationFailures(control, operation, [](long, const ServerRun&) {}, 100000, kSweepStep);
        const ProcessUse before = MeasureProcessUse();
        long tried = 0, substitutes = 0;
        const long last = support::testing::SweepAllocationFailures(
            control, operation,
            [&](long nth, const ServerRun& run) {
                SCOPED_TRACE("allocation " + std::to_string(nth) + " failing");
                ++tried;
                if (run.failed_step) {
                    // Refused before a picture was asked for: out of memory, said so.
                    const std::string step = run.failed_step;
                    EXPECT_TRUE(step == "DllGetClassObject" || step == "CreateInstance" || step == "Load") << step;
                    EXPECT_EQ(run.result, E_OUTOFMEMORY) << step;
                } else {
                    EXPECT_EQ(run.result, S_OK);
                    const bool own = run.picture.rgb == clean.rgb;
                    const bool substitute = run.picture.rgb == substitute_.rgb;
                    EXPECT_TRUE(own || substitute) << "a picture that is neither the drawing's nor the substitute";
                    substitutes += substitute;
                }
                EXPECT_EQ(can_unload_now_(), S_OK) << "an object of the server is still alive";
                EXPECT_EQ(MeasureProcessUse(), before) << "GDI objects or handles left behind";
            },
            100000, kSweepStep);
        EXPECT_GT(last, 0) << "the sweep did not end";
        std::printf("%ld of %ld failure points tried, %ld gave the substitute\n", tried, last, substitutes);
        return tried;
    }

    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT(WINAPI*)();

    std::unique_ptr<support::testing::LoadedDll> server_;
    GetClassObject get_class_object_ = nullptr;
    CanUnloadNow can_unload_now_ = nullptr;
    void (*fail_allocation_)(long) = nullptr;
    int (*failure_injected_)() = nullptr;
    testing::Pixels substitute_;
};

TEST_F(FaultInjectingServer, vespari_ExtractUnderEveryAllocationFailure) {
    for (const char* name : {kBitmapDrawing, kPngDrawing}) {
        SCOPED_TRACE(name);
        const std::string path = CorpusDrawing(name);
        const std::wstring wide(path.begin(), path.end());
        const ServerRun clean = Extract(wide);
        ASSERT_EQ(clean.failed_step, nullptr);
        ASSERT_EQ(clean.picture.width, kSide);
        ASSERT_NE(clean.picture.rgb, substitute_.rgb) << "the drawing's own preview is the point of the sweep";
        EXPECT_GT(Sweep([&] { return Extract(wide); }, clean.picture), 0);
    }
}

TEST_F(FaultInjectingServer, vespari_GetThumbnailUnderEveryAllocationFailure) {
    for (const char* name : {kBitmapDrawing, kPngDrawing}) {
        SCOPED_TRACE(name);
        const std::vector<BYTE> drawing = FileBytes(CorpusDrawing(name));
        ASSERT_FALSE(drawing.empty());
        const ServerRun clean = GetThumbnail(drawing);
        ASSERT_EQ(clean.failed_step, nullptr);
        ASSERT_EQ(clean.picture.width, kSide);
        ASSERT_NE(clean.picture.rgb, substitute_.rgb);
        EXPECT_GT(Sweep([&] { return GetThumbnail(drawing); }, clean.picture), 0);
    }
}

// Registration through the copy: every failure answers E_OUTOFMEMORY and
// leaves none of the server's keys behind.
TEST_F(FaultInjectingServer, vespari_RegistrationUnderEveryAllocationFailure) {
    using Register = HRESULT(WINAPI*)();
    const auto register_server = server_->get<Register>("DllRegisterServer");
    const auto unregister_server = server_->get<Register>("DllUnregisterServer");
    ASSERT_TRUE(register_server && unregister_server);
    const std::string class_key = "CLSID\\{22C88570-8419-4CD6-B37A-5350D847AAF0}";
    ASSERT_EQ(unregister_server(), S_OK);
    const support::testing::AllocationFaultControl control{fail_allocation_, failure_injected_};
    const long last = support::testing::SweepAllocationFailures(control, register_server, [&](long nth, HRESULT result) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " failing");
        EXPECT_EQ(result, E_OUTOFMEMORY);
        EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, class_key));
        EXPECT_FALSE(testing::key_exists(HKEY_CLASSES_ROOT, "ThumbVespari.Extractor.1"));
    });
    EXPECT_GT(last, 0);
    std::printf("%ld failure points tried\n", last);
    // The copy ran to its end the last time; the real server again for what follows.
    EXPECT_TRUE(testing::key_exists(HKEY_CLASSES_ROOT, class_key));
    EXPECT_EQ(unregister_server(), S_OK);
    EXPECT_EQ(testing::run_and_wait("regsvr32.exe /s \"" + testing::dist_file(kServerFile) + "\""), 0);
}

// The maker's common library is called across a module boundary too: its
// search answers "not found" when it runs out of memory, and writes no path.
TEST(vespari_common_library, SearchUnderEveryAllocationFailure) {
    support::testing::LoadedDll library(std::string(COMPANIONS_FAULT_INJECTION) + "/" + kCommonLibraryFile);
    ASSERT_TRUE(library.loaded());
    using Find = int (*)(void*, const char*, char*, int);
    const auto find = library.get<Find>(VLTCOMMON_FIND_EXPORT);
    const support::testing::AllocationFaultControl control{
        library.get<void (*)(long)>("CompanionsFailAllocation"),
        library.get<int (*)()>("CompanionsAllocationFailureInjected")};
    ASSERT_TRUE(find && control.fail_allocation && control.failure_injected);
    struct Answer {
        int code;
        std::string path;
    };
    // A file beside the library: found in its own folder.
    const auto search = [&] {
        char result[512] = "untouched";
        const int code = find(nullptr, kServerFile, result, sizeof result);
        return Answer{code, result};
    };
    const Answer clean = search();
    // The library's answers (its class's constants live in the library itself).
    constexpr int kFound = 5100, kNotFound = -5001;
    ASSERT_EQ(clean.code, kFound);
    const long swept = support::testing::SweepAllocationFailures(control, search, [&](long nth, const Answer& answer) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " failing");
        EXPECT_EQ(answer.code, kNotFound);
        EXPECT_EQ(answer.path, "");
    });
    EXPECT_GT(swept, 0);
    std::printf("%ld failure points tried\n", swept);
}

}  // namespace
}  // namespace vespari
