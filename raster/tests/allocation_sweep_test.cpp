// Running out of memory anywhere in Palumen: a copy of the plug-in that can
// be made to fail its n-th allocation is loaded into the host, and each main
// path is run with the 1st, 2nd, 3rd ... allocation failing. Every run must
// end with the documented result, no host memory or GDI objects held, and,
// when it failed, the drawing as it was.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/application_link.h"
#include "host/frame_picture.h"
#include "host/host_control.h"
#include "host/host_test_fixture.h"
#include "raster/core/record_layouts.h"
#include "raster/tests/raster_fixtures.h"
#include "support/testing/allocation_faults.h"
#include "support/win/unique_handle.h"

namespace {

using host::EntityName;
using host::GroupList;
using host::Point;

// Palumen's own allocations on these paths are few (GDI+ and the host
// allocate the rest): every point is swept.
constexpr long kStep = 1;

// Each test loads the fault-injecting copy of the plug-in, resolves its two fault-control exports,
// and writes a 24-bit photo and a 1-bit scan into a scratch folder. It then sweeps one entry point
// through SweepAllocationFailures, and after each run checks that freeing every image leaves no
// live host allocation, no memory fault and no extra GDI object.
class AllocationSweepTest : public host::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::string error;
        // The plug-in is taken from the fault-injection build folder, whose allocations can be
        // made to fail. A failed load stops the test and shows the loader's error.
        application_ = host::load_application(std::string(COMPANIONS_FAULT_INJECTION) + "/Palumen.dll", &error);
        ASSERT_NE(application_, nullptr) << error;
        // The exports come back as untyped addresses, and the detour through void* turns them into
        // the fault-control function types. Both must resolve, or no allocation can be made to
        // fail.
        control_.fail_allocation = reinterpret_cast<void (*)(long)>(reinterpret_cast<void*>(
            application_->find("CompanionsFailAllocation")));
        control_.failure_injected = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(
            application_->find("CompanionsAllocationFailureInjected")));
        ASSERT_TRUE(control_.fail_allocation && control_.failure_injected);
        host::set_variable("SAVENAME", folder_.file("plan.dwg"));
        photo_ = folder_.file("photo.bmp");
        // 300 x 200 pixels from the pattern (x*5) ^ (y*3), so neighbouring pixels differ and a
        // reduced level is not uniform.
        raster_testing::WriteBmp24(photo_, 300, 200, [](std::uint32_t x, std::uint32_t y) { return x * 5 ^ y * 3; });
        scan_ = folder_.file("scan.bmp");
        // The predicate is false on columns with x % 50 of 0 to 2 and on rows with y % 30 of 0 or
        // 1, which gives a thin grid over a 600 x 400 area.
        raster_testing::WriteBmp1(scan_, 600, 400, [](std::uint32_t x, std::uint32_t y) { return x % 50 > 2 && y % 30 > 1; });
    }
    void TearDown() override {
        // Frees whatever a failed assertion left loaded. Export yields nullptr when the load
        // failed, so the call is then skipped.
        if (auto free_all = Export<int(__cdecl*)()>("RasterFreeAllImages")) free_all();
        HostTest::TearDown();
    }
    template <typename Fn>
    Fn Export(const char* name) const {
        // An export of the loaded copy by name, or nullptr when no copy is loaded or the name is
        // not exported.
        return application_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(application_->find(name))) : nullptr;
    }
    // The count covers the whole process, so callers compare it against a count taken before the
    // sweep began.
    static DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
    // Every image freed: nothing of the run may stay in the host's books.
    void ExpectNothingHeld(long nth, DWORD gdi_before) {
        // Images are freed first, so anything still live afterwards outlived the run that made it.
        Export<int(__cdecl*)()>("RasterFreeAllImages")();
        EXPECT_EQ(host::live_allocations(), 0u) << "failing allocation " << nth;
        EXPECT_TRUE(host::memory_faults().empty()) << "failing allocation " << nth;
        // The count may drop below the baseline but must never rise above it.
        EXPECT_LE(GdiObjects(), gdi_before) << "failing allocation " << nth;
    }

    // An IMAGE entity of a file, shown at `scale` drawing units a pixel in the default view.
    EntityName MakeImage(const std::string& path, std::uint32_t w, std::uint32_t h, double scale) {
        // The insertion point is minus half the drawn size, which centres the image on the origin.
        // For example, w = 300 at scale 0.3 puts the corner at (-45, -30).
        auto definition = host::make_object({{0, std::string("IMAGEDEF")}, {1, path}});
        return *host::make_object({{0, std::string("IMAGE")}, {10, Point{-w * scale / 2, -h * scale / 2, 0}},
                                   {11, Point{scale, 0, 0}}, {12, Point{0, scale, 0}}, {13, Point{double(w), double(h), 0}},
                                   {340, *definition}, {70, short{7}}, {280, short{0}}, {281, short{50}},
                                   {282, short{50}}, {283, short{0}}, {71, short{1}}, {91, std::int32_t{2}},
                                   {14, Point{-0.5, -0.5, 0}}, {14, Point{w - 0.5, h - 0.5, 0}}});
    }

    // RasterDraw of an entity into a 200 x 200 memory view: the result.
    int Draw(EntityName entity, void* image) {
        // The target is a 32-bit DIB section selected into a memory DC. Its negative height makes
        // it top-down, with row 0 at the top.
        support::unique_hdc dc(CreateCompatibleDC(nullptr));
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -200, 1, 32};
        void* bits = nullptr;
        support::unique_hbitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
        // The draw record is built by hand: entity name, DC handle, image handle, a pixel unit of
        // 1, an identity 3 x 3 transform and white paper, each copied to its place in the zeroed
        // record.
        unsigned char record[raster::draw_record::kSize] = {};
        const std::int32_t name[2] = {entity.id, entity.kind}, pixel_unit = 1;
        const HDC handle = dc.get();
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const std::uint32_t paper = 0xFFFFFF;
        std::memcpy(record, name, 8);
        std::memcpy(record + 8, &handle, 4);
        std::memcpy(record + 12, &image, 4);
        std::memcpy(record + 24, &pixel_unit, 4);
        std::memcpy(record + 32, identity, sizeof identity);
        std::memcpy(record + 132, &paper, 4);
        const int result = Export<int(__cdecl*)(void*)>("RasterDraw")(record);
        // The DC's first bitmap is selected back before dc and bitmap go out of scope, because GDI
        // will not delete a bitmap that is still selected into a DC.
        SelectObject(dc.get(), old);
        return result;
    }

    // A zeroed request record whose fields are written by offset. memcpy allows offsets that are
    // not aligned for the field's type.
    struct Request {
        unsigned char bytes[raster::insert_request::kSize] = {};
        template <typename T>
        void Put(std::size_t offset, T value) { std::memcpy(bytes + offset, &value, sizeof value); }
    };

    raster_testing::ScratchFolder folder_{"palumen-sweep"};
    host::Application* application_ = nullptr;
    support::testing::AllocationFaultControl control_{nullptr, nullptr};  // the loaded copy's, set up above
    std::string photo_, scan_;
};

