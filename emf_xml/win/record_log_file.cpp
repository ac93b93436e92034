/*
 * Writes a record log to one file in a single call, holding back critical-error boxes while the
 * file is created and written.
 */
#include "emf_xml/win/record_log_file.h"

#include <windows.h>

#include "emf_xml/win/quiet_error_mode.h"
#include "support/win/unique_handle.h"

namespace tessik {

bool WriteRecordLogFile(const char* path, std::string_view log) {
    QuietErrorMode quiet;
    support::unique_file file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // A short write reports false, just as a failed one does.
    return WriteFile(file.get(), log.data(), static_cast<DWORD>(log.size()), &written, nullptr) &&
           written == log.size();
}

}  // namespace tessik
