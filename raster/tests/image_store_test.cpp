// The image store and its records, linked into the host: opening and
// sharing, the permanent preview, level selection, aging and packing.
#include <cstring>
#include <new>
#include <vector>

#include "host/host_control.h"
#include "host/host_test_fixture.h"
#include "raster/store/image_store.h"
#include "raster/tests/raster_fixtures.h"
#include "support/testing/allocation_faults.h"

namespace palumen {
namespace {

using raster_testing::ScratchFolder;

int g_now = 100000;
int FakeClock() { return g_now; }

class ImageStoreTest : public host::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        g_level_clock = FakeClock;
        g_now = 100000;
        host::set_variable("SAVENAME", std::string(folder_.file("drawing.dwg")));
    }
    void TearDown() override {
        FreeAllImages();
        HostTest::TearDown();
    }
    std::string Image24(const std::string& name, std::uint32_t w, std::uint32_t h) {
        const std::string path = folder_.file(name);
        raster_testing::WriteBmp24(path, w, h, [](std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 3) & 0xFFFFFF; });
        return path;
    }
    std::string Image1(const std::string& name, std::uint32_t w, std::uint32_t h) {
        const std::string path = folder_.file(name);
        // Paper with a grid of thin lines, like a drawing scan.
        raster_testing::WriteBmp1(path, w, h, [](std::uint32_t x, std::uint32_t y) { return x % 50 != 0 && y % 40 != 0; });
        return path;
    }
    ScratchFolder folder_{"palumen"};
};

TEST_F(ImageStoreTest, SamePathSharesOneRecordUntilTheLastRelease) {
    const std::string path = Image24("shared.bmp", 30, 20);
    ImageRecord* first = OpenImage(path.c_str());
    ImageRecord* second = OpenImage(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->reference_count, 2);
    EXPECT_EQ(first->width(), 30u);
    EXPECT_EQ(first->height(), 20u);
    ReleaseImage(first, true);
    EXPECT_EQ(FindImage(first), first);
    ReleaseImage(first, true);
    EXPECT_EQ(FindImage(first), nullptr);
    EXPECT_EQ(OpenImageCount(), 0u);
    ReleaseImage(first, true);  // unknown now: ignored
}

TEST_F(ImageStoreTest, ReleaseWithoutDestroyWaitsForPurge) {
    ImageRecord* record = OpenImage(Image24("pending.bmp", 10, 10).c_str());
    ImageRecord* other = OpenImage(Image24("other.bmp", 10, 10).c_str());
    ReleaseImage(record, false);
    EXPECT_TRUE(record->release_pending);
    EXPECT_EQ(OpenImageCount(), 2u);
    PurgeReleased();
    EXPECT_EQ(FindImage(record), nullptr);
    EXPECT_EQ(FindImage(other), other);
}

TEST_F(ImageStoreTest, OpeningAnotherImageDropsTheFullImageOfTheFirst) {
    ImageRecord* first = OpenImage(Image24("first.bmp", 40, 40).c_str());
    EXPECT_TRUE(first->HasLevel(0));
    ImageRecord* second = OpenImage(Image24("second.bmp", 40, 40).c_str());
    EXPECT_FALSE(first->HasLevel(0));
    EXPECT_TRUE(second->HasLevel(0));
}

