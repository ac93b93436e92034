// The block browser and the settings dialog under Wine, worked through the
// host's dialog answers: what the tree and the list show, the thumbnails read
// back as pixels, the settings written, the folder chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "block_manager/tests/grimbal_fixture.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include "block_manager/ui/browser_images.h"
#include "block_manager/win/settings_store.h"
#include "host/host_control.h"

namespace grimbal_testing {
namespace {

using Kind = host::DialogAction::Kind;
using drawing_preview::testing::Bytes;

constexpr std::uint32_t kFrame = 0x505050;

class BrowserTest : public GrimbalTest {
protected:
    // Answers the browser with Cancel after `check` looked at it.
    void look(std::function<void(HWND)> check) {
        inspect(kBrowser, std::move(check));
        press(kBrowser, IDCANCEL);
        EXPECT_EQ(run_command(), SDS_RSRSLT);
        expect_command_closed();
    }
};

std::string exe_folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\'));
}

TEST_F(BrowserTest, FirstRunShowsTheHostsDrawingFolderWithOkDisabled) {
    const std::string drawing = exe_folder() + "\\Drawing";
    CreateDirectoryA(drawing.c_str(), nullptr);
    CreateDirectoryA((drawing + "\\Doors").c_str(), nullptr);
    CreateDirectoryA((drawing + "\\Windows").c_str(), nullptr);
    const Bytes door = drawing_with_preview(30, 30, 0x102030);
    for (const char* name : {"\\b.dxf", "\\a.dwg", "\\Doors\\inner.dwg"}) {
        HANDLE file = CreateFileA((drawing + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, door.data(), static_cast<DWORD>(door.size()), &written, nullptr);
        CloseHandle(file);
    }
    look([](HWND browser) {
        std::vector<std::string> tree = tree_texts(browser);
        std::sort(tree.begin(), tree.end());
        EXPECT_EQ(tree, (std::vector<std::string>{"Doors", "Windows"}));
        EXPECT_EQ(list_texts(browser), (std::vector<std::string>{"a.dwg", "b.dxf"}));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(browser, IDOK)));
    });
    for (const char* name : {"\\b.dxf", "\\a.dwg", "\\Doors\\inner.dwg"}) DeleteFileA((drawing + name).c_str());
    for (const char* name : {"\\Doors", "\\Windows", ""}) RemoveDirectoryA((drawing + name).c_str());
}

// Previews larger and smaller than the cell: centred at their own size, black
// around, a grey frame; stand-ins for DXF files and for drawings without a
// usable preview.
TEST_F(BrowserTest, ThumbnailsReadBackAsPixels) {
    folder_.write("large.dwg", drawing_preview::testing::make_drawing(
                                   {{2, drawing_preview::testing::make_dib24(180, 120, drawing_preview::testing::coordinate_colour)}}));
    folder_.write("small.dwg", drawing_with_preview(60, 40, 0xC02040));
    folder_.write("none.dwg", drawing_preview::testing::make_drawing({{1, Bytes(80, 1)}}));
    Bytes damaged = drawing_with_preview(60, 40, 0xC02040);
    damaged[drawing_preview::testing::kFixtureSectionAddress + 2] ^= 0xFF;  // start sentinel
    folder_.write("damaged.dwg", damaged);
    folder_.write("plan.dxf", Bytes{'0', '\n'});
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    look([this](HWND browser) {
        ASSERT_EQ(list_texts(browser),
                  (std::vector<std::string>{"damaged.dwg", "large.dwg", "none.dwg", "small.dwg", "plan.dxf"}));
        const auto large = thumbnail_pixels(browser, 1);
        EXPECT_EQ(large[0], kFrame);
        EXPECT_EQ(large[40 * 110 + 109], kFrame);
        // Its centre 110 x 80 inside the frame: left (110-180)/2 = -35, top (80-120)/2 = -20.
        EXPECT_EQ(large[1 * 110 + 1], drawing_preview::testing::coordinate_colour(36, 21));
        EXPECT_EQ(large[78 * 110 + 108], drawing_preview::testing::coordinate_colour(143, 98));
        EXPECT_EQ(large, expected_cell(folder_.file("large.dwg")));
        const auto small = thumbnail_pixels(browser, 3);
        EXPECT_EQ(small[0], kFrame);
        EXPECT_EQ(small[19 * 110 + 24], 0u);        // black above and left of the preview
        EXPECT_EQ(small[20 * 110 + 25], 0xC02040u);  // its top left at ((110-60)/2, (80-40)/2)
        EXPECT_EQ(small[59 * 110 + 84], 0xC02040u);
        EXPECT_EQ(small[60 * 110 + 85], 0u);
        const auto no_preview = resource_bitmap_pixels(131);
        const auto dxf = resource_bitmap_pixels(130);
        ASSERT_FALSE(no_preview.empty());
        EXPECT_EQ(thumbnail_pixels(browser, 0), no_preview);
        EXPECT_EQ(thumbnail_pixels(browser, 2), no_preview);
        EXPECT_EQ(thumbnail_pixels(browser, 4), dxf);
        EXPECT_NE(dxf, no_preview);
    });
    // The files were found by full path: the host's current folder is its own.
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(after, before);
}

