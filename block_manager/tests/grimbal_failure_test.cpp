// Grimbal made to run out of memory (the fault-injecting copy of the plug-in,
// loaded into this dravik.exe): every failure point of the browser's listing
// and of an insertion through placement and scaling ends as a documented
// result, with the host put back as it was; a failure inside the browser's
// dialog procedure while it is on screen closes it and fails the command.
#include <gtest/gtest.h>

#include <cstdio>

#include "block_manager/tests/grimbal_fixture.h"
#include "block_manager/win/settings_store.h"
#include "host/host_control.h"
#include "support/testing/allocation_faults.h"

namespace grimbal_testing {
namespace {

using Kind = host::DialogAction::Kind;

support::testing::AllocationFaultControl plugin_faults() {
    // Through the copy's exports: this program does not carry the counter itself.
    HMODULE copy = GetModuleHandleA("Grimbal.dll");
    return support::testing::AllocationFaultControl{
        reinterpret_cast<void (*)(long)>(GetProcAddress(copy, "CompanionsFailAllocation")),
        reinterpret_cast<int (*)()>(GetProcAddress(copy, "CompanionsAllocationFailureInjected"))};
}

// Every failure point: a run takes about 0.2 s under Wine, and each path has
// fewer than a hundred points.
constexpr long kSweepStep = 1;

// The GDI objects the process holds (Wine answers 0: the books of the host memory are the check there).
DWORD gdi_objects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

class FailureTest : public GrimbalTest {
protected:
    void SetUp() override {
        GrimbalTest::SetUp();
        control_ = plugin_faults();
        ASSERT_TRUE(control_.fail_allocation && control_.failure_injected) << "not the fault-injecting copy";
        folder_.write("bitmap.dwg", drawing_with_preview(60, 40, 0x3060C0));
        folder_.write("png.dwg", drawing_preview::testing::make_drawing(
                                     {{6, drawing_preview::testing::make_grey_png(64, 48, 90)}}));
        folder_.write("plan.dxf", drawing_preview::testing::Bytes{'0', '\n'});
        set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
        // One clean run first: what the system keeps after the first dialog (fonts, classes) is not a leak.
        press(kBrowser, IDCANCEL);
        run_command();
        host::reset();
        gdi_before_ = gdi_objects();
        std::printf("GDI objects before the sweep: %lu\n", static_cast<unsigned long>(gdi_before_));
    }
    // After each run: a reply the command documents, its result reported, the
    // variables, undo groups and host memory as they were.
    void expect_put_back(long nth, int reply) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        EXPECT_TRUE(reply == SDS_RSRSLT || reply == SDS_RSERR) << reply;
        expect_command_closed();
        EXPECT_EQ(host::undo_faults().size(), 0u);
        EXPECT_EQ(host::live_allocations(), 0u);
        EXPECT_TRUE(host::memory_faults().empty());
        EXPECT_LE(gdi_objects(), gdi_before_);
        auto filedia = host::variable("FILEDIA");
        EXPECT_TRUE(!filedia || std::get<short>(*filedia) == 1 || std::get<short>(*filedia) == 0);
        auto cmdecho = host::variable("CMDECHO");
        EXPECT_TRUE(cmdecho && std::get<short>(*cmdecho) == 1);
    }
    void start_run() {
        host::reset();
        host::set_variable("CMDECHO", short{1});
    }
    support::testing::AllocationFaultControl control_{nullptr, nullptr};
    DWORD gdi_before_ = 0;
};

TEST_F(FailureTest, ListingAFolderWithBitmapAndPngPreviews) {
    const long swept = support::testing::SweepAllocationFailures(
        control_,
        [&] {
            start_run();
            inspect(kBrowser, [](HWND browser) {
                // Every picture asked for, so that the reader's work falls inside the run.
                for (int i = 0; i < 3; ++i) shown_image(browser, i);
                Sleep(50);
            });
            press(kBrowser, IDCANCEL);
            return run_command();
        },
        [&](long nth, int reply) {
            expect_put_back(nth, reply);
            EXPECT_TRUE(host::undo_log().empty());
            host::reset_dialog_answers();
        },
        100000, kSweepStep);
    std::printf("browser listing: %ld failure points swept (every %ld-th), GDI objects after: %lu\n", swept, kSweepStep,
                static_cast<unsigned long>(gdi_objects()));
    EXPECT_GT(swept, 0);
    host::reset_dialog_answers();
}

TEST_F(FailureTest, InsertionThroughPlacementAndScaling) {
    set_setting_int(grimbal::kInsertSection, "InputScale", 1);
    const long swept = support::testing::SweepAllocationFailures(
        control_,
        [&] {
            start_run();
            answer(kBrowser, Kind::pick_list, "bitmap.dwg");
            press(kBrowser, IDOK);
            host::pick({10, 20, 0});
            host::pick({12, 20, 0});
            host::press_enter();
            return run_command();
        },
        [&](long nth, int reply) {
            expect_put_back(nth, reply);
            auto filedia = host::variable("FILEDIA");
            if (!host::undo_log().empty()) EXPECT_TRUE(filedia && std::get<short>(*filedia) == 1);
            // A failed run leaves no reference in the drawing.
            if (reply == SDS_RSERR) EXPECT_FALSE(last_insert()) << nth;
            host::reset_dialog_answers();
            host::reset();
        },
        100000, kSweepStep);
    std::printf("insertion: %ld failure points swept (every %ld-th)\n", swept, kSweepStep);
    EXPECT_GT(swept, 0);
    // The clean run placed and scaled the block.
    EXPECT_DOUBLE_EQ(insert_real(41), 2.0);
    host::reset_dialog_answers();
    host::reset();
}

// Out of memory inside the browser's dialog procedure while it is on screen
// (listing another folder): the browser closes and the command fails, the host goes on.
TEST_F(FailureTest, AFailureInTheDialogClosesItAndFailsTheCommand) {
    folder_.write("sub\\inner.dwg", drawing_with_preview(10, 10, 0x808080));
    inspect(kBrowser, [this](HWND browser) {
        for (int i = 0; i < 3; ++i) thumbnail_pixels(browser, i);  // the reader is idle now
        control_.fail_allocation(1);
    });
    answer(kBrowser, Kind::pick_tree, "sub");
    EXPECT_EQ(run_command(), SDS_RSERR);
    EXPECT_TRUE(control_.failure_injected());
    control_.fail_allocation(0);
    expect_command_closed();
    EXPECT_TRUE(host::undo_log().empty());
    // The plug-in still works.
    answer(kBrowser, Kind::pick_list, "bitmap.dwg");
    press(kBrowser, IDOK);
    host::pick({1, 1, 0});
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_TRUE(last_insert());
}

}  // namespace
}  // namespace grimbal_testing