TEST_F(ImageStoreTest, PermanentPreviewMakesTheSmallerSide2048) {
    struct Case {
        std::uint32_t w, h;
        int level_count;
        std::uint32_t preview_w, preview_h;
    };
    const Case cases[] = {{4000, 3000, 2, 2730, 2048}, {4000, 1000, 1, 0, 0}, {2048, 2048, 2, 2048, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        ImageRecord* record = OpenImage(Image24("big.bmp", c.w, c.h).c_str());
        EXPECT_EQ(record->level_count(), c.level_count);
        EXPECT_EQ(record->LevelWidth(1), c.preview_w);
        EXPECT_EQ(record->LevelHeight(1), c.preview_h);
        FreeAllImages();
    }
}

TEST_F(ImageStoreTest, MissingFileGivesAnEmptyRecordThatLoadsOnceTheFileExists) {
    const std::string path = folder_.file("later.bmp");
    ImageRecord* record = OpenImage(path.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->level_count(), 0);
    EXPECT_EQ(record->width(), 0u);
    SelectedLevel selected;
    EXPECT_EQ(SelectLevel(*record, 10, 10, selected), nullptr);
    raster_testing::WriteBmp24(path, 64, 48, [](std::uint32_t, std::uint32_t) { return 0x102030u; });
    EXPECT_NE(SelectLevel(*record, 64, 48, selected), nullptr);
    EXPECT_EQ(record->width(), 64u);
    EXPECT_EQ(record->level_count(), 1);
}

TEST_F(ImageStoreTest, SelectLevelBuildsReusesAndRecycles) {
    ImageRecord* record = OpenImage(Image24("thousand.bmp", 1000, 1000).c_str());
    SelectedLevel selected;

    Gdiplus::GpBitmap* level = SelectLevel(*record, 100, 100, selected);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(selected.width, 200u);  // built at twice the display size
    EXPECT_EQ(selected.height, 200u);
    EXPECT_DOUBLE_EQ(selected.scale, 0.2);
    ASSERT_NE(selected.descriptor, nullptr);
    EXPECT_EQ(selected.descriptor->data.PixelFormat, PixelFormat32bppARGB);

    EXPECT_EQ(SelectLevel(*record, 60, 60, selected), level);  // 200 lies within 60 to 240
    Gdiplus::GpBitmap* small = SelectLevel(*record, 40, 40, selected);  // a small target, built from the 200 level
    EXPECT_NE(small, level);
    EXPECT_EQ(selected.width, 128u);
    EXPECT_EQ(selected.height, 128u);

    // The aspect follows the larger ratio: 20 x 40 asks for 40 x 40, which the 128 level covers.
    EXPECT_EQ(SelectLevel(*record, 20, 40, selected), small);

    // Zero sizes give nothing; a quarter of the image or more gives level 0.
    EXPECT_EQ(SelectLevel(*record, 0, 100, selected), nullptr);
    EXPECT_EQ(SelectLevel(*record, 100, 0.0, selected), nullptr);
    EXPECT_EQ(SelectLevel(*record, 250, 250, selected), record->level(0).bitmap.get());
    EXPECT_EQ(selected.width, 1000u);
    EXPECT_EQ(selected.descriptor, nullptr);
}

TEST_F(ImageStoreTest, SmallTargetsKeepTheAspectOfTheirSource) {
    // Levels whose 64 / side x side falls short of 64 in floating point (in
    // doubles, in extended precision or in both).
    for (double side : {82.0, 110.0, 161.0, 239.0, 253.0, 425.0}) {
        SCOPED_TRACE(side);
        ImageRecord* record = OpenImage(Image24("square.bmp", 2000, 2000).c_str());
        SelectedLevel selected;
        ASSERT_NE(SelectLevel(*record, side, side, selected), nullptr);
        ASSERT_EQ(selected.width, 2 * side);
        ASSERT_NE(SelectLevel(*record, 40, 40, selected), nullptr);  // built from that level
        EXPECT_EQ(selected.width, 128u);
        EXPECT_EQ(selected.height, 128u);
        FreeAllImages();
    }
}

TEST_F(ImageStoreTest, RecyclingKeepsThePermanentPreview) {
    ImageRecord* record = OpenImage(Image1("sheet.bmp", 4096, 4096).c_str());
    ASSERT_EQ(record->level_count(), 2);
    SelectedLevel selected;
    // Each level is built from the smallest one still large enough; the fourth
    // build recycles the oldest of the three recyclable slots.
    for (double size : {1000.0, 400.0, 150.0, 60.0}) ASSERT_NE(SelectLevel(*record, size, size, selected), nullptr) << size;
    EXPECT_EQ(selected.width, 128u);
    const std::uint32_t expected[] = {4096, 2048, 800, 300, 128};
    for (int slot = 1; slot < kLevelSlots; ++slot) EXPECT_EQ(record->LevelWidth(slot), expected[slot]) << slot;
}

TEST_F(ImageStoreTest, FullImageAndPreviewAgeOutOverTwoStrikes) {
    ImageRecord* record = OpenImage(Image1("scan.bmp", 3000, 2500).c_str());
    ASSERT_EQ(record->pixel_format(), PixelFormat1bppIndexed);
    ASSERT_EQ(record->level_count(), 2);
    const PixelDescriptor* preview = record->level(1).descriptor.get();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->data.PixelFormat, PixelFormat16bppGrayScale);
    EXPECT_EQ(record->LevelWidth(1), 2457u);
    const std::size_t bytes = std::size_t{static_cast<std::uint32_t>(preview->data.Stride)} * preview->data.Height;
    const std::vector<std::uint8_t> unpacked(preview->pixels.get(), preview->pixels.get() + bytes);

    g_now += 5999;  // 5 whole seconds: not idle yet
    record->AgeLevels();
    g_now += 1;
    record->AgeLevels();  // first strike
    EXPECT_TRUE(record->HasLevel(0));
    EXPECT_FALSE(record->packed());
    record->AgeLevels();  // second strike
    EXPECT_FALSE(record->HasLevel(0));
    EXPECT_TRUE(record->packed());
    EXPECT_EQ(record->level(1).last_use, -1);
    EXPECT_LT(record->level(1).descriptor->packed.size(), bytes * 7 / 10);

    // Selecting the preview unpacks it to exactly what it was, with a bitmap over it.
    SelectedLevel selected;
    Gdiplus::GpBitmap* level = SelectLevel(*record, 700, 583, selected);
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(record->packed());
    EXPECT_EQ(selected.width, 2457u);
    ASSERT_NE(selected.descriptor, nullptr);
    ASSERT_NE(selected.descriptor->pixels, nullptr);
    EXPECT_EQ(std::memcmp(selected.descriptor->pixels.get(), unpacked.data(), bytes), 0);
    EXPECT_EQ(level, record->level(1).bitmap.get());
}