TEST_F(AllocationSweepTest, InsertionWithARequestRecord) {
    auto raster_new = Export<int(__cdecl*)(void*, void*)>("RasterNew");
    Request request;
    request.Put<double>(raster::insert_request::kWidth, 8);
    request.Put<std::int32_t>(raster::insert_request::kKeyFromFileName, 1);
    // The file name goes in as the address of photo_'s characters. These stay in place for the
    // whole sweep because photo_ is a member.
    request.Put<std::uint32_t>(raster::insert_request::kFileName,
                               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(photo_.c_str())));
    request.Put<std::int16_t>(raster::insert_request::kDisplayProperties, 7);
    // OSMODE is given a known value so that each run can check it comes back as 5, whatever the
    // result.
    host::set_variable("OSMODE", short{5});
    const DWORD gdi = GdiObjects();
    // The baseline is dumped before any run. A run that returns 0 must leave the drawing exactly
    // like this.
    const std::string empty_drawing = host::dump_drawing();
    // The first lambda is the run under test. The second receives the failing allocation's number
    // and the run's result. The returned count of failure points is checked and printed below.
    const long swept = support::testing::SweepAllocationFailures(
        control_,
        [&] {
            const int result = raster_new(nullptr, request.bytes);
            return result;
        },
        [&](long nth, int result) {
            EXPECT_TRUE(result == 0 || result == 1) << nth;
            EXPECT_EQ(std::get<short>(*host::variable("OSMODE")), 5) << nth;
            if (result == 0) EXPECT_EQ(host::dump_drawing(), empty_drawing) << "failing allocation " << nth;
            ExpectNothingHeld(nth, gdi);
            // The host is reset after every run, so a successful insertion does not carry over
            // into the next run's comparison. SAVENAME and OSMODE are then set again for it.
            host::reset();
            host::set_variable("SAVENAME", folder_.file("plan.dwg"));
            host::set_variable("OSMODE", short{5});
        },
        100000, kStep);
    EXPECT_GT(swept, 0);
    std::printf("RasterNew with a request record: %ld failure points, step %ld\n", swept, kStep);
}

