// The support-file search of the maker's common library, loaded at run time
// from a chosen folder (the server's own, normally) when the first search
// comes. Without the library every search finds nothing.
#pragma once

#include <windows.h>

#include <string>

#include "support/win/unique_handle.h"

namespace vespari {

class SupportFileSearch {
public:
    // Loads VltCommon.dll (VltCommon64.dll in a 64-bit build) from `folder`, or from the folder of this module when it is empty.
    explicit SupportFileSearch(const std::string& folder = {}) : folder_(folder) {}
    // The full path of `name`, or an empty text.
    std::string find(const std::string& name);

    static constexpr int kResultSize = 512;

private:
    using FindFunction = int (*)(void*, const char*, char*, int);
    void load();

    std::string folder_;
    bool loaded_ = false;
    support::unique_hmodule library_;
    FindFunction find_ = nullptr;
};

// The folder of the module this code is linked into.
std::string this_module_folder();

}  // namespace vespari
