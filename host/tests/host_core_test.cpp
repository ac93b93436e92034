// The host's portable rooms under the sanitizers: group lists in and out of
// result buffers, the drawing database, variables, and answer parsing.
#include <gtest/gtest.h>

#include "host/drawing_database.h"
#include "host/group_list.h"
#include "host/host_memory.h"
#include "host/input_script.h"
#include "host/script_words.h"
#include "host/system_variables.h"

namespace host {
namespace {

// Each case pins value_kind for one code: 10 gives a point, 41 a real, 70 a short, 90 a 32-bit
// long, 330 to 360 a name. The result-type codes RTREAL and RT3DPOINT map like their group
// counterparts, and RTNONE carries no value.
TEST(GroupListTest, ValueKindsFollowTheCodeRanges) {
    struct Case {
        int code;
        ValueKind kind;
    } cases[] = {{0, ValueKind::text},     {-1, ValueKind::name},       {10, ValueKind::point},
                 {41, ValueKind::real},    {70, ValueKind::short_int},  {90, ValueKind::long_int},
                 {102, ValueKind::text},   {281, ValueKind::short_int}, {330, ValueKind::name},
                 {340, ValueKind::name},   {360, ValueKind::name},      {410, ValueKind::text},
                 {RTREAL, ValueKind::real}, {RT3DPOINT, ValueKind::point}, {RTNONE, ValueKind::none}};
    // The code is streamed into the failure message, so a broken case names itself even though
    // every case runs in this one test.
    for (const Case& c : cases) EXPECT_EQ(value_kind(c.code), c.kind) << c.code;
}

TEST(GroupListTest, ListsRoundTripAndReleaseEverything) {
    // The host's block count and fault list are cleared first, so the zero count and the single
    // fault checked below belong to this test alone.
    reset_memory();
    // The groups cover text, point, short, long, entity name and real, so the round trip goes
    // through each of these value kinds.
    GroupList groups = {{0, std::string("IMAGE")}, {10, Point{1, 2, 3}}, {70, short{7}},
                        {90, std::int32_t{-5}},   {340, EntityName{9, 1}}, {41, 2.5}};
    // make_list builds an sds_resbuf chain in host memory, and read_list turns it back into
    // groups. Equality with the input shows that no code, kind or value was lost on the way.
    sds_resbuf* list = make_list(groups);
    ASSERT_NE(list, nullptr);
    GroupList back;
    ASSERT_TRUE(read_list(list, back));
    EXPECT_EQ(back, groups);
    release_list(list);
    // Zero live blocks means the release freed every node and also the separate block holding the
    // string of group 0.
    EXPECT_EQ(live_block_count(), 0u);
    // The second release walks nodes that are already freed; the host is expected to notice and
    // log exactly one fault.
    release_list(list);  // again: a fault, not a read of freed memory
    EXPECT_EQ(memory_fault_list().size(), 1u);
    reset_memory();
}

// Two stack nodes point at each other. Both carry code 70, a valid short, so the loop alone is
// what makes read_list return false instead of walking forever.
TEST(GroupListTest, CyclicListIsRefused) {
    sds_resbuf a{}, b{};
    a.restype = b.restype = 70;
    a.rbnext = &b;
    b.rbnext = &a;
    GroupList out;
    EXPECT_FALSE(read_list(&a, out));
}

TEST(DrawingDatabaseTest, ModifyKeepsTypeAndNeedsALiveName) {
    DrawingDatabase drawing;
    auto name = drawing.make({{0, std::string("INSERT")}, {41, 1.0}});
    ASSERT_TRUE(name);
    // The -1 group names the object to change; the other groups replace values of the same code.
    EXPECT_TRUE(drawing.modify({{-1, *name}, {41, 2.0}}));
    EXPECT_EQ(std::get<double>(find_group(drawing.find(*name)->groups, 41)->value), 2.0);
    EXPECT_EQ(std::get<std::string>(find_group(drawing.find(*name)->groups, 0)->value), "INSERT");
    // With no -1 group there is no target, so modify refuses.
    EXPECT_FALSE(drawing.modify({{41, 3.0}}));
    // A group 0 that changes INSERT into LINE is refused: modify may change values but not the
    // object's type.
    EXPECT_FALSE(drawing.modify({{-1, *name}, {0, std::string("LINE")}}));
    EXPECT_TRUE(drawing.erase(*name));
    // After erase the name is dead, so the same kind of edit that worked above now fails.
    EXPECT_FALSE(drawing.modify({{-1, *name}, {41, 3.0}}));
    // The named object dictionary itself cannot be erased.
    EXPECT_FALSE(drawing.erase(drawing.named_object_dictionary()));
}

TEST(DrawingDatabaseTest, DictionaryKeysAreCaseBlindAndUnique) {
    DrawingDatabase drawing;
    auto object = drawing.make({{0, std::string("IMAGEDEF")}});
    ASSERT_TRUE(object);
    EntityName named = drawing.named_object_dictionary();
    EXPECT_TRUE(drawing.dictionary_add(named, "Plan", *object));
    // Keys compare without case, so "PLAN" duplicates "Plan" and the add fails.
    EXPECT_FALSE(drawing.dictionary_add(named, "PLAN", *object));
    EXPECT_EQ(drawing.dictionary_lookup(named, "plan"), object);
    // The first argument must be a dictionary. An IMAGEDEF object is refused as a container.
    EXPECT_FALSE(drawing.dictionary_add(*object, "x", *object));  // not a dictionary
    EXPECT_TRUE(drawing.dictionary_remove(named, "pLaN"));
    EXPECT_FALSE(drawing.dictionary_lookup(named, "plan"));
}

TEST(SystemVariablesTest, SetRefusesUnknownNamesAndOtherTypes) {
    SystemVariables variables;
    EXPECT_TRUE(variables.set("insunits", short{4}));
    EXPECT_FALSE(variables.set("INSUNITS", std::string("4")));
    EXPECT_FALSE(variables.set("NOPE", short{1}));
    // A short given for a real variable is widened, so get returns the double 50.0.
    EXPECT_TRUE(variables.set("VIEWSIZE", short{50}));  // a whole number for a real
    EXPECT_EQ(std::get<double>(*variables.get("VIEWSIZE")), 50.0);
}

TEST(AnswerParsingTest, PointsNumbersAndKeywords) {
    // Two parts give z = 0. With "@" the point is relative to the base: {1,1,1} + {1,2,3} =
    // {2,3,4}.
    EXPECT_EQ(parse_point("1,2", {0, 0, 0}), (Point{1, 2, 0}));
    EXPECT_EQ(parse_point("@1,2,3", {1, 1, 1}), (Point{2, 3, 4}));
    // Only two or three numeric parts make a point. Four parts, one part or a non-number part give
    // no result.
    EXPECT_FALSE(parse_point("1,2,3,4", {}));
    EXPECT_FALSE(parse_point("1", {}));
    EXPECT_FALSE(parse_point("1,x", {}));
    EXPECT_EQ(parse_number(" 2.5 "), 2.5);
    EXPECT_FALSE(parse_number("2.5x"));
    EXPECT_FALSE(parse_number(""));
    // Non-finite results are rejected: "nan", and also "1e999", which is beyond the range of a
    // double.
    EXPECT_FALSE(parse_number("nan"));
    EXPECT_FALSE(parse_number("1e999"));
    std::vector<std::string> keywords = {"MM", "Meter", "MILe", "Unitless"};
    // The expectations show the rule: the typed text must cover the keyword's capital letters and
    // may not be longer than the keyword. So "m" fits Meter, "mi" is short of MIL, and "milestone"
    // is too long. An empty string means no match.
    EXPECT_EQ(match_keyword(keywords, "m"), "Meter");
    EXPECT_EQ(match_keyword(keywords, "mm"), "MM");
    EXPECT_EQ(match_keyword(keywords, "mi"), "");
    EXPECT_EQ(match_keyword(keywords, "mile"), "MILe");
    EXPECT_EQ(match_keyword(keywords, "milestone"), "");
}

TEST(ScriptWordsTest, CommentsQuotesAndOpenQuotes) {
    std::vector<std::string> words;
    // A # outside quotes starts a comment; inside quotes it stays literal. Runs of spaces separate
    // words.
    ASSERT_TRUE(split_words("  type \"a # b\" # comment", words));
    EXPECT_EQ(words, (std::vector<std::string>{"type", "a # b"}));
    // split_words replaces the earlier words. An empty quoted pair still gives one empty word, not
    // zero words.
    ASSERT_TRUE(split_words("\"\"", words));
    EXPECT_EQ(words, std::vector<std::string>{""});
    // The script text is x "\" . The backslash escapes the closing quote, so the quote stays open
    // and splitting fails.
    EXPECT_FALSE(split_words("x \"\\\"", words));
}

}  // namespace
}  // namespace host