TEST_F(AllocationSweepTest, DrawingAColourAndA1BitImageWithLevelsBuilt) {
    auto alloc = Export<void*(__cdecl*)(const char*)>("RasterAlloc");
    struct Case {
        const char* what;
        std::string path;
        std::uint32_t w, h;
        double scale;
    };
    // Both shown small enough that a reduced level is built for the view.
    const Case cases[] = {{"colour", photo_, 300, 200, 0.3}, {"1-bit", scan_, 600, 400, 0.15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh host with its own view and entity, so the drawing baseline
        // and the GDI count are taken per case.
        host::reset();
        host::set_variable("SAVENAME", folder_.file("plan.dwg"));
        host::set_view({{0, 0, 0}, 200.0, 200, 200});
        const EntityName entity = MakeImage(c.path, c.w, c.h, c.scale);
        const std::string drawing = host::dump_drawing();
        const DWORD gdi = GdiObjects();
        const long swept = support::testing::SweepAllocationFailures(
            control_,
            [&] {
                // The image is allocated and freed inside each run, so every run builds its levels
                // again and each allocation on that path can be hit.
                void* image = alloc(c.path.c_str());
                const int result = Draw(entity, image);
                Export<int(__cdecl*)()>("RasterFreeAllImages")();
                return result;
            },
            [&](long nth, int result) {
                EXPECT_TRUE(result == RTNORM || result == RTERROR) << nth;
                // Drawing must leave the drawing's data unchanged whether it succeeded or not.
                EXPECT_EQ(host::dump_drawing(), drawing) << nth;
                ExpectNothingHeld(nth, gdi);
            },
            100000, kStep);
        EXPECT_GT(swept, 0);
        std::printf("RasterDraw of a %s image with a level built: %ld failure points, step %ld\n", c.what, swept,
                    kStep);
    }
}

TEST_F(AllocationSweepTest, DrawingIntoAFrame) {
    host::FrameRequest request;
    request.image = scan_;
    // The frame runs from (10, 10) to (190, 190).
    request.left = 10, request.top = 10, request.right = 190, request.bottom = 190;
    const DWORD gdi = GdiObjects();
    std::vector<std::uint32_t> pixels;
    const long swept = support::testing::SweepAllocationFailures(
        control_,
        [&] {
            // The result starts at -1, so a call that never sets it fails the check below.
            int result = -1;
            std::string error;
            // render_frame itself must succeed on every run. Only the plug-in's result may report
            // the failure.
            EXPECT_TRUE(host::render_frame(*application_, request, pixels, result, error)) << error;
            Export<int(__cdecl*)()>("RasterFreeAllImages")();
            return result;
        },
        [&](long nth, int result) {
            EXPECT_TRUE(result == 0 || result == 1) << nth;
            ExpectNothingHeld(nth, gdi);
        },
        100000, kStep);
    EXPECT_GT(swept, 0);
    std::printf("RasterDrawtoFrame: %ld failure points, step %ld\n", swept, kStep);
}

TEST_F(AllocationSweepTest, EntityUpdate) {
    auto raster_new = Export<int(__cdecl*)(void*, void*)>("RasterNew");
    auto update = Export<int(__cdecl*)(void*)>("RasterEntgetModified");
    Request request;
    request.Put<double>(raster::insert_request::kWidth, 8);
    request.Put<std::int32_t>(raster::insert_request::kKeyFromFileName, 1);
    request.Put<std::uint32_t>(raster::insert_request::kFileName,
                               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(photo_.c_str())));
    // The image entity is inserted with no failure armed, and this insertion must succeed.
    ASSERT_EQ(raster_new(nullptr, request.bytes), 1);
    Export<int(__cdecl*)()>("RasterFreeAllImages")();
    EntityName image{};
    // Keeps the last object whose group 0 reads IMAGE.
    for (EntityName name : host::objects())
        if (host::describe_value(host::find_group(*host::groups(name), 0)->value) == "IMAGE") image = name;
    unsigned char record[raster::update_record::kSize] = {};
    const std::uint32_t text = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(scan_.c_str()));
    // The record carries the scan's file name and the image's entity name, so each run asks for
    // the entity that was inserted with the photo to take the scan.
    std::memcpy(record + raster::update_record::kFileName, &text, 4);
    const std::int32_t name[2] = {image.id, image.kind};
    std::memcpy(record + raster::update_record::kEntityName, name, 8);
    const std::string before = host::dump_drawing();
    const DWORD gdi = GdiObjects();
    const long swept = support::testing::SweepAllocationFailures(
        control_, [&] { return update(record); },
        [&](long nth, int result) {
            EXPECT_TRUE(result == 0 || result == 1) << nth;
            if (result == 0) EXPECT_EQ(host::dump_drawing(), before) << "failing allocation " << nth;
            ExpectNothingHeld(nth, gdi);
        },
        100000, 1);
    EXPECT_GT(swept, 0);
    std::printf("RasterEntgetModified: %ld failure points, all swept\n", swept);
}

