/*
 * Helpers that drive the plug-in loaded in the scriptable host and read back what it showed and
 * did. Dialog answers are queued, each naming its dialog by caption, before a command runs;
 * TearDown then fails the test for any answer left over, any dialog left unanswered or any
 * scripted input never asked for. The browser readers walk its tree (control 1001) and list
 * (control 1003), and thumbnail_pixels draws the list's picture into a 110 x 80 bitmap so it can
 * be compared with expected_cell, which runs the plug-in's own cell reader on the file. The
 * plug-in is loaded once per process, and each test starts and ends with its settings key deleted.
 */
#include "block_manager/tests/grimbal_fixture.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "block_manager/core/thumbnail_cell.h"
#include "block_manager/ui/browser_images.h"
#include "block_manager/win/settings_store.h"
#include "drawing_preview/core/png_preview.h"
#include "host/host_control.h"
#include "support/win/dib_info.h"
#include "support/win/tree_item_text.h"
#include "support/win/unique_handle.h"

namespace grimbal_testing {

using drawing_preview::testing::Bytes;

// The pixel callback ignores x and y, so every pixel of the width x height bitmap is rgb.
Bytes drawing_with_preview(int width, int height, std::uint32_t rgb) {
    return drawing_preview::testing::make_drawing(
        {{2, drawing_preview::testing::make_dib24(width, height, [rgb](int, int) { return rgb; })}});
}

// Deletes the key with all its subkeys; the result is ignored, so a key that is already gone is no
// failure.
void clear_settings() { RegDeleteTreeA(HKEY_CURRENT_USER, grimbal::kSettingsKey); }

std::string setting_text(const char* section, const char* key) {
    // "(none)" marks a missing value, so a test can tell an absent setting from an empty one.
    return grimbal::read_setting_text(section, key, "(none)");
}
void set_setting_text(const char* section, const char* key, const std::string& value) {
    grimbal::write_setting_text(section, key, value);
}
void set_setting_int(const char* section, const char* key, int value) { grimbal::write_setting_int(section, key, value); }

// Only queued: the answer takes effect when the command later opens the dialog, so it must be
// queued before run_command.
void answer(const char* caption, host::DialogAction::Kind kind, const std::string& text, int control) {
    host::DialogAction action;
    action.caption = caption;
    action.kind = kind;
    action.text = text;
    action.control = control;
    host::queue_dialog_action(std::move(action));
}

void press(const char* caption, int control) { answer(caption, host::DialogAction::Kind::press, {}, control); }

// The check gets the live dialog window, so a test can act while the dialog is open (one deletes
// the picked file this way).
void inspect(const char* caption, std::function<void(HWND)> check) {
    host::DialogAction action;
    action.caption = caption;
    action.kind = host::DialogAction::Kind::inspect;
    action.check = std::move(check);
    host::queue_dialog_action(std::move(action));
}

namespace {

// Depth-first: each item is pushed before its children, and the child prefix adds a backslash; a
// root "A" with child "B" gives "A", then "A\B".
void collect(HWND tree, HTREEITEM item, const std::string& prefix, std::vector<std::string>& out) {
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        const std::string path = prefix + support::tree_item_text(tree, item);
        out.push_back(path);
        collect(tree, TreeView_GetChild(tree, item), path + "\\", out);
    }
}

// Top-down info puts the top row first; masking drops the high byte so values are 0xRRGGBB, as
// cell_colour gives them.
std::vector<std::uint32_t> read_pixels(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info = support::top_down_32bit_info(width, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

}  // namespace

std::vector<std::string> tree_texts(HWND browser) {
    std::vector<std::string> out;
    HWND tree = GetDlgItem(browser, 1001);
    collect(tree, TreeView_GetRoot(tree), "", out);
    return out;
}

std::vector<std::string> list_texts(HWND browser) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(browser, 1003);
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        // Names longer than MAX_PATH - 1 characters come back cut.
        char text[MAX_PATH] = {};
        ListView_GetItemText(list, i, 0, text, MAX_PATH);
        out.push_back(text);
    }
    return out;
}

