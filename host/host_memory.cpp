#include "host/host_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace host {
namespace {

// Plug-ins may call from their own thread while the host thread waits, and a
// test may look from either; one lock keeps the books straight.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::unordered_set<void*>& live() {
    static std::unordered_set<void*> blocks;
    return blocks;
}
std::vector<std::string>& faults() {
    static std::vector<std::string> list;
    return list;
}

// Larger requests are refused rather than attempted: no caller of the host
// needs more than this in one block.
constexpr std::size_t kLargestBlock = 256u * 1024u * 1024u;

}  // namespace

void* tracked_allocate(std::size_t size) {
    if (size > kLargestBlock) return nullptr;
    void* block = std::calloc(1, size == 0 ? 1 : size);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> guard(lock());
    live().insert(block);
    return block;
}

void tracked_free(void* block) {
    if (!block) return;
    std::lock_guard<std::mutex> guard(lock());
    if (live().erase(block) == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "free of a block that is not live: %p", block);
        faults().emplace_back(text);
        return;
    }
    std::free(block);
}

char* tracked_copy(const char* text) {
    if (!text) return nullptr;
    std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(tracked_allocate(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

bool is_live(const void* block) {
    std::lock_guard<std::mutex> guard(lock());
    return live().count(const_cast<void*>(block)) != 0;
}

void note_fault(const std::string& fault) {
    std::lock_guard<std::mutex> guard(lock());
    faults().push_back(fault);
}

std::size_t live_block_count() {
    std::lock_guard<std::mutex> guard(lock());
    return live().size();
}

std::vector<std::string> memory_fault_list() {
    std::lock_guard<std::mutex> guard(lock());
    return faults();
}

void reset_memory() {
    std::lock_guard<std::mutex> guard(lock());
    // Blocks still live are forgotten, not freed: a plug-in may still hold
    // them, and a stray use must not turn a failed test into a crash.
    live().clear();
    faults().clear();
}

}  // namespace host