// Every corpus drawing lists; PNG previews are shown too, not the stand-in.
TEST_F(BrowserTest, CorpusDrawingsListWithTheirPreviews) {
    const std::string corpus = windows_path(COMPANIONS_CORPUS "/dwg");
    set_setting_text(grimbal::kFolderSection, "Path", corpus);
    look([](HWND browser) {
        const std::vector<std::string> names = list_texts(browser);
        std::vector<std::string> expected;
        for (const auto& entry : std::filesystem::directory_iterator(COMPANIONS_CORPUS "/dwg")) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && (name.ends_with(".dwg") || name.ends_with(".dxf"))) expected.push_back(name);
        }
        EXPECT_EQ(names.size(), expected.size());
        const auto no_preview = resource_bitmap_pixels(131);
        const auto find = [&](const std::string& name) {
            return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
        };
        // Every cell is the preview as the reader decodes it (a 32-bit one, PNG
        // ones), or the stand-in when there is none (a release-12 drawing).
        const auto dxf = resource_bitmap_pixels(130);
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            std::vector<std::uint32_t> expected = expected_cell(COMPANIONS_CORPUS "/dwg/" + names[i]);
            if (expected.empty()) expected = names[i].ends_with(".dxf") ? dxf : no_preview;
            EXPECT_EQ(thumbnail_pixels(browser, static_cast<int>(i)), expected);
        }
        EXPECT_NE(thumbnail_pixels(browser, find("AC1021_libredwg_2007_ATMOS-DC22S.dwg")), no_preview);
        EXPECT_NE(thumbnail_pixels(browser, find("AC1032_libredwg_sample_2018.dwg")), no_preview);
        EXPECT_EQ(thumbnail_pixels(browser, find("AC1009_libredwg_r11_entities-2d.dwg")), no_preview);
        // DWG files first, then DXF files.
        EXPECT_TRUE(names.back().ends_with(".dxf"));
        // Decoding the PNG previews left the dialog able to paint itself.
        EXPECT_GT(shown_colour_count(browser), 20u);
    });
}

TEST_F(BrowserTest, OkWaitsForAPickAndListingAnotherFolderDisablesItAgain) {
    folder_.write("a.dwg", drawing_with_preview(10, 10, 0x808080));
    folder_.write("sub\\b.dwg", drawing_with_preview(10, 10, 0x808080));
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    press(kBrowser, IDOK);  // refused: nothing picked yet
    answer(kBrowser, Kind::pick_list, "a.dwg");
    inspect(kBrowser, [](HWND browser) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(browser, IDOK))); });
    answer(kBrowser, Kind::pick_tree, "sub");
    inspect(kBrowser, [](HWND browser) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(browser, IDOK)));
        EXPECT_EQ(list_texts(browser), (std::vector<std::string>{"b.dwg"}));
    });
    press(kBrowser, IDCANCEL);
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    ASSERT_EQ(host::dialog_faults().size(), 1u);
    EXPECT_NE(host::dialog_faults()[0].find("button 1 is disabled"), std::string::npos);
    // The fault was expected; the fixture checks that no other is left.
    host::reset_dialog_answers();
}

// The tree and the list of a folder come from one reading of it; the next
// action reads the folder again and shows what it holds by then.
TEST_F(BrowserTest, ListingAgainShowsWhatTheFolderHoldsNow) {
    folder_.write("a.dwg", drawing_with_preview(10, 10, 0x808080));
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    inspect(kBrowser, [this](HWND browser) {
        EXPECT_EQ(list_texts(browser), (std::vector<std::string>{"a.dwg"}));
        EXPECT_TRUE(tree_texts(browser).empty());
        folder_.write("b.dwg", drawing_with_preview(10, 10, 0x808080));
        folder_.write("Added\\c.dwg", drawing_with_preview(10, 10, 0x808080));
    });
    press(kBrowser, 1004);
    press(kSettings, IDOK);  // the block folder taken again: tree filled, folder listed
    inspect(kBrowser, [](HWND browser) {
        EXPECT_EQ(list_texts(browser), (std::vector<std::string>{"a.dwg", "b.dwg"}));
        EXPECT_EQ(tree_texts(browser), (std::vector<std::string>{"Added"}));
    });
    answer(kBrowser, Kind::pick_tree, "Added");
    inspect(kBrowser, [](HWND browser) { EXPECT_EQ(list_texts(browser), (std::vector<std::string>{"c.dwg"})); });
    press(kBrowser, IDCANCEL);
    EXPECT_EQ(run_command(), SDS_RSRSLT);
}

