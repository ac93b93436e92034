// Test builds only: makes a chosen allocation fail, to prove that every path
// through a component survives running out of memory.
//
// Linking allocation_faults.cpp into a binary replaces its operator new and
// delete. Shipped binaries never link it; the build makes fault-injecting
// copies of them (build tree folder "fault-injection") for the sweeps.
//
// A copy of a DLL exports the two C functions below, so a test that loads it
// can arm it; an executable (or a DLL before anyone can call it) is armed from
// the environment: COMPANIONS_FAIL_ALLOCATION=n fails the n-th allocation
// after start-up.
#pragma once

#include <cstdint>

extern "C" {
// From now on, the n-th allocation fails (operator new throws std::bad_alloc,
// the nothrow forms return null); then allocations succeed again. 0 disarms.
void CompanionsFailAllocation(long nth);
// Whether the armed failure has happened since the last CompanionsFailAllocation.
int CompanionsAllocationFailureInjected();
}

namespace support::testing {

// How a sweep reaches the counter: in process, or through a loaded copy's exports.
struct AllocationFaultControl {
    void (*fail_allocation)(long nth) = &CompanionsFailAllocation;
    int (*failure_injected)() = &CompanionsAllocationFailureInjected;
};

// Runs `operation` with the 1st, 2nd, 3rd ... allocation failing until a run
// completes with no failure injected (or `limit` runs). `check(nth, result)`
// judges each failing run; the last, clean run is returned for the caller to
// judge. Returns the number of failure points swept, or -1 when the limit
// was reached first.
template <typename Operation, typename Check>
long SweepAllocationFailures(const AllocationFaultControl& control, Operation&& operation, Check&& check,
                             long limit = 100000, long step = 1) {
    for (long nth = 1; nth <= limit; nth += step) {
        control.fail_allocation(nth);
        auto result = operation();
        bool injected = control.failure_injected() != 0;
        control.fail_allocation(0);
        if (!injected) return nth - 1;
        check(nth, result);
    }
    return -1;
}

}  // namespace support::testing
