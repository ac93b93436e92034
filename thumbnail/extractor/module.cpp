/*
 * Keeps the module's instance handle and an interlocked lock count; module_path grows its buffer
 * until the full path fits.
 */
#include "thumbnail/extractor/module.h"

#include <vector>

namespace vespari {
namespace {
HINSTANCE instance = nullptr;
volatile LONG lock_count = 0;
}  // namespace

void set_module_instance(HINSTANCE module) { instance = module; }
HINSTANCE module_instance() { return instance; }

std::string module_path() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(instance, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call is repeated; zero means failure and gives an empty text.
        if (n < path.size()) return std::string(path.data(), n);
        path.resize(path.size() * 2);
    }
}

void lock_module() { InterlockedIncrement(&lock_count); }
void unlock_module() { InterlockedDecrement(&lock_count); }
LONG module_lock_count() { return InterlockedCompareExchange(&lock_count, 0, 0); }

}  // namespace vespari
