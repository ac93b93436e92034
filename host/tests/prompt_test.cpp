// Prompts answered from the input script: result codes, values, keywords
// and the drag callback.
#include <cmath>
#include <cstring>
#include <functional>

#include "host/host_test_fixture.h"

namespace host {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One case scripts the input, optionally sets keywords, asks once through ask, then checks the
// code and either the number or the text.
struct PromptCase {
    const char* label;
    std::function<void()> script;
    const char* keywords;  // for sds_initget, or null
    std::function<int(double&, std::string&)> ask;
    int code;
    double value;       // compared when code is RTNORM and the prompt gives a number
    const char* text;   // compared when the prompt gives a text
};

// Distance from (1,1,0): a pick at (4,5,0) gives √(3² + 4²) = 5.
int ask_distance(double& value, std::string&) {
    sds_point base = {1, 1, 0};
    return sds_getdist(base, "\nDistance: ", &value);
}
// Angles are measured from the origin and returned in radians. A typed 90 gives π/2, and a pick
// straight down at (0,-2,0) gives 3π/2.
int ask_angle(double& value, std::string&) {
    sds_point base = {0, 0, 0};
    return sds_getangle(base, "\nAngle: ", &value);
}
// Packs the point as x + 1000·y: (3,4) gives 4003. LASTPOINT is the base of relative input, so
// "@1,2" gives (11,22), which is 22011.
int ask_point_x(double& value, std::string&) {
    sds_point point = {};
    set_variable("LASTPOINT", Point{10, 20, 0});
    int code = sds_getpoint(nullptr, "\nPoint: ", point);
    value = point[0] + 1000 * point[1];
    return code;
}
int ask_string(double&, std::string& text) {
    char buffer[SDS_MAX_TEXT] = {};
    // A first argument of 1 lets the text contain spaces. ask_word passes 0, so a space ends the
    // answer there.
    int code = sds_getstring(1, "\nName: ", buffer);
    text = buffer;
    return code;
}
int ask_word(double&, std::string& text) {
    char buffer[SDS_MAX_TEXT] = {};
    int code = sds_getstring(0, "\nWord: ", buffer);
    text = buffer;
    return code;
}
int ask_keyword(double&, std::string& text) {
    char buffer[SDS_MAX_TEXT] = {};
    int code = sds_getkword("\nUnit: ", buffer);
    text = buffer;
    return code;
}
// After a keyword answer, sds_getinput returns the matched keyword, which the keyword case checks
// as the text.
int ask_distance_then_input(double& value, std::string& text) {
    int code = ask_distance(value, text);
    char buffer[SDS_MAX_TEXT] = {};
    sds_getinput(buffer);
    text = buffer;
    return code;
}

const char* const kUnits = "MM Centimeter Meter MILe Unitless";

class PromptTest : public HostTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, AnswersWithCodeAndValue) {
    const PromptCase& c = GetParam();
    c.script();
    // sds_initget runs just before the prompt, because keywords last for one prompt only (see
    // KeywordsHoldForOnePromptOnly).
    if (c.keywords) sds_initget(0, c.keywords);
    // -1 is a marker value, so a prompt that never writes the value shows up in the check.
    double value = -1;
    std::string text;
    EXPECT_EQ(c.ask(value, text), c.code);
    if (c.code == RTNORM && !c.text) EXPECT_NEAR(value, c.value, 1e-9);
    if (c.text) EXPECT_EQ(text, c.text);
    // Each case must use all of its scripted input. In bad_text_prompts_again, "abc" is rejected
    // and the repeated prompt takes "3".
    EXPECT_EQ(pending_input(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, PromptTest,
    ::testing::Values(
        PromptCase{"enter_gives_5000", [] { press_enter(); }, nullptr, ask_distance, RTNONE, 0, nullptr},
        PromptCase{"escape_gives_minus_5002", [] { press_escape(); }, nullptr, ask_distance, RTCAN, 0, nullptr},
        PromptCase{"typed_distance", [] { type("2.5"); }, nullptr, ask_distance, RTNORM, 2.5, nullptr},
        PromptCase{"picked_distance_from_base", [] { pick({4, 5, 0}); }, nullptr, ask_distance, RTNORM, 5.0, nullptr},
        PromptCase{"keyword_gives_minus_5005", [] { type("u"); }, "Unit", ask_distance_then_input, RTKWORD, 0, "Unit"},
        PromptCase{"bad_text_prompts_again", [] { type("abc"); type("3"); }, nullptr, ask_distance, RTNORM, 3.0, nullptr},
        PromptCase{"typed_angle_in_degrees", [] { type("90"); }, nullptr, ask_angle, RTNORM, kPi / 2, nullptr},
        PromptCase{"picked_angle", [] { pick({0, -2, 0}); }, nullptr, ask_angle, RTNORM, 3 * kPi / 2, nullptr},
        PromptCase{"angle_enter", [] { press_enter(); }, nullptr, ask_angle, RTNONE, 0, nullptr},
        PromptCase{"picked_point", [] { pick({3, 4, 0}); }, nullptr, ask_point_x, RTNORM, 4003, nullptr},
        PromptCase{"typed_point", [] { type("7,8"); }, nullptr, ask_point_x, RTNORM, 8007, nullptr},
        PromptCase{"typed_relative_point", [] { type("@1,2"); }, nullptr, ask_point_x, RTNORM, 22011, nullptr},
        PromptCase{"point_enter", [] { press_enter(); }, nullptr, ask_point_x, RTNONE, 0, nullptr},
        PromptCase{"point_keyword", [] { type("MM"); }, kUnits, ask_point_x, RTKWORD, 0, nullptr},
        PromptCase{"string_with_spaces", [] { type("a b.png"); }, nullptr, ask_string, RTNORM, 0, "a b.png"},
        PromptCase{"string_space_ends_word", [] { type("a b"); }, nullptr, ask_word, RTNORM, 0, "a"},
        PromptCase{"string_enter", [] { press_enter(); }, nullptr, ask_string, RTNONE, 0, ""},
        PromptCase{"string_escape", [] { press_escape(); }, nullptr, ask_string, RTCAN, 0, nullptr},
        PromptCase{"keyword_full", [] { type("centimeter"); }, kUnits, ask_keyword, RTNORM, 0, "Centimeter"},
        PromptCase{"keyword_abbreviated", [] { type("mil"); }, kUnits, ask_keyword, RTNORM, 0, "MILe"},
        PromptCase{"keyword_too_short_prompts_again", [] { type("mi"); type("u"); }, kUnits, ask_keyword, RTNORM, 0, "Unitless"},
        PromptCase{"keyword_enter", [] { press_enter(); }, kUnits, ask_keyword, RTNONE, 0, ""}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.label); });

using PromptBehaviourTest = HostTest;

TEST_F(PromptBehaviourTest, EmptyScriptCancelsAndIsCounted) {
    double value = 0;
    // With nothing scripted, the prompt is cancelled and counted as unanswered; reset clears that
    // count.
    EXPECT_EQ(sds_getdist(nullptr, "\nDistance: ", &value), RTCAN);
    EXPECT_EQ(unanswered_prompts(), 1);
    reset();
}

TEST_F(PromptBehaviourTest, KeywordsHoldForOnePromptOnly) {
    sds_initget(0, "Unit");
    type("Unit");
    type("Unit");
    type("1");
    double value = 0;
    // The first prompt takes "Unit" as a keyword. The keywords have then expired, so for the
    // second prompt "Unit" is bad text, and the repeated prompt takes "1".
    EXPECT_EQ(sds_getdist(nullptr, "\nScale: ", &value), RTKWORD);
    EXPECT_EQ(sds_getdist(nullptr, "\nScale: ", &value), RTNORM);  // "Unit" rejected, then 1
    EXPECT_EQ(value, 1.0);
}

TEST_F(PromptBehaviourTest, NoNullFlagRefusesEnter) {
    // SDS_RSG_NONULL makes the prompt refuse the enter and ask again, so the queued pick answers
    // it.
    sds_initget(SDS_RSG_NONULL, nullptr);
    press_enter();
    pick({1, 1, 0});
    sds_point point;
    EXPECT_EQ(sds_getpoint(nullptr, "\nPoint: ", point), RTNORM);
}

TEST_F(PromptBehaviourTest, DistanceWithoutBaseTakesTwoPoints) {
    // With no base, the distance is between two picks: (0,0,0) to (3,4,0) gives 5.
    pick({0, 0, 0});
    pick({3, 4, 0});
    double value = 0;
    EXPECT_EQ(sds_getdist(nullptr, "\nDistance: ", &value), RTNORM);
    EXPECT_DOUBLE_EQ(value, 5.0);
}

std::vector<std::pair<int, Point>> g_events;
// Records each callback event with its coordinates, in the order the host sends them.
int __cdecl record_event(int event, double* x, double* y, double* z) {
    g_events.push_back({event, Point{*x, *y, *z}});
    return RTNORM;
}

// The test expects code 23 with the point of each cursor move and of the pick, then code 22 once,
// carrying the final point.
TEST_F(PromptBehaviourTest, CallbackGets23ForEachMoveAnd22AtTheEnd) {
    g_events.clear();
    sds_setcallbackfunc(record_event);
    move_cursor({1, 0, 0});
    move_cursor({2, 0, 0});
    pick({3, 0, 0});
    sds_point base = {0, 0, 0};
    double value = 0;
    EXPECT_EQ(sds_getdist(base, "\nScale: ", &value), RTNORM);
    // The callback is cleared so that later prompts no longer write into g_events.
    sds_setcallbackfunc(nullptr);
    std::vector<std::pair<int, Point>> expected = {{23, {1, 0, 0}}, {23, {2, 0, 0}}, {23, {3, 0, 0}}, {22, {3, 0, 0}}};
    EXPECT_EQ(g_events, expected);
    // The transcript holds the prompt only: moves are not text.
    EXPECT_EQ(prompts(), std::vector<std::string>{"\nScale: "});
}

TEST_F(PromptBehaviourTest, TextLongerThanTheBufferIsCut) {
    type(std::string(2000, 'x'));
    // 16 guard bytes follow the text area. The answer is cut to SDS_MAX_TEXT - 1 characters plus a
    // terminator, and the byte after it keeps its '#'.
    std::vector<char> buffer(SDS_MAX_TEXT + 16, '#');
    EXPECT_EQ(sds_getstring(1, "\nName: ", buffer.data()), RTNORM);
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<std::size_t>(SDS_MAX_TEXT - 1));
    EXPECT_EQ(buffer[SDS_MAX_TEXT], '#');
}

}  // namespace
}  // namespace host