TEST_F(BrowserTest, ReopensAtARememberedFolderTwoLevelsDown) {
    folder_.write("top.dwg", drawing_with_preview(10, 10, 0x808080));
    folder_.write("Doors\\Inner\\deep.dwg", drawing_with_preview(10, 10, 0x808080));
    folder_.write("Doors\\Inner\\deeper.dwg", drawing_with_preview(10, 10, 0x808080));
    folder_.write("Windows\\w.dwg", drawing_with_preview(10, 10, 0x808080));
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    answer(kBrowser, Kind::pick_tree, "Doors\\Inner");
    answer(kBrowser, Kind::open_list, "deep.dwg");  // a double click closes with OK
    host::pick({0, 0, 0});
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_EQ(setting_text(grimbal::kFolderSection, "File"), "deep.dwg");
    EXPECT_EQ(setting_text(grimbal::kFolderSection, "ListForder"), folder_.file("Doors\\Inner\\"));

    look([](HWND browser) {
        EXPECT_EQ(list_texts(browser), (std::vector<std::string>{"deep.dwg", "deeper.dwg"}));
        const auto tree = tree_texts(browser);
        EXPECT_NE(std::find(tree.begin(), tree.end(), "Doors\\Inner"), tree.end());
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(browser, IDOK)));
    });
}

TEST_F(BrowserTest, SettingsAreStoredSoThatTheyReadBackTheSame) {
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    press(kBrowser, 1004);
    answer(kSettings, Kind::set_text, "2", 1006);
    answer(kSettings, Kind::set_text, "3", 1007);
    answer(kSettings, Kind::set_text, "0.001", 1009);
    press(kSettings, 1005);
    press(kSettings, IDOK);
    press(kBrowser, IDCANCEL);
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_EQ(setting_text(grimbal::kInsertSection, "XScale"), "2.00");
    EXPECT_EQ(setting_text(grimbal::kInsertSection, "YScale"), "3.00");
    EXPECT_EQ(setting_text(grimbal::kInsertSection, "Angle"), "0.001");
    EXPECT_EQ(grimbal::read_setting_int(grimbal::kInsertSection, "InputScale", -1), 1);
    EXPECT_EQ(grimbal::read_setting_int(grimbal::kInsertSection, "InputAngle", -1), 0);
    EXPECT_EQ(setting_text(grimbal::kFolderSection, "Path"), folder_.path());
}

std::wstring message_text(HWND message) {
    wchar_t text[512] = {};
    GetDlgItemTextW(message, 0xFFFF, text, 512);  // a message box's text
    return text;
}

std::wstring grimbal_string(UINT id) {
    wchar_t text[512] = {};
    LoadStringW(GetModuleHandleA("Grimbal.dll"), id, text, 512);
    return text;
}

TEST_F(BrowserTest, SettingsRefuseAZeroScaleAndText) {
    set_setting_text(grimbal::kInsertSection, "XScale", "1.50");
    press(kBrowser, 1004);
    answer(kSettings, Kind::set_text, "0", 1006);
    press(kSettings, IDOK);
    inspect(kSettings, [](HWND message) {
        // The message box, over the settings dialog, saying why.
        EXPECT_EQ(GetDlgItem(message, 1006), nullptr);
        EXPECT_EQ(message_text(message), grimbal_string(6));
    });
    press(kSettings, IDOK);  // the message box's OK
    answer(kSettings, Kind::set_text, "abc", 1006);
    press(kSettings, IDOK);
    inspect(kSettings, [](HWND message) {
        EXPECT_EQ(GetDlgItem(message, 1006), nullptr);
        EXPECT_EQ(message_text(message), grimbal_string(7));
    });
    press(kSettings, IDOK);  // the message box's OK
    press(kSettings, IDCANCEL);
    press(kBrowser, IDCANCEL);
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_EQ(setting_text(grimbal::kInsertSection, "XScale"), "1.50");
    EXPECT_FALSE(grimbal_string(6).empty());
    EXPECT_NE(grimbal_string(6), grimbal_string(7));
}