// A failure while the host calls the drag callback: the callback answers
// with its error result, the host goes on, and the command ends cleanly.
TEST_F(AllocationSweepTest, FailureInsideTheDragCallback) {
    auto raster_new = Export<int(__cdecl*)(void*, void*)>("RasterNew");
    // The first failing allocation that falls inside the callback (the
    // outline it builds for a cursor move of the scale prompt).
    long fail_at = 0;
    // Fails the 1st, 2nd, ... 399th allocation in turn, and stops at the first one that was
    // injected and also left an RTERROR among the callback results.
    for (long nth = 1; nth < 400 && !fail_at; ++nth) {
        // The scripted input is queued before the command runs: the file name, a pick at (10, 20),
        // a cursor move to (14, 20) that the drag callback answers, then two Enters.
        host::reset();
        host::set_variable("SAVENAME", folder_.file("plan.dwg"));
        host::set_variable("OSMODE", short{5});
        host::type(photo_);
        host::pick({10, 20, 0});
        host::move_cursor({14, 20, 0});
        host::press_enter();
        host::press_enter();
        control_.fail_allocation(nth);
        const int result = raster_new(nullptr, nullptr);
        const bool injected = control_.failure_injected() != 0;
        // Passing 0 turns failure off again straight after the command, before the checks and the
        // cleanup allocate.
        control_.fail_allocation(0);
        const auto& results = host::callback_results();
        if (injected && std::find(results.begin(), results.end(), RTERROR) != results.end()) {
            fail_at = nth;
            EXPECT_TRUE(result == 0 || result == 1);
            EXPECT_EQ(std::get<short>(*host::variable("OSMODE")), 5);
            // No drag outline may stay shown once the command has ended.
            EXPECT_TRUE(host::shown_vectors().empty());
        }
        Export<int(__cdecl*)()>("RasterFreeAllImages")();
        // The leak check applies to every attempt, not only the one that reached the callback.
        EXPECT_EQ(host::live_allocations(), 0u) << nth;
    }
    EXPECT_GT(fail_at, 0) << "no failure reached the drag callback";
    // Leaves an empty host for TearDown.
    host::reset();
}

}  // namespace