TEST_F(ImageStoreTest, DroppingTheFullImagePacksTheGreyPreview) {
    ImageRecord* scan = OpenImage(Image1("scan.bmp", 2100, 2100).c_str());
    ASSERT_EQ(scan->level_count(), 2);
    OpenImage(Image24("photo.bmp", 20, 20).c_str());  // opening another drops and packs
    EXPECT_FALSE(scan->HasLevel(0));
    EXPECT_TRUE(scan->packed());
    EXPECT_TRUE(scan->HasLevel(1));
    // A level built from the packed preview leaves it packed.
    SelectedLevel selected;
    ASSERT_NE(SelectLevel(*scan, 300, 300, selected), nullptr);
    EXPECT_EQ(selected.width, 600u);
    EXPECT_EQ(selected.descriptor->data.PixelFormat, PixelFormat16bppGrayScale);
    EXPECT_TRUE(scan->packed());
}

// The slots of a record, as far as a failed selection could disturb them.
struct SlotState {
    std::uint32_t widths[kLevelSlots];
    const void* bitmaps[kLevelSlots];
    bool packed;
    std::vector<std::uint8_t> stream;
    int level_count;
};
SlotState SlotsOf(const ImageRecord& record) {
    SlotState state{};
    for (int slot = 0; slot < kLevelSlots; ++slot) {
        state.widths[slot] = record.LevelWidth(slot);
        state.bitmaps[slot] = record.level(slot).bitmap.get();
    }
    state.packed = record.packed();
    if (const PixelDescriptor* preview = record.level(1).descriptor.get()) state.stream = preview->packed;
    state.level_count = record.level_count();
    return state;
}

// Running out of memory while the packed grey preview is unpacked (to draw
// from it, or to build a smaller level from it) selects nothing and leaves
// every slot as it was: the preview still packed with the same stream,
// whether the failure is reported by a null level or by std::bad_alloc.
TEST_F(ImageStoreTest, FailedUnpackLeavesTheSlotsAsTheyWere) {
    const std::string scan = Image1("scan.bmp", 2100, 2100), photo = Image24("photo.bmp", 20, 20);
    static long armed_nth = 0;
    static int injected = 0;
    support::testing::AllocationFaultControl control;
    control.fail_allocation = [](long nth) { armed_nth = nth; };
    control.failure_injected = [] { return injected; };
    struct Case {
        const char* what;
        double size;
    };
    for (const Case c : {Case{"the preview itself", 700}, Case{"a level built from it", 300}}) {
        SCOPED_TRACE(c.what);
        SlotState before;
        auto select = [&] {
            FreeAllImages();
            ImageRecord* record = OpenImage(scan.c_str());
            OpenImage(photo.c_str());  // drops the scan's full image and packs its preview
            before = SlotsOf(*record);
            SelectedLevel selected;
            CompanionsFailAllocation(armed_nth);
            Gdiplus::GpBitmap* level = nullptr;
            try {
                level = SelectLevel(*record, c.size, c.size, selected);
            } catch (const std::bad_alloc&) {  // the plug-in's entries turn it into their failure value
            }
            injected = CompanionsAllocationFailureInjected();
            CompanionsFailAllocation(0);
            return std::make_pair(record, level);
        };
        const long points = support::testing::SweepAllocationFailures(control, select, [&](long nth, auto result) {
            ASSERT_TRUE(before.packed) << nth;
            if (result.second) return;  // only a re-pack failed: the level was built all the same
            const SlotState after = SlotsOf(*result.first);
            EXPECT_TRUE(after.packed) << nth;
            EXPECT_TRUE(after.stream == before.stream) << nth;
            EXPECT_EQ(after.level_count, before.level_count) << nth;
            for (int slot = 0; slot < kLevelSlots; ++slot) {
                EXPECT_EQ(after.widths[slot], before.widths[slot]) << nth << " slot " << slot;
                EXPECT_EQ(after.bitmaps[slot], before.bitmaps[slot]) << nth << " slot " << slot;
            }
        });
        EXPECT_GT(points, 0);
        const auto clean = select();
        EXPECT_NE(clean.second, nullptr);
    }
}

}  // namespace
}  // namespace palumen
