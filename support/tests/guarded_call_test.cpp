/*
 * Tests the return values of GuardedCall and GuardedRun and their count of caught failures. It
 * also sweeps allocation faults over an operation with a known number of allocations, and checks
 * the nothrow forms of new under an armed failure.
 */
#include "support/core/guarded_call.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/testing/allocation_faults.h"

namespace {

TEST(GuardedCall, ResultsAndFailureValues) {
    EXPECT_EQ(support::GuardedCall(-1, [] { return 7; }), 7);
    long before = support::CaughtBoundaryFailures().load();
    EXPECT_EQ(support::GuardedCall(-1, []() -> int { throw std::runtime_error("x"); }), -1);
    // In the two-value form, std::bad_alloc gives the first value and any other exception gives
    // the second.
    EXPECT_EQ(support::GuardedCall(-2, -3, []() -> int { throw std::bad_alloc(); }), -2);
    EXPECT_EQ(support::GuardedCall(-2, -3, []() -> int { throw 5; }), -3);
    EXPECT_FALSE(support::GuardedRun([] { throw std::logic_error("y"); }));
    EXPECT_TRUE(support::GuardedRun([] {}));
    // The four throwing calls above each add one to the count; the successful calls add nothing.
    EXPECT_EQ(support::CaughtBoundaryFailures().load(), before + 4);
}

// An operation with three allocations: the sweep fails each once, then sees it succeed.
TEST(AllocationFaults, SweepVisitsEveryAllocationThenAClearRun) {
    // There are three allocations: the reserve and two 40-character strings. Strings that long
    // exceed the small-string buffer of common library implementations.
    auto operation = [] {
        return support::GuardedCall(std::string("failed"), [] {
            std::vector<std::string> parts;
            parts.reserve(2);
            parts.emplace_back(40, 'a');
            parts.emplace_back(40, 'b');
            return std::string("ok");
        });
    };
    std::vector<long> failed_points;
    long swept = support::testing::SweepAllocationFailures(
        support::testing::AllocationFaultControl{}, operation, [&](long nth, const std::string& result) {
            EXPECT_EQ(result, "failed") << nth;
            failed_points.push_back(nth);
        });
    // A result of 3 means the fourth run completed with no failure injected.
    EXPECT_EQ(swept, 3);
    EXPECT_EQ(failed_points, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(operation(), "ok");
}

TEST(AllocationFaults, NothrowFormsReturnNullAndDisarmedAllocationsSucceed) {
    CompanionsFailAllocation(1);
    int* missing = new (std::nothrow) int(1);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(CompanionsAllocationFailureInjected(), 1);
    // The countdown fired and is now 0, so this allocation succeeds, while the injected flag stays
    // 1 until the next arming.
    int* present = new (std::nothrow) int(2);
    ASSERT_NE(present, nullptr);
    delete present;
    CompanionsFailAllocation(0);
    EXPECT_EQ(CompanionsAllocationFailureInjected(), 0);
}

}  // namespace
