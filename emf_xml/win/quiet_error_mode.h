// Keeps the platform's critical-error boxes ("There is no disk in the drive...")
// away while a file is opened or written: an empty removable or optical drive
// would otherwise stop the caller's thread on a box the user never asked for.
// The error mode is process-wide, so the previous mode is put back at once.
#pragma once

#include <windows.h>

namespace tessik {

class QuietErrorMode {
public:
    // Flags the caller had set stay set meanwhile.
    QuietErrorMode() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {
        SetErrorMode(previous_ | SEM_FAILCRITICALERRORS);
    }
    ~QuietErrorMode() { SetErrorMode(previous_); }
    QuietErrorMode(const QuietErrorMode&) = delete;
    QuietErrorMode& operator=(const QuietErrorMode&) = delete;

private:
    UINT previous_;
};

}  // namespace tessik
