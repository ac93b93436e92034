// The server module: its instance handle and its lock count, which counts
// live objects (extractors and class factories) and server locks.
#pragma once

#include <windows.h>

#include <string>

namespace vespari {

void set_module_instance(HINSTANCE instance);
HINSTANCE module_instance();
// The server's full path, as it is registered.
std::string module_path();

void lock_module();
void unlock_module();
LONG module_lock_count();

// An object's share of the lock count, for as long as the object lives.
class ModuleReference {
public:
    ModuleReference() { lock_module(); }
    ~ModuleReference() { unlock_module(); }
    ModuleReference(const ModuleReference&) = delete;
    ModuleReference& operator=(const ModuleReference&) = delete;
};

}  // namespace vespari
