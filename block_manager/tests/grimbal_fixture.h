// Grimbal in the scriptable host: the plug-in loaded once into this test
// executable (named dravik.exe), its settings key cleared before each test,
// and a scratch folder of drawings made for the test.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "drawing_preview/tests/drawing_fixtures.h"
#include "host/application_link.h"
#include "host/host_test_fixture.h"
#include "host/plugin_dialogs.h"
#include "support/testing/test_files.h"

// The plug-in under test: the shipped one, or a copy that can be made to run out of memory.
#ifndef GRIMBAL_PLUGIN_FOLDER
#define GRIMBAL_PLUGIN_FOLDER COMPANIONS_DIST
#endif

namespace grimbal_testing {

inline constexpr char kBrowser[] = "图块管理";
inline constexpr char kSettings[] = "设置...";

using support::testing::ScratchFolder;
using support::testing::windows_path;

// A drawing whose bitmap preview is width x height, every pixel `rgb`.
drawing_preview::testing::Bytes drawing_with_preview(int width, int height, std::uint32_t rgb);

void clear_settings();
std::string setting_text(const char* section, const char* key);
void set_setting_text(const char* section, const char* key, const std::string& value);
void set_setting_int(const char* section, const char* key, int value);

// Dialog answers, as a user gives them.
void answer(const char* caption, host::DialogAction::Kind kind, const std::string& text, int control = 0);
void press(const char* caption, int control);
void inspect(const char* caption, std::function<void(HWND)> check);

// What the browser shows.
std::vector<std::string> tree_texts(HWND browser);  // every item, depth-first, as "a\b"
std::vector<std::string> list_texts(HWND browser);
// The pixels of the list's picture of item `index`, 110 x 80, 0xRRGGBB, top
// row first, once its preview was read (asking for it makes the browser read it).
std::vector<std::uint32_t> thumbnail_pixels(HWND browser, int index);
// The picture index the list shows for an item now; once read (the item
// scrolled into view).
int shown_image(HWND browser, int index);
int read_image(HWND browser, int index);
// The cell the reader makes of a drawing file, 0xRRGGBB, top row first; empty
// when the file has no usable preview.
std::vector<std::uint32_t> expected_cell(const std::string& path);
std::vector<std::uint32_t> resource_bitmap_pixels(int id);  // of Grimbal.dll
// How many colours the dialog shows, painted again now (a blank dialog has one or two).
std::size_t shown_colour_count(HWND dialog);

class GrimbalTest : public host::HostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    static host::Application* plugin();
    // Runs InsBlk; returns the reply (1 result, 3 error).
    int run_command();
    // After a run that ended early: the result was reported and no undo group is left open.
    void expect_command_closed();
    std::optional<host::GroupList> last_insert() const;
    double insert_real(int code) const;
    host::Point insert_point() const;

    ScratchFolder folder_{"grimbal"};
};

}  // namespace grimbal_testing