TEST_F(BrowserTest, FolderChooserAnsweredWithOkAndWithCancel) {
    folder_.write("Blocks\\door.dwg", drawing_with_preview(10, 10, 0x808080));
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    press(kBrowser, 1004);
    press(kSettings, 1002);
    answer("*", Kind::choose_folder, folder_.file("Blocks"));
    press("*", IDOK);
    inspect(kSettings, [this](HWND settings) {
        char text[MAX_PATH] = {};
        GetDlgItemTextA(settings, 1000, text, MAX_PATH);
        EXPECT_STREQ(text, folder_.file("Blocks").c_str());
    });
    press(kSettings, 1002);
    answer("*", Kind::choose_folder, folder_.path());
    press("*", IDCANCEL);
    inspect(kSettings, [this](HWND settings) {
        char text[MAX_PATH] = {};
        GetDlgItemTextA(settings, 1000, text, MAX_PATH);
        EXPECT_STREQ(text, folder_.file("Blocks").c_str());
    });
    press(kSettings, IDOK);
    inspect(kBrowser, [](HWND browser) { EXPECT_EQ(list_texts(browser), (std::vector<std::string>{"door.dwg"})); });
    press(kBrowser, IDCANCEL);
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_EQ(setting_text(grimbal::kFolderSection, "Path"), folder_.file("Blocks"));
}

// Keys and clicks posted to the controls go the way a user's do: through the
// dialog's own message loop and the list's own handling.
void post_key(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// A real double click on the item's picture: the pointer moved there and two
// presses given to the system's input queue, as a user's mouse gives them.
// (Posted button messages are not enough: the list view's drag detection reads
// the real button state between them.)
void double_click_item(HWND list, int index) {
    RECT rect{};
    rect.left = LVIR_ICON;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(list, &at);
    SetForegroundWindow(GetAncestor(list, GA_ROOT));
    SetCursorPos(at.x, at.y);
    INPUT presses[4]{};
    for (int i = 0; i < 4; ++i) {
        presses[i].type = INPUT_MOUSE;
        presses[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    SendInput(4, presses, sizeof(INPUT));
}

TEST_F(BrowserTest, EnterDoesNothingUntilAFileIsPickedThenInserts) {
    folder_.write("a.dwg", drawing_with_preview(10, 10, 0x808080));
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    inspect(kBrowser, [](HWND browser) { post_key(GetDlgItem(browser, 1003), VK_RETURN); });
    inspect(kBrowser, [](HWND browser) {
        Sleep(100);  // time for the key to be handled, were it to close the browser
        EXPECT_TRUE(IsWindowVisible(browser));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(browser, IDOK)));
    });
    answer(kBrowser, Kind::pick_list, "a.dwg");
    inspect(kBrowser, [](HWND browser) { post_key(GetDlgItem(browser, 1003), VK_RETURN); });
    host::pick({4, 5, 0});
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_EQ(insert_point(), (host::Point{4, 5, 0}));
    EXPECT_EQ(setting_text(grimbal::kFolderSection, "File"), "a.dwg");
}

TEST_F(BrowserTest, DoubleClickOnAnItemInsertsIt) {
    folder_.write("a.dwg", drawing_with_preview(10, 10, 0x808080));
    folder_.write("b.dwg", drawing_with_preview(10, 10, 0x808080));
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    inspect(kBrowser, [](HWND browser) {
        read_image(browser, 1);  // the list laid out and painted: its items are where they show
        double_click_item(GetDlgItem(browser, 1003), 1);
    });
    host::pick({1, 2, 0});
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    auto insert = last_insert();
    ASSERT_TRUE(insert);
    EXPECT_EQ(std::get<std::string>(host::find_group(*insert, 2)->value), "b");
    EXPECT_EQ(setting_text(grimbal::kFolderSection, "File"), "b.dwg");
}

std::size_t thread_count() {
    support::unique_handle_t snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::size_t count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}

// Many drawings: names at once and in order, pictures neutral until read
// (never the stand-in), any item read when it is shown; a folder change and
// closing the browser while previews are read leave no reader behind.
TEST_F(BrowserTest, ManyDrawingsListAtOnceAndTheReaderEndsWithTheBrowser) {
    const Bytes picture = drawing_with_preview(200, 150, 0x3366CC);
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "d%03d.dwg", i);
        folder_.write(name, picture);
        expected.push_back(name);
    }
    folder_.write("sub\\only.dwg", picture);
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    const std::size_t threads_before = thread_count();
    inspect(kBrowser, [&](HWND browser) {
        EXPECT_EQ(list_texts(browser), expected);
        for (int i = 0; i < 300; ++i) EXPECT_NE(shown_image(browser, i), grimbal::kNoPreviewImage) << i;
        for (int i : {299, 150, 0}) EXPECT_GE(read_image(browser, i), grimbal::kFirstCellImage) << i;
        EXPECT_GT(thread_count(), threads_before);
    });
    answer(kBrowser, Kind::pick_tree, "sub");
    answer(kBrowser, Kind::pick_tree, "sub");
    press(kBrowser, IDCANCEL);
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_EQ(thread_count(), threads_before);
}

