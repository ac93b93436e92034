// The InsBlk command run in the host as a user runs it: the browser answered,
// then the placement, scale and rotation prompts.
#include <gtest/gtest.h>

#include <cmath>

#include "block_manager/tests/grimbal_fixture.h"
#include "block_manager/win/settings_store.h"
#include "host/host_control.h"
#include "host/host_state.h"

namespace grimbal_testing {
namespace {

using Kind = host::DialogAction::Kind;
// Angles reach the insert in radians while the settings hold degrees.
constexpr double kPi = 3.14159265358979323846;

// Two drawings with previews of different sizes and colours, and the folder setting pointed at
// them so the browser lists them.
class InsBlkTest : public GrimbalTest {
protected:
    void SetUp() override {
        GrimbalTest::SetUp();
        folder_.write("Door.dwg", drawing_with_preview(60, 40, 0x3060C0));
        folder_.write("Window.dwg", drawing_with_preview(20, 20, 0xC06030));
        set_setting_text(grimbal::kFolderSection, "Path", folder_.path());
    }
    // The browser answered with a file picked and OK.
    void choose(const std::string& name) {
        // Queued in this order: the file is picked before OK is pressed.
        answer(kBrowser, Kind::pick_list, name);
        press(kBrowser, IDOK);
    }
    short variable_short(const char* name) {
        auto value = host::variable(name);
        // -1 for a variable that is missing or not a short.
        return value && std::holds_alternative<short>(*value) ? std::get<short>(*value) : short{-1};
    }
    // For each run that got past the browser: nothing left open, the undo log exactly {1, 0}, and
    // the result given.
    void expect_balanced_undo() {
        EXPECT_EQ(host::open_undo_groups(), 0);
        EXPECT_EQ(host::undo_log(), (std::vector<int>{1, 0}));
        EXPECT_TRUE(plugin()->result_given()) << "no sds_retvoid";
    }
};

TEST_F(InsBlkTest, CancelledBrowserInsertsNothingButClosesTheCommand) {
    host::set_variable("CMDECHO", short{1});
    host::set_variable("FILEDIA", short{0});
    press(kBrowser, IDCANCEL);
    // A cancelled browser still replies with a result, not an error.
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_FALSE(last_insert());
    EXPECT_TRUE(host::prompts().empty());
    // Untouched: the browser was cancelled before the variables were.
    EXPECT_EQ(variable_short("CMDECHO"), 1);
    EXPECT_EQ(variable_short("FILEDIA"), 0);
    // No group was opened, so none is closed (closing one that is not open is a fault).
    EXPECT_TRUE(host::undo_log().empty());
    expect_command_closed();
}

TEST_F(InsBlkTest, PickedDrawingIsInsertedAndPlaced) {
    choose("Door.dwg");
    // The one pick answers the insert point prompt; with the scale and angle inputs off (settings
    // cleared), no other prompt follows.
    host::pick({10, 20, 0});
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    auto insert = last_insert();
    ASSERT_TRUE(insert);
    // The block takes the file's name without ".dwg", while the File setting below keeps the
    // extension.
    EXPECT_EQ(std::get<std::string>(host::find_group(*insert, 2)->value), "Door");
    EXPECT_EQ(insert_point(), (host::Point{10, 20, 0}));
    EXPECT_EQ(host::prompts(), (std::vector<std::string>{"\n Insert point:"}));
    ASSERT_TRUE(host::state().drawing.block("Door"));
    EXPECT_EQ(host::state().drawing.block("Door")->source_path, folder_.file("Door.dwg"));
    expect_balanced_undo();
    EXPECT_EQ(setting_text(grimbal::kFolderSection, "File"), "Door.dwg");
}

TEST_F(InsBlkTest, AnExistingBlockIsReusedAndTheFileNotReadAgain) {
    host::define_block("Door");
    choose("Door.dwg");
    host::pick({1, 2, 0});
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    // define_block gives no source path, so an empty one shows the file was not read.
    EXPECT_EQ(host::state().drawing.block("Door")->source_path, "");  // defined by name only, as before
    EXPECT_EQ(insert_point(), (host::Point{1, 2, 0}));
}

TEST_F(InsBlkTest, DefaultsOfTheSettingsGoToTheInsertion) {
    set_setting_text(grimbal::kInsertSection, "XScale", "2.00");
    set_setting_text(grimbal::kInsertSection, "YScale", "0.001");
    set_setting_text(grimbal::kInsertSection, "Angle", "30.00");
    choose("Door.dwg");
    host::pick({0, 0, 0});
    run_command();
    // Group 41 is the X scale, 42 the Y scale, 50 the angle: 30 degrees is about 0.5236 radians.
    EXPECT_DOUBLE_EQ(insert_real(41), 2.0);
    EXPECT_DOUBLE_EQ(insert_real(42), 0.001);
    EXPECT_NEAR(insert_real(50), 30 * kPi / 180, 1e-9);
}

TEST_F(InsBlkTest, TypedAndPickedAnglesBothTurnAboutTheBasePoint) {
    set_setting_int(grimbal::kInsertSection, "InputAngle", 7);  // any non-zero value is on
    for (bool typed : {true, false}) {
        // Host state is reset between rounds; the settings in the registry stay.
        host::reset();
        choose("Door.dwg");
        host::pick({10, 20, 0});
        if (typed) host::type("90");
        else host::pick({10, 25, 0});  // straight above the base point
        EXPECT_EQ(run_command(), SDS_RSRSLT);
        EXPECT_NEAR(insert_real(50), kPi / 2, 1e-6) << (typed ? "typed" : "picked");
        EXPECT_EQ(insert_point(), (host::Point{10, 20, 0}));
        EXPECT_EQ(host::prompts().back(), "\nInput Angle<0>:");
    }
}

TEST_F(InsBlkTest, EnterAtBothScalesKeepsXAndSetsYToOne) {
    set_setting_int(grimbal::kInsertSection, "InputScale", 1);
    set_setting_text(grimbal::kInsertSection, "XScale", "3.00");
    set_setting_text(grimbal::kInsertSection, "YScale", "4.00");
    choose("Door.dwg");
    host::pick({0, 0, 0});
    // Enter at X keeps the setting's 3.00; Enter at Y gives 1, not the setting's 4.00, though the
    // X prompt offers 1.0.
    host::press_enter();
    host::press_enter();
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_DOUBLE_EQ(insert_real(41), 3.0);
    EXPECT_DOUBLE_EQ(insert_real(42), 1.0);
    EXPECT_EQ(host::prompts(), (std::vector<std::string>{"\n Insert point:", "\nInput X scale<1.0>:", "\nInput Y scale<1.00>"}));
}

TEST_F(InsBlkTest, PickedXScaleIsOfferedAtY) {
    set_setting_int(grimbal::kInsertSection, "InputScale", 1);
    choose("Door.dwg");
    host::pick({10, 20, 0});
    // 2.5 units from the base point, so the X scale is 2.5; Y then offers 2.50 and Enter takes it.
    host::pick({12.5, 20, 0});
    host::press_enter();
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    EXPECT_DOUBLE_EQ(insert_real(41), 2.5);
    EXPECT_DOUBLE_EQ(insert_real(42), 2.5);
    EXPECT_EQ(host::prompts().back(), "\nInput Y scale<2.50>");
}

TEST_F(InsBlkTest, EscapeDuringPlacementDeletesTheReferenceAndKeepsTheDefinition) {
    choose("Door.dwg");
    host::move_cursor({3, 3, 0});
    host::press_escape();
    EXPECT_EQ(run_command(), SDS_RSERR);
    EXPECT_FALSE(last_insert());
    EXPECT_TRUE(host::has_block("Door"));
    // FILEDIA ends as 1 on the escape path too.
    EXPECT_EQ(variable_short("FILEDIA"), 1);
    expect_balanced_undo();
}

TEST_F(InsBlkTest, EscapeAtAScaleOrAngleDeletesTheReference) {
    set_setting_int(grimbal::kInsertSection, "InputScale", 1);
    set_setting_int(grimbal::kInsertSection, "InputAngle", 1);
    // Escape at the X scale (1), at Y after Enter at X (2), or at the angle after Enter at both
    // (3).
    for (int escape_at = 1; escape_at <= 3; ++escape_at) {
        host::reset();
        choose("Door.dwg");
        host::pick({1, 1, 0});
        for (int prompt = 1; prompt < escape_at; ++prompt) host::press_enter();
        host::press_escape();
        EXPECT_EQ(run_command(), SDS_RSERR) << escape_at;
        EXPECT_FALSE(last_insert()) << escape_at;
        expect_balanced_undo();
    }
}

// The insertion fails (the file is gone when the host reads it): the user's
// own last entity is neither dragged nor deleted.
TEST_F(InsBlkTest, FailedInsertionLeavesTheUsersEntitiesAlone) {
    const auto line = host::make_object({{0, std::string("LINE")}, {10, host::Point{1, 1, 0}}, {11, host::Point{2, 2, 0}}});
    ASSERT_TRUE(line);
    answer(kBrowser, Kind::pick_list, "Door.dwg");
    // Runs while the browser is open, after the file is picked and before OK, so the file is gone
    // when the host reads it.
    inspect(kBrowser, [this](HWND) { DeleteFileA(folder_.file("Door.dwg").c_str()); });
    press(kBrowser, IDOK);
    // Set to 0 so the check below shows CMDECHO restored, not reset to 1.
    host::set_variable("CMDECHO", short{0});
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    auto groups = host::groups(*line);
    ASSERT_TRUE(groups);
    EXPECT_EQ(std::get<host::Point>(host::find_group(*groups, 10)->value), (host::Point{1, 1, 0}));
    EXPECT_TRUE(host::prompts().empty());
    EXPECT_EQ(variable_short("FILEDIA"), 1);
    EXPECT_EQ(variable_short("CMDECHO"), 0);
    expect_balanced_undo();
}

// The host's insertion fails without saying so: the last entity is the one
// that was there before, and it is neither dragged nor deleted.
TEST_F(InsBlkTest, AQuietlyFailedInsertionDragsAndDeletesNothing) {
    const auto line = host::make_object({{0, std::string("LINE")}, {10, host::Point{1, 1, 0}}, {11, host::Point{2, 2, 0}}});
    ASSERT_TRUE(line);
    const std::vector<host::EntityName> before = host::objects();
    host::make_commands_do_nothing(true);
    choose("Door.dwg");
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    // Nothing added and nothing deleted.
    EXPECT_EQ(host::objects(), before);
    EXPECT_EQ(std::get<host::Point>(host::find_group(*host::groups(*line), 10)->value), (host::Point{1, 1, 0}));
    EXPECT_TRUE(host::prompts().empty());
    EXPECT_EQ(variable_short("FILEDIA"), 1);
    expect_balanced_undo();
}

TEST_F(InsBlkTest, FiledIaIsOneAndCmdechoRestoredAfterEveryPath) {
    struct Start {
        short cmdecho, filedia;
    };
    // {5, 3} checks values other than 0 and 1: CMDECHO returns to its start value while FILEDIA
    // always ends as 1.
    const Start starts[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {5, 3}};
    for (const Start& start : starts) {
        for (int path = 0; path < 2; ++path) {
            host::reset();
            host::set_variable("CMDECHO", start.cmdecho);
            host::set_variable("FILEDIA", start.filedia);
            choose("Window.dwg");
            // Path 0 places the block; path 1 escapes at placement.
            if (path == 0) host::pick({0, 0, 0});
            else host::press_escape();
            run_command();
            EXPECT_EQ(variable_short("CMDECHO"), start.cmdecho) << start.cmdecho << "/" << start.filedia << " path " << path;
            EXPECT_EQ(variable_short("FILEDIA"), 1) << start.cmdecho << "/" << start.filedia << " path " << path;
            expect_balanced_undo();
        }
    }
}

// A rotated UCS: the drags' points and the selection's transforms agree,
// so the block lands where it was picked.
TEST_F(InsBlkTest, PlacementInARotatedUcsLandsAtThePickedPoint) {
    // UCS origin (100, 50) turned by 90 degrees: its x axis runs along world y, so UCS (10, 0) is
    // world (100, 60).
    host::set_ucs({{100, 50, 0}, kPi / 2});
    choose("Door.dwg");
    host::pick({10, 0, 0});  // in the UCS: world (100, 60)
    EXPECT_EQ(run_command(), SDS_RSRSLT);
    const host::Point at = insert_point();
    EXPECT_NEAR(at[0], 100, 1e-6);
    EXPECT_NEAR(at[1], 60, 1e-6);
    // The insert is turned with the UCS, by pi/2.
    EXPECT_NEAR(insert_real(50), kPi / 2, 1e-6);
}

TEST_F(InsBlkTest, OtherFunctionCodesFail) {
    // Code 5 is defined by the host only, so the plug-in is asked for a function code it never
    // registered.
    ASSERT_TRUE(plugin()->define("c:Other", 5));
    EXPECT_EQ(plugin()->invoke("c:Other"), SDS_RSERR);
    EXPECT_EQ(host::transcript_text(), "error: Received nonexistent function code.\n");
    // Removed so that later tests see only InsBlk.
    plugin()->undefine("c:Other");
}

TEST_F(InsBlkTest, RefusedRegistrationFailsTheLoad) {
    host::refuse_function_definitions(true);
    std::string error;
    // A second copy, from the shipped folder, loaded while the host refuses each definition.
    auto second = host::Application::load(std::string(COMPANIONS_DIST) + "/Grimbal.dll", error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->load_reply(), SDS_RSERR);
    EXPECT_TRUE(second->functions().empty());
    second.reset();  // ends its link: the plug-in reports the broken link and exits
    // Allowed again before the check, so that a failed expectation leaves no refusal behind for
    // later tests.
    host::refuse_function_definitions(false);
    EXPECT_NE(host::transcript_text().find("Templt: bad status from sds_link() = -1"), std::string::npos);
}

}  // namespace
}  // namespace grimbal_testing
