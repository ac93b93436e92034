// The files that keep deleted profiles: their names, which carry the time of
// deletion, and the rule that decides which of them are kept.
//
// A backup is named after the profile and the local time of its deletion,
// "Survey (2026-12-13 07-05-12).arg". Profile names never hold parentheses,
// so the time is found again from the end. The characters a profile name may
// hold but a file name may not (< > and control characters, a blank at the
// end) are written as %XX; a profile name never holds % itself. The profile's
// real name is the one inside the file; the file name is for people.
#pragma once

#include "profile_manager/core/ansi_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostavel {

struct BackupTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    // Seconds since 1970-01-01 00:00:00 of the same clock, for comparisons.
    std::int64_t Seconds() const;
    bool operator<(const BackupTime& other) const { return Seconds() < other.Seconds(); }
    // "2026-12-13 07:05:12", as the restore list shows it.
    std::string Text() const;
};

// The file name of a backup; `attempt` > 1 tells apart two deletions of one
// name in the same second (" 2", " 3", ... before the extension). The name
// part is cut at a character boundary so that the path stays short.
std::string BackupFileName(std::string_view profile_name, const BackupTime& time, int attempt,
                           const LeadBytes& lead = {});

struct BackupFileNameParts {
    std::string profile_name;  // unescaped; possibly cut
    BackupTime time;
};
// A name as part of a file name: < > control characters and a blank at the
// end as %XX, cut at a character boundary after `max_bytes` bytes.
std::string EscapeForFileName(std::string_view name, const LeadBytes& lead = {}, std::size_t max_bytes = 100);

// Nothing for a file name that no backup of ours carries.
std::optional<BackupFileNameParts> ParseBackupFileName(std::string_view file_name);

// Which of the backups (given by their times) go: those older than
// `max_age_days` before `now`, and all beyond the newest `keep`. Indexes into
// `times`, in no particular order.
std::vector<std::size_t> BackupsToRemove(const std::vector<BackupTime>& times, const BackupTime& now,
                                         int max_age_days = 90, std::size_t keep = 50);

}  // namespace ostavel