// The items whose icons are on screen now, in order.
std::vector<int> visible_items(HWND list) {
    RECT client{};
    GetClientRect(list, &client);
    std::vector<int> items;
    const int count = ListView_GetItemCount(list);
    for (int item = 0; item < count; ++item) {
        RECT icon{};
        icon.left = LVIR_ICON;
        RECT overlap{};
        if (SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&icon)) &&
            IntersectRect(&overlap, &icon, &client))
            items.push_back(item);
    }
    return items;
}

// Whether the item's picture comes within a few seconds, without it being shown.
bool read_unseen(HWND browser, int item) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(10))
        if (shown_image(browser, item) >= grimbal::kFirstCellImage) return true;
    return false;
}

// Scrolled through pictures already read, the view comes near the end of what
// was read around it: the reader goes on ahead of it before the next items
// come into view.
TEST_F(BrowserTest, ReadingKeepsAheadOfAViewScrolledDown) {
    const Bytes picture = drawing_with_preview(20, 20, 0x3366CC);
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "d%03d.dwg", i);
        folder_.write(name, picture);
    }
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    inspect(kBrowser, [](HWND browser) {
        HWND list = GetDlgItem(browser, 1003);
        const int row = HIWORD(ListView_GetItemSpacing(list, FALSE));
        std::vector<int> shown = visible_items(list);
        ASSERT_FALSE(shown.empty());
        // Down a row at a time until the view is past the middle of what was
        // read first (64 items from the top) but not beyond it, each row read.
        while (shown.back() < 50) {
            SendMessageA(list, LVM_SCROLL, 0, row);
            shown = visible_items(list);
            ASSERT_FALSE(shown.empty());
            for (int item : shown) ASSERT_TRUE(read_unseen(browser, item)) << item;
        }
        ASSERT_LT(shown.back(), 64);
        const int ahead = shown.back() + 40;
        EXPECT_TRUE(read_unseen(browser, ahead)) << "item " << ahead << " below the view was not read";
        EXPECT_EQ(visible_items(list), shown);
    });
    press(kBrowser, IDCANCEL);
    EXPECT_EQ(run_command(), SDS_RSRSLT);
}

// Drawings whose previews claim huge sizes, and one really large preview:
// each gets its picture or the stand-in, and the host goes on.
TEST_F(BrowserTest, HugeCraftedPreviewsGetTheStandIn) {
    using drawing_preview::testing::make_drawing;
    Bytes claims_huge_entry = drawing_with_preview(10, 10, 0x808080);
    // Entry 0's size: 60 MB, far past the file's end.
    const std::size_t size_at = drawing_preview::testing::kFixtureFirstEntryOffset + 5;
    for (int i = 0; i < 4; ++i) claims_huge_entry[size_at + i] = static_cast<std::uint8_t>((60u << 20) >> (8 * i));
    folder_.write("a-huge-entry.dwg", claims_huge_entry);
    Bytes huge_bitmap = drawing_preview::testing::make_dib24(4, 4, drawing_preview::testing::coordinate_colour);
    for (int i = 0; i < 4; ++i) huge_bitmap[4 + i] = huge_bitmap[8 + i] = static_cast<std::uint8_t>(16384 >> (8 * i));
    folder_.write("b-huge-bitmap.dwg", make_drawing({{2, huge_bitmap}}));
    Bytes huge_png = drawing_preview::testing::make_grey_png(8, 8, 90);
    for (int i = 0; i < 4; ++i) huge_png[16 + i] = huge_png[20 + i] = static_cast<std::uint8_t>(0x00FFFFFFu >> (8 * (3 - i)));
    folder_.write("c-huge-png.dwg", make_drawing({{6, huge_png}}));
    folder_.write("d-large.dwg", make_drawing({{2, drawing_preview::testing::make_dib24(2000, 1500, drawing_preview::testing::coordinate_colour)}}));
    set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    look([this](HWND browser) {
        const auto no_preview = resource_bitmap_pixels(131);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(thumbnail_pixels(browser, i), no_preview) << i;
        EXPECT_EQ(thumbnail_pixels(browser, 3), expected_cell(folder_.file("d-large.dwg")));
    });
}

}  // namespace
}  // namespace grimbal_testing
