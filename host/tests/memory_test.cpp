// Host memory: the books balance when lists are released, and misuse is
// recorded rather than crashing the host.
#include "host/host_test_fixture.h"

namespace host {
namespace {

using MemoryTest = HostTest;

TEST_F(MemoryTest, BuiltListIsCountedUntilReleased) {
    sds_point p = {1, 2, 3};
    // Type/value pairs end at 0. Each node is one block and the copied text another.
    sds_resbuf* list = sds_buildlist(RTSTR, "a", RTREAL, 1.5, RT3DPOINT, p, RTSHORT, 4, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(live_allocations(), 5u);  // four nodes and a text
    EXPECT_EQ(list->rbnext->resval.rreal, 1.5);
    // Index 1 of the copied point is y.
    EXPECT_EQ(list->rbnext->rbnext->resval.rpoint[1], 2.0);
    EXPECT_EQ(list->rbnext->rbnext->rbnext->resval.rint, 4);
    sds_relrb(list);
    EXPECT_EQ(live_allocations(), 0u);
}

TEST_F(MemoryTest, CallocAndFreeBalance) {
    void* block = sds_calloc(4, 16);
    ASSERT_NE(block, nullptr);
    // 4 × 16 = 64 bytes, all zeroed; the last byte is checked.
    EXPECT_EQ(static_cast<unsigned char*>(block)[63], 0);
    EXPECT_EQ(live_allocations(), 1u);
    sds_free(block);
    // Freeing null is neither a fault nor a change to the count.
    sds_free(nullptr);
    EXPECT_EQ(live_allocations(), 0u);
}

TEST_F(MemoryTest, OverflowingAndHugeRequestsAreRefused) {
    // 0x10000 × 0x10001 is more than 32 bits, and size_t(-1) is the largest request possible. Both
    // are refused without leaving a counted block.
    EXPECT_EQ(sds_calloc(0x10000, 0x10001), nullptr);
    EXPECT_EQ(sds_malloc(static_cast<size_t>(-1)), nullptr);
    EXPECT_EQ(live_allocations(), 0u);
}

TEST_F(MemoryTest, LeakedListIsSeen) {
    sds_resbuf* leaked = sds_buildlist(RTSTR, "left behind", 0);
    EXPECT_EQ(live_allocations(), 2u);
    sds_relrb(leaked);
}

TEST_F(MemoryTest, DoubleFreeAndForeignFreeAreFaults) {
    void* block = sds_malloc(8);
    sds_free(block);
    sds_free(block);
    int on_stack = 0;
    // A pointer the host never handed out is logged as a fault, just like the second free above.
    sds_free(&on_stack);
    EXPECT_EQ(memory_faults().size(), 2u);
    sds_resbuf* list = sds_buildlist(RTSHORT, 1, RTSHORT, 2, 0);
    sds_relrb(list);
    // Releasing the list again adds one fault, not one per node.
    sds_relrb(list);
    EXPECT_EQ(memory_faults().size(), 3u);
    reset();  // these faults were made on purpose
}

TEST_F(MemoryTest, NewNodeAndUnterminatedTextFreeTogether) {
    sds_resbuf* node = sds_newrb(RTSTR);
    ASSERT_NE(node, nullptr);
    node->resval.rstring = static_cast<char*>(sds_calloc(6, 1));
    // sds_relrb frees the string block of the RTSTR node together with the node.
    sds_relrb(node);
    EXPECT_EQ(live_allocations(), 0u);
}

TEST_F(MemoryTest, BuildlistWithNullTextGivesNothing) {
    // A null text makes the whole build return null, and so does an empty argument list.
    EXPECT_EQ(sds_buildlist(RTSTR, static_cast<const char*>(nullptr), 0), nullptr);
    EXPECT_EQ(sds_buildlist(0), nullptr);
}

}  // namespace
}  // namespace host
