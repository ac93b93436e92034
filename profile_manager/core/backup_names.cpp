/*
 * Builds backup file names, reads them back and picks which backups to delete. BackupFileName
 * escapes and shortens the profile name, then appends the time with hyphens in place of colons, an
 * optional attempt number and the extension. ParseBackupFileName takes such a name apart from its
 * end and undoes the escapes. BackupsToRemove ranks backups by BackupTime::Seconds, which rests on
 * DaysFromCivil.
 */
#include "profile_manager/core/backup_names.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace ostavel {
namespace {

constexpr std::string_view kExtension = ".arg";
// Room for the folder under the user's application data within MAX_PATH.
constexpr std::size_t kNameBytes = 100;

bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '<' || c == '>' || c == 0x7F; }

}  // namespace

// It steps over whole characters and tests only single-byte ones, so a trail byte is never
// escaped. It stops at the first piece that would pass max_bytes, so a three-byte escape is
// dropped whole rather than cut to "%3". A blank at the end of the name becomes "%20".
std::string EscapeForFileName(std::string_view name, const LeadBytes& lead, std::size_t max_bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        std::size_t length = CharacterLength(name, at, lead);
        auto c = static_cast<unsigned char>(name[at]);
        bool last = at + length == name.size();
        // A blank at the end of a file name is dropped by the system.
        std::string piece = length == 1 && (NeedsEscape(c) || (last && c == ' '))
                                ? std::string{'%', kHex[c >> 4], kHex[c & 15]}
                                : std::string(name.substr(at, length));
        if (out.size() + piece.size() > max_bytes) break;
        out += piece;
        at += length;
    }
    return out;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Each '%' followed by two hex digits of either case turns back into its byte, so "A%3CB" gives
// "A<B"; any other '%' stays as text.
std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && HexDigit(text[at + 1]) >= 0 && HexDigit(text[at + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(text[at + 1]) * 16 + HexDigit(text[at + 2])));
            at += 2;
            continue;
        }
        out.push_back(text[at]);
    }
    return out;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Worked for 1970-01-01: January counts in the year before, so year becomes 1969, era 4,
    // year_of_era 369, day_of_year 306 and day_of_era 135080, and 4 * 146097 + 135080 - 719468
    // gives 0.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

// Reads exactly `digits` decimal digits starting at `at`, all of which must lie inside `text`; a
// sign or a blank makes it fail.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t digits, int& value) {
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::int64_t BackupTime::Seconds() const {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string BackupTime::Text() const {
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

// An attempt of 1 or less adds nothing; attempt 3 puts " 3" between the stamp and ".arg".
std::string BackupFileName(std::string_view profile_name, const BackupTime& time, int attempt,
                           const LeadBytes& lead) {
    char stamp[48];
    std::snprintf(stamp, sizeof(stamp), " (%04d-%02d-%02d %02d-%02d-%02d)", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    std::string name = EscapeForFileName(profile_name, lead, kNameBytes) + stamp;
    if (attempt > 1) name += " " + std::to_string(attempt);
    return name + std::string(kExtension);
}

std::optional<BackupFileNameParts> ParseBackupFileName(std::string_view file_name) {
    // "<name> (YYYY-MM-DD HH-MM-SS)[ N].arg"
    constexpr std::size_t kStampLength = 22;  // " (" + 19 + ")"
    if (file_name.size() <= kExtension.size()) return std::nullopt;
    std::string_view extension = file_name.substr(file_name.size() - kExtension.size());
    if (!std::equal(extension.begin(), extension.end(), kExtension.begin(),
                    [](char a, char b) { return (a | 0x20) == (b | 0x20); }))
        return std::nullopt;
    std::string_view stem = file_name.substr(0, file_name.size() - kExtension.size());
    std::size_t close = stem.rfind(')');
    // The last ')' ends the stamp because profile names hold none; it must lie at index 21 or
    // later for the 22-byte stamp to fit before it.
    if (close == std::string_view::npos || close + 1 < kStampLength) return std::nullopt;
    // What follows the stamp: nothing, or a blank and a number.
    std::string_view tail = stem.substr(close + 1);
    if (!tail.empty()) {
        if (tail.size() < 2 || tail[0] != ' ') return std::nullopt;
        for (char c : tail.substr(1))
            if (c < '0' || c > '9') return std::nullopt;
    }
    std::size_t start = close + 1 - kStampLength;
    std::string_view stamp = stem.substr(start, kStampLength);
    BackupFileNameParts parts;
    BackupTime& t = parts.time;
    // Fixed offsets within the stamp: year at 2, month 7, day 10, hour 13, minute 16, second 19,
    // with separators at 6, 9, 12, 15 and 18.
    if (stamp.substr(0, 2) != " (" || stamp[6] != '-' || stamp[9] != '-' || stamp[12] != ' ' || stamp[15] != '-' ||
        stamp[18] != '-' || !ReadNumber(stamp, 2, 4, t.year) || !ReadNumber(stamp, 7, 2, t.month) ||
        !ReadNumber(stamp, 10, 2, t.day) || !ReadNumber(stamp, 13, 2, t.hour) || !ReadNumber(stamp, 16, 2, t.minute) ||
        !ReadNumber(stamp, 19, 2, t.second))
        return std::nullopt;
    // Only ranges are checked: day 31 passes for any month, and second 60 is allowed.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 60)
        return std::nullopt;
    parts.profile_name = Unescape(stem.substr(0, start));
    if (parts.profile_name.empty()) return std::nullopt;
    return parts;
}

// Ranks indexes newest first; stable_sort keeps equal times in their input order, so that order
// decides which of them falls past `keep`.
std::vector<std::size_t> BackupsToRemove(const std::vector<BackupTime>& times, const BackupTime& now,
                                         int max_age_days, std::size_t keep) {
    std::vector<std::size_t> order(times.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return times[b].Seconds() < times[a].Seconds(); });
    // With 90 days, anything more than 7776000 seconds before `now` goes; with keep 50 and 60
    // backups, the ten oldest go however recent they are.
    const std::int64_t oldest_kept = now.Seconds() - std::int64_t{max_age_days} * 86400;
    std::vector<std::size_t> removed;
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        if (rank >= keep || times[order[rank]].Seconds() < oldest_kept) removed.push_back(order[rank]);
    return removed;
}

}  // namespace ostavel
