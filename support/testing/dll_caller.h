// Loads a deliverable by name and calls its exports the way an outside caller does.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

#include "support/win/unique_handle.h"

namespace support::testing {

// Folder of the built deliverables (the test executables get it at build time).
std::string dist_path(const std::string& file_name);

class LoadedDll {
public:
    // Loads `path` with LoadLibraryA; check loaded() before use.
    explicit LoadedDll(const std::string& path);
    bool loaded() const { return static_cast<bool>(module_); }
    HMODULE module() const { return module_.get(); }
    FARPROC find(const char* export_name) const {
        return module_ ? GetProcAddress(module_.get(), export_name) : nullptr;
    }
    // The export as a function pointer of type Fn, or nullptr.
    template <typename Fn>
    Fn get(const char* export_name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(find(export_name)));
    }
    // Calls an export by name; throws std::runtime_error when it is missing.
    template <typename Fn, typename... Args>
    auto call(const char* export_name, Args... args) const {
        Fn fn = get<Fn>(export_name);
        if (!fn) throw std::runtime_error(std::string("missing export ") + export_name);
        return fn(args...);
    }

private:
    unique_hmodule module_;
};

}  // namespace support::testing
