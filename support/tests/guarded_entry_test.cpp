// Failures inside a window or dialog procedure become the message's failure
// answer under Wine instead of ending the process.
#include "support/win/guarded_entry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/testing/allocation_faults.h"

namespace {

// Throws for WM_USER, returns 42 for WM_USER + 1, throws std::bad_alloc on a WM_CREATE that
// carries a create parameter, and throws after painting.
LRESULT CALLBACK ThrowingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return support::GuardedWindowMessage(window, message, wparam, lparam, [&]() -> LRESULT {
        if (message == WM_USER) throw std::runtime_error("handler failed");
        if (message == WM_USER + 1) return 42;
        if (message == WM_CREATE && reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams) throw std::bad_alloc();
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            // Validates the update region before throwing, so the failed paint is not raised again
            // and the message loop in the test can run dry.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            throw std::runtime_error("paint failed");
        }
        return DefWindowProcW(window, message, wparam, lparam);
    });
}

const wchar_t* RegisterThrowingClass() {
    // Registers the class once per process and hands back the same name on every call.
    static const wchar_t* name = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &ThrowingProcedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"CompanionsThrowingWindow";
        RegisterClassW(&window_class);
        return L"CompanionsThrowingWindow";
    }();
    return name;
}

TEST(GuardedWindowMessage, AThrowingHandlerGivesTheFailureAnswerAndTheWindowLivesOn) {
    HWND window = CreateWindowExW(0, RegisterThrowingClass(), L"t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                  100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    long before = support::CaughtBoundaryFailures().load();
    // The throwing handler's failure answer reaches the sender as 0.
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 0, 0), 42);
    // UpdateWindow sends the WM_PAINT that throws, and the loop then dispatches whatever else is
    // queued.
    UpdateWindow(window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    // Expects at least the WM_USER and WM_PAINT failures; more messages may also have thrown.
    EXPECT_GE(support::CaughtBoundaryFailures().load(), before + 2);
    EXPECT_TRUE(DestroyWindow(window));

    // A failed WM_CREATE means no window, as a refused creation does.
    int marker = 1;
    // Passing the marker's address as lpCreateParams makes WM_CREATE throw, and the test expects
    // creation to yield no window.
    EXPECT_EQ(CreateWindowExW(0, RegisterThrowingClass(), L"t", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), &marker),
              nullptr);
}

TEST(GuardedComMethod, OutOfMemoryAndOtherFailures) {
    // std::bad_alloc maps to E_OUTOFMEMORY, other exceptions map to E_UNEXPECTED, and a returned
    // HRESULT passes through unchanged.
    EXPECT_EQ(support::GuardedComMethod([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(support::GuardedComMethod([]() -> HRESULT { throw std::runtime_error("x"); }), E_UNEXPECTED);
    EXPECT_EQ(support::GuardedComMethod([]() -> HRESULT { return S_FALSE; }), S_FALSE);
}

// The fault-injecting operator new works in a 32-bit Windows program too.
TEST(AllocationFaults, InjectedFailureReachesTheGuard) {
    EXPECT_EQ(support::GuardedComMethod([] {
                  // Arming inside the guarded lambda makes the very next allocation, new int,
                  // fail, so the delete is never reached.
                  CompanionsFailAllocation(1);
                  // Kept in a volatile, so that the compiler cannot leave the allocation out.
                  static int* volatile kept = nullptr;
                  kept = new int(3);
                  delete kept;
                  return S_OK;
              }),
              E_OUTOFMEMORY);
    EXPECT_EQ(CompanionsAllocationFailureInjected(), 1);
    // Disarming also clears the injected flag before later tests allocate.
    CompanionsFailAllocation(0);
}

}  // namespace
