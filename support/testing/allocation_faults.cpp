// Replaces the global allocation functions of the binary it is linked into;
// see allocation_faults.h.
#include "support/testing/allocation_faults.h"

#include <atomic>
#include <cstdlib>
#include <new>

#ifdef _WIN32
// On Windows the two C control functions below are exported, so a test that loads a
// fault-injecting DLL copy can find them with GetProcAddress; elsewhere the macro expands to
// nothing.
#define COMPANIONS_FAULTS_EXPORT __declspec(dllexport)
#else
#define COMPANIONS_FAULTS_EXPORT
#endif

namespace {

// Allocations left before the armed failure; 0 or less: nothing armed.
std::atomic<long> countdown{0};
// Set to 1 when the countdown fires and reset to 0 only by CompanionsFailAllocation, so it stays
// set through the successful allocations that follow.
std::atomic<int> injected{0};

// Read once at start-up, for programs that are started rather than loaded.
const bool armed_from_environment = [] {
    // std::atol gives 0 for text that is not a number, and a zero or negative countdown means
    // nothing is armed, so such values disarm.
    if (const char* text = std::getenv("COMPANIONS_FAIL_ALLOCATION")) countdown = std::atol(text);
    return true;
}();

// Only the call that takes the countdown from exactly 1 fails. With countdown 3, the first call
// leaves 2, the second leaves 1, and the third leaves 0 and fails. After that the early load check
// stops any further decrementing.
bool ShouldFail() {
    if (countdown.load(std::memory_order_relaxed) <= 0) return false;
    if (countdown.fetch_sub(1, std::memory_order_relaxed) != 1) return false;
    injected = 1;
    return true;
}

void* Allocate(std::size_t size) noexcept {
    if (ShouldFail()) return nullptr;
    // A zero-size request is raised to 1 byte. Otherwise malloc(0) could return null, and the
    // throwing forms would report that as std::bad_alloc.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (ShouldFail()) return nullptr;
    std::size_t align = static_cast<std::size_t>(alignment);
    if (size == 0) size = 1;
#ifdef _WIN32
    return _aligned_malloc(size, align);
#else
    // std::aligned_alloc wants the size to be a multiple of the alignment, so the size is rounded
    // up. For example, size 20 at alignment 16 becomes 32.
    size = (size + align - 1) / align * align;
    return std::aligned_alloc(align, size);
#endif
}

// Memory from _aligned_malloc has to be released with _aligned_free, so the aligned deletes route
// through here and not through std::free.
void FreeAligned(void* pointer) noexcept {
#ifdef _WIN32
    _aligned_free(pointer);
#else
    std::free(pointer);
#endif
}

}  // namespace

// Arming clears the injected flag and sets the countdown. Any nth of 0 or less stores 0, which
// disarms.
extern "C" COMPANIONS_FAULTS_EXPORT void CompanionsFailAllocation(long nth) {
    (void)armed_from_environment;
    injected = 0;
    countdown = nth > 0 ? nth : 0;
}

extern "C" COMPANIONS_FAULTS_EXPORT int CompanionsAllocationFailureInjected() { return injected.load(); }

// The throwing forms turn a null from Allocate into std::bad_alloc. The nothrow forms below pass
// the null on to the caller.
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

// The unaligned forms of new get their memory from std::malloc, so these deletes use std::free and
// ignore any size argument.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Aligned deletes pair with AllocateAligned through FreeAligned.
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