int shown_image(HWND browser, int index) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    // Preset to -1 so that a failed LVM_GETITEM returns -1 rather than an image index.
    item.iImage = -1;
    SendMessageA(GetDlgItem(browser, 1003), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

std::vector<std::uint32_t> expected_cell(const std::string& path) {
    const Bytes bytes = drawing_preview::testing::read_file(path);
    drawing_preview::MemoryPreviewSource source(bytes);
    grimbal::CellPixels cell;
    std::vector<std::uint8_t> png;
    // A PNG preview is decoded and built into a cell below, so both kinds of preview end as a
    // bitmap cell; any other source, or a failed decode, gives an empty vector.
    grimbal::CellSource found = grimbal::read_thumbnail_cell(source, cell, png);
    if (found == grimbal::CellSource::png) {
        std::vector<std::uint8_t> plain;
        if (!drawing_preview::decode_png_preview(png, plain) || !grimbal::build_thumbnail_cell(plain, cell)) return {};
        found = grimbal::CellSource::bitmap;
    }
    if (found != grimbal::CellSource::bitmap) return {};
    std::vector<std::uint32_t> pixels;
    // Row by row, x inner, so the order matches read_pixels: top row first.
    for (int y = 0; y < grimbal::kCellHeight; ++y)
        for (int x = 0; x < grimbal::kCellWidth; ++x) pixels.push_back(grimbal::cell_colour(cell, x, y));
    return pixels;
}

int read_image(HWND browser, int index) {
    // The list shows a neutral cell until the preview is read; the item
    // brought on screen is read first.
    SendMessageA(GetDlgItem(browser, 1003), LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
    int image = shown_image(browser, index);
    // Polls every 10 ms for up to 10 seconds; the unsigned difference of tick counts stays right
    // across a wrap of GetTickCount.
    for (DWORD start = GetTickCount(); image == grimbal::kNeutralImage && GetTickCount() - start < 10000;) {
        Sleep(10);
        image = shown_image(browser, index);
    }
    EXPECT_NE(image, grimbal::kNeutralImage) << "item " << index << " was never read";
    return image;
}

std::vector<std::uint32_t> thumbnail_pixels(HWND browser, int index) {
    // Every item read first: the image list is the browser thread's, and it
    // changes no more once the reader has nothing left (the folders drawn
    // from here are small), so it can be drawn from this thread.
    const int count = ListView_GetItemCount(GetDlgItem(browser, 1003));
    // EXPECT, not ASSERT: a larger folder is reported but still drawn.
    EXPECT_LE(count, 64) << "a folder too large to draw its pictures from the test's thread";
    for (int item = 0; item < count; ++item) read_image(browser, item);
    // Read again for its index: the loop above returns nothing.
    const int image = read_image(browser, index);
    HIMAGELIST images = ListView_GetImageList(GetDlgItem(browser, 1003), LVSIL_NORMAL);
    HDC screen = GetDC(nullptr);
    support::unique_hdc dc(CreateCompatibleDC(screen));
    support::unique_hbitmap target(CreateCompatibleBitmap(screen, 110, 80));
    ReleaseDC(nullptr, screen);
    // The bitmap is selected only for drawing and deselected before GetDIBits, which must not be
    // given a bitmap selected into a device context.
    HGDIOBJ old = SelectObject(dc.get(), target.get());
    ImageList_Draw(images, image, dc.get(), 0, 0, ILD_NORMAL);
    SelectObject(dc.get(), old);
    return read_pixels(dc.get(), target.get(), 110, 80);
}

std::vector<std::uint32_t> resource_bitmap_pixels(int id) {
    HMODULE module = GetModuleHandleA("Grimbal.dll");
    support::unique_hbitmap bitmap(
        static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    support::unique_hdc dc(CreateCompatibleDC(nullptr));
    // An unloaded resource gives an empty vector; a loaded one is read as 110 x 80 whatever its
    // own size.
    return bitmap ? read_pixels(dc.get(), bitmap.get(), 110, 80) : std::vector<std::uint32_t>{};
}

std::size_t shown_colour_count(HWND dialog) {
    // Painted synchronously, children included, so the copy below shows the dialog's present
    // state.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    RECT client{};
    GetClientRect(dialog, &client);
    HDC window_dc = GetDC(dialog);
    support::unique_hdc dc(CreateCompatibleDC(window_dc));
    support::unique_hbitmap copy(CreateCompatibleBitmap(window_dc, client.right, client.bottom));
    HGDIOBJ old = SelectObject(dc.get(), copy.get());
    // The window's pixels are copied into a bitmap of their own, which read_pixels can read once
    // it is deselected.
    BitBlt(dc.get(), 0, 0, client.right, client.bottom, window_dc, 0, 0, SRCCOPY);
    SelectObject(dc.get(), old);
    ReleaseDC(dialog, window_dc);
    std::vector<std::uint32_t> pixels = read_pixels(dc.get(), copy.get(), client.right, client.bottom);
    // Sorted so that unique collapses equal colours; the count of what remains is the number of
    // distinct colours.
    std::sort(pixels.begin(), pixels.end());
    return static_cast<std::size_t>(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

void GrimbalTest::SetUp() {
    HostTest::SetUp();
    clear_settings();
    // A failed load stops each test here instead of crashing on a null plugin.
    ASSERT_NE(plugin(), nullptr);
}

void GrimbalTest::TearDown() {
    // The host transcript is printed only for a failed test.
    if (HasFailure()) std::printf("transcript:\n%s\n", host::transcript_text().c_str());
    for (const std::string& fault : host::dialog_faults()) ADD_FAILURE() << "dialog: " << fault;
    for (const std::string& caption : host::unanswered_dialogs()) ADD_FAILURE() << "dialog not answered: " << caption;
    // Answers still queued found no dialog with their caption during the test.
    EXPECT_EQ(host::pending_dialog_actions(), 0u) << "dialog answers found no dialog";
    EXPECT_EQ(host::pending_input(), 0u) << "scripted input never asked for";
    clear_settings();
    HostTest::TearDown();
}

host::Application* GrimbalTest::plugin() {
    // A function-local static: the load runs once per process, so a failed load is reported in the
    // first test only and stays null for the rest.
    static host::Application* application = [] {
        std::string error;
        host::Application* loaded = host::load_application(std::string(GRIMBAL_PLUGIN_FOLDER) + "/Grimbal.dll", &error);
        if (!loaded) ADD_FAILURE() << error;
        return loaded;
    }();
    return application;
}

int GrimbalTest::run_command() { return plugin()->invoke("c:InsBlk"); }

void GrimbalTest::expect_command_closed() {
    EXPECT_TRUE(plugin()->result_given()) << "no sds_retvoid";
    EXPECT_EQ(host::open_undo_groups(), 0);
}

std::optional<host::GroupList> GrimbalTest::last_insert() const {
    std::optional<host::GroupList> found;
    // The last object in host::objects() order whose group 0 is "INSERT" wins; objects without
    // groups are skipped.
    for (host::EntityName name : host::objects()) {
        auto groups = host::groups(name);
        const host::Group* type = groups ? host::find_group(*groups, 0) : nullptr;
        if (type && std::get<std::string>(type->value) == "INSERT") found = groups;
    }
    return found;
}

double GrimbalTest::insert_real(int code) const {
    auto insert = last_insert();
    const host::Group* group = insert ? host::find_group(*insert, static_cast<short>(code)) : nullptr;
    // -1e300 marks a missing insert, a missing group or a non-double value, far from any real
    // scale or angle.
    return group && std::holds_alternative<double>(group->value) ? std::get<double>(group->value) : -1e300;
}

host::Point GrimbalTest::insert_point() const {
    auto insert = last_insert();
    const host::Group* group = insert ? host::find_group(*insert, 10) : nullptr;
    // {-1, -1, -1} marks a missing insert; a group 10 of another type makes std::get throw.
    return group ? std::get<host::Point>(group->value) : host::Point{-1, -1, -1};
}

}  // namespace grimbal_testing
