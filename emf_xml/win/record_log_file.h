// Where the record log of a conversion goes: one file, replaced on every write.
#pragma once

#include <string_view>

namespace tessik {

// The library's log file.
inline constexpr char kRecordLogPath[] = "d:\\log.txt";

// Creates or truncates `path` for exclusive writing and writes `log` to it, with
// critical-error boxes suppressed; false when it could not be written.
bool WriteRecordLogFile(const char* path, std::string_view log);

}  // namespace tessik
