// The one way a failure crosses from our code into a caller we do not own.
//
// Our binaries run inside other people's processes (the CAD host, the shell, a
// program embedding the grid). The 32-bit toolchain's unwinder cannot pass an
// exception through the system's own frames, so one that escapes a window
// procedure, a COM method, an export or a host callback ends the whole
// process. Every such entry runs its body through GuardedCall, which turns any
// exception into the failure value that entry documents.
//
// Out of memory and other failures can be told apart where the entry has a
// value for each (COM: E_OUTOFMEMORY and E_UNEXPECTED).
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

namespace support {

// How many failures the guards of this module have turned into failure values.
// Tests read it to see that a failure was caught rather than never raised.
inline std::atomic<long>& CaughtBoundaryFailures() {
    static std::atomic<long> count{0};
    return count;
}

// Runs `body`; any exception gives `on_failure` instead. For a body returning
// void, the result says whether it ran to its end.
template <typename Result, typename Body>
Result GuardedCall(Result on_failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        CaughtBoundaryFailures().fetch_add(1, std::memory_order_relaxed);
        return on_failure;
    }
}

// The same with a value of its own for running out of memory.
template <typename Result, typename Body>
Result GuardedCall(Result on_out_of_memory, Result on_other_failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        CaughtBoundaryFailures().fetch_add(1, std::memory_order_relaxed);
        return on_out_of_memory;
    } catch (...) {
        CaughtBoundaryFailures().fetch_add(1, std::memory_order_relaxed);
        return on_other_failure;
    }
}

// For bodies with no result: true when the body ran to its end.
template <typename Body>
bool GuardedRun(Body&& body) noexcept {
    return GuardedCall(false, [&] {
        std::forward<Body>(body)();
        return true;
    });
}

}  // namespace support
