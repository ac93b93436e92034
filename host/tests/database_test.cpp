// The drawing database through the SDS calls: making, reading, changing and
// deleting entities, dictionaries and the BLOCK table, and variables.
#include <cstring>

#include "host/host_test_fixture.h"

namespace host {
namespace {

using DatabaseTest = HostTest;

// Releases its list with sds_relrb at scope exit; find returns the first node with the given code,
// or nullptr.
struct ListOwner {
    sds_resbuf* list;
    explicit ListOwner(sds_resbuf* l) : list(l) {}
    ~ListOwner() { sds_relrb(list); }
    sds_resbuf* find(int code) const {
        for (sds_resbuf* node = list; node; node = node->rbnext)
            if (node->restype == code) return node;
        return nullptr;
    }
};

TEST_F(DatabaseTest, MadeEntityReadsBackWithItsNameFirst) {
    sds_point origin = {1, 2, 3};
    ListOwner made(sds_buildlist(RTDXF0, "LINE", 8, "0", 10, origin, 11, origin, 0));
    sds_name name = {};
    ASSERT_EQ(sds_entmakex(made.list, name), RTNORM);
    ListOwner read(sds_entget(name));
    ASSERT_NE(read.list, nullptr);
    // A read list starts with the -1 name group, ahead of the type group.
    EXPECT_EQ(read.list->restype, -1);
    EXPECT_EQ(read.list->resval.rlname[0], name[0]);
    ASSERT_NE(read.find(0), nullptr);
    EXPECT_STREQ(read.find(0)->resval.rstring, "LINE");
    EXPECT_DOUBLE_EQ(read.find(10)->resval.rpoint[2], 3.0);
    sds_name last = {};
    EXPECT_EQ(sds_entlast(last), RTNORM);
    EXPECT_EQ(last[0], name[0]);
}

TEST_F(DatabaseTest, OwnerAndReactorGroupsAreKeptAsGiven) {
    sds_name dictionary = {};
    sds_namedobjdict(dictionary);
    ListOwner made(sds_buildlist(RTDXF0, "RASTERVARIABLES", 102, "{ACAD_REACTORS", 330, dictionary, 102, "}", 70, 1,
                                 90, 2L, 0));
    sds_name name = {};
    ASSERT_EQ(sds_entmakex(made.list, name), RTNORM);
    auto groups_read = groups(EntityName{static_cast<std::int32_t>(name[0]), static_cast<std::int32_t>(name[1])});
    ASSERT_TRUE(groups_read);
    GroupList expected = {{0, std::string("RASTERVARIABLES")}, {102, std::string("{ACAD_REACTORS")},
                          {330, named_object_dictionary()}, {102, std::string("}")}, {70, short{1}}, {90, std::int32_t{2}}};
    // Owner and reactor groups come back in the order and with the values given, with 330 holding
    // the named object dictionary.
    EXPECT_EQ(*groups_read, expected);
    // Objects are not entities: the last entity is still none.
    sds_name last = {};
    EXPECT_EQ(sds_entlast(last), RTERROR);
}

TEST_F(DatabaseTest, UnknownEntityNamesFail) {
    sds_name unknown = {0x7777, 0x454E};
    sds_name zero = {0, 0};
    EXPECT_EQ(sds_entget(unknown), nullptr);
    // Both an unknown name and an all-zero name are refused by every call tried here.
    EXPECT_EQ(sds_entget(zero), nullptr);
    EXPECT_EQ(sds_entdel(unknown), RTERROR);
    ListOwner modified(sds_buildlist(-1, unknown, 8, "X", 0));
    EXPECT_EQ(sds_entmod(modified.list), RTERROR);
    EXPECT_EQ(sds_dictsearch(unknown, "KEY", 0), nullptr);
}

TEST_F(DatabaseTest, EntmodChangesGroupsAndRefusesListsWithoutAName) {
    ListOwner made(sds_buildlist(RTDXF0, "INSERT", 2, "B", 41, 1.0, 0));
    sds_name name = {};
    ASSERT_EQ(sds_entmakex(made.list, name), RTNORM);
    {
        // The inner scope frees this list before the entity is read again.
        ListOwner read(sds_entget(name));
        read.find(41)->resval.rreal = 2.5;
        EXPECT_EQ(sds_entmod(read.list), RTNORM);
    }
    ListOwner again(sds_entget(name));
    EXPECT_DOUBLE_EQ(again.find(41)->resval.rreal, 2.5);

    ListOwner nameless(sds_buildlist(RTDXF0, "INSERT", 41, 3.0, 0));
    // Refused are a list without a -1 name, a list that changes group 0 to another type, and a
    // null list.
    EXPECT_EQ(sds_entmod_ex(nameless.list, 1), RTERROR);
    ListOwner retyped(sds_buildlist(-1, name, RTDXF0, "LINE", 0));
    EXPECT_EQ(sds_entmod_ex(retyped.list, 1), RTERROR);
    EXPECT_EQ(sds_entmod_ex(nullptr, 1), RTERROR);
}

TEST_F(DatabaseTest, DeletedEntityIsGone) {
    ListOwner made(sds_buildlist(RTDXF0, "POINT", 10, std::array<double, 3>{0, 0, 0}.data(), 0));
    sds_name name = {};
    ASSERT_EQ(sds_entmakex(made.list, name), RTNORM);
    EXPECT_EQ(sds_entdel(name), RTNORM);
    EXPECT_EQ(sds_entget(name), nullptr);
    // A deleted entity cannot be read or deleted again and no longer counts as the last entity.
    EXPECT_EQ(sds_entdel(name), RTERROR);
    sds_name last = {};
    EXPECT_EQ(sds_entlast(last), RTERROR);
}

TEST_F(DatabaseTest, ListWithoutTypeOrWithNullTextIsRefused) {
    ListOwner untyped(sds_buildlist(8, "0", 0));
    sds_name name = {};
    EXPECT_EQ(sds_entmakex(untyped.list, name), RTERROR);
    sds_resbuf* broken = sds_buildlist(RTDXF0, "LINE", 8, "0", 0);
    // The text pointer is saved so it can be freed on its own, since the node no longer points to
    // it once it is set to null.
    char* text = broken->rbnext->resval.rstring;
    broken->rbnext->resval.rstring = nullptr;
    EXPECT_EQ(sds_entmakex(broken, name), RTERROR);
    sds_free(text);
    sds_relrb(broken);
}

TEST_F(DatabaseTest, DictionariesAddSearchAndRefuseDuplicates) {
    sds_name named = {};
    ASSERT_EQ(sds_namedobjdict(named), RTNORM);
    ListOwner made(sds_buildlist(RTDXF0, "DICTIONARY", 0));
    sds_name images = {};
    ASSERT_EQ(sds_entmakex(made.list, images), RTNORM);
    EXPECT_EQ(sds_dictsearch(named, "ACAD_IMAGE_DICT", 0), nullptr);
    EXPECT_EQ(sds_dictadd(named, "ACAD_IMAGE_DICT", images), RTNORM);
    // Dictionary keys ignore case: a differently cased duplicate is refused, and a search finds
    // the entry in any case.
    EXPECT_EQ(sds_dictadd(named, "acad_image_dict", images), RTERROR);
    ListOwner found(sds_dictsearch(named, "acad_image_dict", 0));
    ASSERT_NE(found.list, nullptr);
    EXPECT_EQ(found.list->resval.rlname[0], images[0]);
    ListOwner dictionary(sds_entget(named));
    ASSERT_NE(dictionary.find(3), nullptr);
    // The key is kept as first added, in group 3 of the dictionary's list.
    EXPECT_STREQ(dictionary.find(3)->resval.rstring, "ACAD_IMAGE_DICT");
    // Only dictionaries take entries.
    ListOwner line(sds_buildlist(RTDXF0, "LINE", 0));
    sds_name line_name = {};
    sds_entmakex(line.list, line_name);
    EXPECT_EQ(sds_dictadd(line_name, "K", images), RTERROR);
}

TEST_F(DatabaseTest, BlockTableSearch) {
    EXPECT_EQ(sds_tblsearch("BLOCK", "Door", 0), nullptr);
    define_block("Door");
    // Both the table name and the block name are matched without regard to case, while the stored
    // name keeps its case.
    ListOwner found(sds_tblsearch("block", "DOOR", 0));
    ASSERT_NE(found.list, nullptr);
    EXPECT_STREQ(found.find(2)->resval.rstring, "Door");
    EXPECT_EQ(sds_tblsearch("LAYER", "Door", 0), nullptr);
}

TEST_F(DatabaseTest, VariablesKeepTheirTypes) {
    sds_resbuf value = {};
    ASSERT_EQ(sds_getvar("OSMODE", &value), RTNORM);
    EXPECT_EQ(value.restype, RTSHORT);
    value.resval.rint = 33;
    EXPECT_EQ(sds_setvar("osmode", &value), RTNORM);
    EXPECT_EQ(std::get<short>(*variable("OSMODE")), 33);
    sds_resbuf wrong = {nullptr, RTSTR, {}};
    wrong.resval.rstring = const_cast<char*>("x");
    // A text value is refused for a short variable, and unknown names fail on both set and get.
    EXPECT_EQ(sds_setvar("OSMODE", &wrong), RTERROR);
    EXPECT_EQ(sds_setvar("NOSUCHVAR", &value), RTERROR);
    EXPECT_EQ(sds_getvar("NOSUCHVAR", &value), RTERROR);

    set_variable("SAVENAME", std::string("C:\\work\\plan.dwg"));
    sds_resbuf text = {};
    ASSERT_EQ(sds_getvar("SAVENAME", &text), RTNORM);
    EXPECT_EQ(text.restype, RTSTR);
    EXPECT_STREQ(text.resval.rstring, "C:\\work\\plan.dwg");
    // The text returned by sds_getvar is a copy owned by the caller, who frees it with sds_free.
    sds_free(text.resval.rstring);
}

TEST_F(DatabaseTest, DumpListsGroupsDxfStyle) {
    ListOwner made(sds_buildlist(RTDXF0, "POINT", 70, 3, 0));
    sds_name name = {};
    sds_entmakex(made.list, name);
    std::string dump = dump_drawing();
    // The dump writes each group's code and value on separate lines, DXF style.
    EXPECT_NE(dump.find("0\nPOINT\n70\n3\n"), std::string::npos) << dump;
}

}  // namespace
}  // namespace host
