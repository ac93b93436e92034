// A folder that nothing can be written into, for as long as the object lives.
//
// Wine keeps no read-only mark on folders, and a test run as root may write
// anywhere; the folder is therefore made immutable (or, for a user who may
// not do that, stripped of write permission) through the Unix tools, which
// Wine starts like any program.
#pragma once

#include <windows.h>

#include <string>

namespace ostavel::testing {

class UnwritableFolder {
public:
    explicit UnwritableFolder(std::string folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // False when the folder could not be made unwritable here.
    bool made() const { return made_; }

private:
    std::string folder_;
    std::string unix_path_;
    bool made_ = false;
};

// Whether a new file can be made in the folder (the probe is removed again).
bool CanWriteInto(const std::string& folder);

}  // namespace ostavel::testing
