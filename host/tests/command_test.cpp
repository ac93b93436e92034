// Host commands, selection sets, dragging and undo groups.
#include <windows.h>

#include <cmath>
#include <fstream>

#include "host/host_test_fixture.h"

namespace host {
namespace {

// Group 50 rotations are compared in radians against this value.
constexpr double kPi = 3.14159265358979323846;

class CommandTest : public HostTest {
protected:
    // Sends insert with the point, the X and Y scales and the rotation in degrees. Returns the
    // last entity, or an empty name if there is none.
    EntityName insert(const char* source, Point at = {2, 3, 0}, double x = 1, double y = 1, double degrees = 0) {
        EXPECT_EQ(sds_command(RTSTR, "insert", RTSTR, source, RTPOINT, at.data(), RTREAL, x, RTREAL, y, RTREAL,
                              degrees, RTNONE),
                  RTNORM);
        return last_entity().value_or(EntityName{});
    }
    // These helpers dereference without checks, so use them only for names known to exist and to
    // hold the group.
    double real(EntityName name, short code) { return std::get<double>(find_group(*groups(name), code)->value); }
    Point point(EntityName name, short code) { return std::get<Point>(find_group(*groups(name), code)->value); }
};

TEST_F(CommandTest, InsertByBlockName) {
    define_block("Door");
    EntityName reference = insert("Door", {2, 3, 0}, 2, 3, 90);
    auto list = groups(reference);
    ASSERT_TRUE(list);
    EXPECT_EQ(std::get<std::string>(find_group(*list, 0)->value), "INSERT");
    EXPECT_EQ(std::get<std::string>(find_group(*list, 2)->value), "Door");
    EXPECT_EQ(point(reference, 10), (Point{2, 3, 0}));
    EXPECT_DOUBLE_EQ(real(reference, 41), 2);
    EXPECT_DOUBLE_EQ(real(reference, 42), 3);
    // The 90 degrees given to insert is stored in group 50 as radians.
    EXPECT_DOUBLE_EQ(real(reference, 50), kPi / 2);
}

// A file insert names its block after the file, without the folder or the extension. The second
// insert succeeds after the file is deleted and adds exactly one object.
TEST_F(CommandTest, InsertFileDefinesBlockOnceNamedAfterTheFile) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "host_cmd_Chair.dwg";
    std::ofstream(path, std::ios::binary) << "AC1015";
    insert(path.c_str());
    EXPECT_TRUE(has_block("host_cmd_Chair"));
    std::size_t made = objects().size();
    DeleteFileA(path.c_str());
    insert(path.c_str());  // the definition is reused: the file is not needed again
    EXPECT_EQ(objects().size(), made + 1);
}

TEST_F(CommandTest, InsertOfUnknownBlockOrMissingFileFails) {
    double at[3] = {0, 0, 0};
    EXPECT_EQ(sds_command(RTSTR, "insert", RTSTR, "NoSuchBlock", RTPOINT, at, RTREAL, 1.0, RTREAL, 1.0, RTREAL, 0.0,
                          RTNONE),
              RTERROR);
    EXPECT_EQ(sds_command(RTSTR, "insert", RTSTR, "C:\\no\\such\\file.dwg", RTPOINT, at, RTNONE), RTERROR);
    EXPECT_EQ(sds_command(RTSTR, "frobnicate", RTNONE), RTERROR);
    // Each of the three failed commands leaves one message, and none makes an entity.
    EXPECT_EQ(messages().size(), 3u);
    EXPECT_FALSE(last_entity());
}

TEST_F(CommandTest, XformssMovesScalesAndTurnsAnInsert) {
    define_block("B");
    EntityName reference = insert("B", {1, 0, 0});
    long entity[2] = {reference.id, reference.kind};
    sds_name set = {};
    ASSERT_EQ(sds_ssadd(entity, nullptr, set), RTNORM);
    // Turn by 90 degrees about (1, 0), then scale X by 2 about the origin.
    sds_matrix turn = {{0, -1, 0, 1}, {1, 0, 0, -1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ASSERT_EQ(sds_xformss(set, turn), RTNORM);
    EXPECT_NEAR(point(reference, 10)[0], 1, 1e-12);
    EXPECT_NEAR(real(reference, 50), kPi / 2, 1e-12);
    sds_matrix stretch = {{1, 0, 0, 5}, {0, 3, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ASSERT_EQ(sds_xformss(set, stretch), RTNORM);
    // The stretch scales world Y by 3 and shifts x by 5, moving x from 1 to 6. Because the block's
    // X axis now lies along world Y, group 41 becomes 3 while group 42 stays 1.
    EXPECT_NEAR(point(reference, 10)[0], 6, 1e-12);
    EXPECT_NEAR(real(reference, 41), 3, 1e-12);  // the block's X axis lies along world Y now
    EXPECT_NEAR(real(reference, 42), 1, 1e-12);
    EXPECT_EQ(sds_ssfree(set), RTNORM);
    // A freed set is gone: freeing it again or transforming it fails.
    EXPECT_EQ(sds_ssfree(set), RTERROR);
    EXPECT_EQ(sds_xformss(set, stretch), RTERROR);
}

TEST_F(CommandTest, SelectionSetCalls) {
    define_block("B");
    EntityName a = insert("B"), b = insert("B");
    long first[2] = {a.id, a.kind}, second[2] = {b.id, b.kind};
    sds_name set = {}, same = {};
    // Passing nullptr as the existing set makes a new set.
    ASSERT_EQ(sds_ssadd(first, nullptr, set), RTNORM);
    ASSERT_EQ(sds_ssadd(second, set, same), RTNORM);
    ASSERT_EQ(sds_ssadd(second, set, same), RTNORM);  // already in: no second copy
    long length = 0;
    EXPECT_EQ(sds_sslength(set, &length), RTNORM);
    EXPECT_EQ(length, 2);
    sds_name member = {};
    // Member indexes start at 0, so index 1 is the second entity and index 2 is out of range.
    EXPECT_EQ(sds_ssname(set, 1, member), RTNORM);
    EXPECT_EQ(member[0], b.id);
    EXPECT_EQ(sds_ssname(set, 2, member), RTERROR);
    long unknown[2] = {0x7777, 0x454E};
    EXPECT_EQ(sds_ssadd(unknown, set, same), RTERROR);
    sds_ssfree(set);
}

// Drag base for move_transform; the transform translates by cursor minus base, e.g. cursor (3,3,0)
// gives the offset (3,3,0).
sds_point g_base = {0, 0, 0};
int __cdecl move_transform(sds_point cursor, sds_matrix result) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result[r][c] = r == c ? 1.0 : 0.0;
    for (int r = 0; r < 3; ++r) result[r][3] = cursor[r] - g_base[r];
    return RTNORM;
}

TEST_F(CommandTest, DraggenCallsTheTransformAlongTheCursorPath) {
    define_block("B");
    EntityName reference = insert("B", {0, 0, 0});
    long entity[2] = {reference.id, reference.kind};
    sds_name set = {};
    sds_ssadd(entity, nullptr, set);
    // The queued moves and the final pick become the cursor path that draggen replays through the
    // transform.
    move_cursor({1, 1, 0});
    move_cursor({2, 2, 0});
    pick({3, 3, 0});
    sds_point out = {};
    EXPECT_EQ(sds_draggen(set, "\n Insert point:", 0, move_transform, out), RTNORM);
    EXPECT_EQ(out[0], 3);
    std::vector<Point> path = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    EXPECT_EQ(drag_points(), path);
    EXPECT_EQ(std::get<Point>(*variable("LASTPOINT")), (Point{3, 3, 0}));

    // A typed length runs from the reference's base point toward the cursor.
    sds_matrix to_three = {{1, 0, 0, 3}, {0, 1, 0, 3}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    sds_xformss(set, to_three);
    pick({50, 50, 0});  // a picked scale point elsewhere changes nothing
    EXPECT_EQ(sds_draggen(set, "\nInput X scale<1.0>:", 0, move_transform, out), RTNORM);
    move_cursor({3, 10, 0});
    type("90");
    EXPECT_EQ(sds_draggen(set, "\nInput Angle<0>:", 0, move_transform, out), RTNORM);
    // With the base at (3,3,0) after to_three and the cursor straight up at (3,10,0), a typed 90
    // lands at (3,93,0).
    EXPECT_NEAR(out[0], 3, 1e-9);
    EXPECT_NEAR(out[1], 93, 1e-9);

    press_enter();
    // Enter answers with RTNONE, escape with RTCAN, and a set name that was never made with
    // RTERROR.
    EXPECT_EQ(sds_draggen(set, "\nInput X scale<1.0>:", 0, move_transform, out), RTNONE);
    press_escape();
    EXPECT_EQ(sds_draggen(set, "\nInput X scale<1.0>:", 0, move_transform, out), RTCAN);
    sds_name bogus = {1234, 0x5353};
    EXPECT_EQ(sds_draggen(bogus, "x", 0, move_transform, out), RTERROR);
    sds_ssfree(set);
}

TEST_F(CommandTest, UndoGroupsNestAndUnbalancedCloseFails) {
    EXPECT_EQ(sds_undogroup(1), RTNORM);
    EXPECT_EQ(sds_undogroup(1), RTNORM);
    EXPECT_EQ(open_undo_groups(), 2);
    EXPECT_EQ(sds_undogroup(0), RTNORM);
    EXPECT_EQ(sds_undogroup(0), RTNORM);
    // The third close has no open group to end, so it fails.
    EXPECT_EQ(sds_undogroup(0), RTERROR);
    // The log records every call's argument, including the failed close.
    EXPECT_EQ(undo_log(), (std::vector<int>{1, 1, 0, 0}));
    // The host books the unbalanced close as a plug-in's fault; here it was meant.
    EXPECT_EQ(undo_faults().size(), 1u);
    reset();
}

}  // namespace
}  // namespace host
