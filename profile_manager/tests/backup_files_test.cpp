// Backup file names, the keeping rule, and reading back what a profile file holds.
#include "profile_manager/core/backup_names.h"
#include "profile_manager/core/profile_file_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostavel {
namespace {

// One fixed moment serves as the time of every name and as "now" for every age, so results do not
// depend on the clock.
const BackupTime kNoon{2026, 12, 13, 12, 0, 0};

TEST(OstavelBackupNames, NamesCarryTheProfileAndTimeBothWays) {
    struct Case {
        std::string profile;
        int attempt;
        std::string file;
    };
    // Each case goes through BackupFileName and back through ParseBackupFileName; escaped
    // characters appear as %XX with two hex digits, an attempt above 1 adds " N" after the stamp,
    // and bytes above 0x7F stay as they are.
    const Case cases[] = {
        {"Survey", 1, "Survey (2026-12-13 12-00-00).arg"},
        {"Two words", 3, "Two words (2026-12-13 12-00-00) 3.arg"},
        {"a<b>c", 1, "a%3Cb%3Ec (2026-12-13 12-00-00).arg"},
        {"tab\there ", 1, "tab%09here%20 (2026-12-13 12-00-00).arg"},
        {"\xC4rger \xE9t\xE9", 1, "\xC4rger \xE9t\xE9 (2026-12-13 12-00-00).arg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        std::string file = BackupFileName(c.profile, kNoon, c.attempt);
        EXPECT_EQ(file, c.file);
        std::optional<BackupFileNameParts> parts = ParseBackupFileName(file);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->profile_name, c.profile);
        // The parsed stamp must be the same instant as the one written.
        EXPECT_EQ(parts->time.Seconds(), kNoon.Seconds());
    }
    // A trail byte equal to "<" never exists, but a lead byte's pair is kept whole when the name is cut.
    const LeadBytes japanese = [](unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
    std::string long_name;
    // 80 pairs make 160 bytes, more than the name part may hold; every pair starts with 0x83,
    // which the japanese predicate counts as a lead byte (0x81 to 0x9F).
    for (int i = 0; i < 80; ++i) long_name += "\x83\x5C";
    std::string cut = BackupFileName(long_name, kNoon, 1, japanese);
    std::size_t stamp = cut.find(" (2026");
    ASSERT_NE(stamp, std::string::npos);
    // An even offset means the cut fell between two pairs and left no lone lead byte; the name
    // part is held to at most 100 bytes.
    EXPECT_EQ(stamp % 2, 0u);
    EXPECT_LE(stamp, 100u);
}

TEST(OstavelBackupNames, OtherFilesAreNoBackups) {
    // Each breaks one rule: wrong extension, no profile name, month 13, text after the stamp, a
    // missing separator in the time, a blank before the extension, and an empty name.
    for (const char* name : {"Survey.arg", "Survey (2026-12-13 12-00-00).txt", "(2026-12-13 12-00-00).arg",
                             "Survey (2026-13-13 12-00-00).arg", "Survey (2026-12-13 12-00-00)x.arg",
                             "Survey (2026-12-13 1200-00).arg", "Survey (2026-12-13 12-00-00) .arg", ""})
        EXPECT_FALSE(ParseBackupFileName(name)) << name;
    // The extension is matched without regard to letter case.
    EXPECT_TRUE(ParseBackupFileName("Survey (2026-12-13 12-00-00).ARG"));
}

TEST(OstavelBackupNames, KeepsTheNewestFiftyOfTheLastNinetyDays) {
    // Walks back one day at a time from the fixed day; February has 28 days in the table, and the
    // check below confirms that 90 steps land exactly 90 × 86400 seconds earlier.
    auto days_before = [](int days) {
        BackupTime t{2026, 12, 13, 12, 0, 0};
        // Walk back through the calendar a day at a time.
        static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int i = 0; i < days; ++i)
            if (--t.day == 0) {
                if (--t.month == 0) {
                    t.month = 12;
                    --t.year;
                }
                t.day = kMonthDays[t.month - 1];
            }
        return t;
    };
    EXPECT_EQ(kNoon.Seconds() - days_before(90).Seconds(), 90 * 86400);

    // Ninety days old exactly is kept; a second more is not.
    BackupTime just_old = days_before(90);
    // A second of -1 puts this time one second before days_before(90), just past the limit.
    just_old.second = -1;
    std::vector<BackupTime> times = {days_before(90), just_old, days_before(400), kNoon};
    std::vector<std::size_t> removed = BackupsToRemove(times, kNoon);
    std::sort(removed.begin(), removed.end());
    // Index 1 (a second too old) and index 2 (400 days) go; index 0 at exactly 90 days and index 3
    // at now stay. The result is sorted first because its order is not part of the rule.
    EXPECT_EQ(removed, (std::vector<std::size_t>{1, 2}));

    // Sixty recent ones in any order: the ten oldest go.
    times.clear();
    // Since 37 and 60 share no factor, (i × 37) mod 60 takes each value 0 to 59 once, giving 60
    // different ages in scrambled order.
    for (int i = 0; i < 60; ++i) times.push_back(days_before((i * 37) % 60));
    removed = BackupsToRemove(times, kNoon);
    ASSERT_EQ(removed.size(), 10u);
    // The ten removed must be those aged 50 to 59 days, the oldest ones beyond the fifty kept.
    for (std::size_t index : removed) EXPECT_GE(kNoon.Seconds() - times[index].Seconds(), 50 * 86400);
    EXPECT_TRUE(BackupsToRemove({}, kNoon).empty());
}

// UTF-16 little-endian with a byte-order mark: the low byte of each unit comes first.
std::string Utf16(std::u16string_view text) {
    std::string out("\xFF\xFE", 2);
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

ProfileFileContents Contents(std::string_view bytes) {
    MemoryByteSource source(bytes);
    // With Latin-1, each ANSI byte maps to the code point of the same value, so expected paths can
    // be written as u-strings.
    return ReadProfileFileContents(source, TextCodec::Latin1());
}

TEST(OstavelProfileFileContents, KeysAndValueNamesOfBothEncodings) {
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n"
        u"[HKEY_CURRENT_USER\\S\\P\\A]\r\n@=\"two\r\n[lines] \\\"quoted\\\"\"\r\n"
        u"\"Na\\\"me\"=dword:00000001\r\n\r\n"
        u"[HKEY_CURRENT_USER\\S\\P\\A\\\u0416\u4E2D]\r\n\"Bin\"=hex:01,02,\\\r\n  03\r\n"
        u"\"\u0416\"=\"\u4E2D\"\r\n\r\n[-HKEY_CURRENT_USER\\S\\P\\Gone]\r\n\"x\"=\"y\"\r\n";
    // Two keys are expected. A line break and bracketed text inside the quoted default value must
    // not start a key, the [-...] deletion section and its value are left out, and a hex value
    // continued over two lines counts once.
    ProfileFileContents contents = Contents(Utf16(text));
    ASSERT_EQ(contents.keys.size(), 2u);
    EXPECT_EQ(contents.keys[0].path, u"HKEY_CURRENT_USER\\S\\P\\A");
    EXPECT_EQ(contents.keys[0].value_names, (std::vector<std::u16string>{u"", u"Na\"me"}));
    EXPECT_EQ(contents.keys[1].path, u"HKEY_CURRENT_USER\\S\\P\\A\\\u0416\u4E2D");
    EXPECT_EQ(contents.keys[1].value_names, (std::vector<std::u16string>{u"Bin", u"\u0416"}));
    EXPECT_FALSE(contents.ends_inside_text);

    // The ANSI form uses a REGEDIT4 header and plain line ends, and a doubled backslash in a value
    // name reads as one.
    ProfileFileContents ansi = Contents("REGEDIT4\n\n[HKEY_CURRENT_USER\\S\\P\\\xC4]\n\"a\\\\b\"=\"c\"\n");
    ASSERT_EQ(ansi.keys.size(), 1u);
    EXPECT_EQ(ansi.keys[0].path, u"HKEY_CURRENT_USER\\S\\P\\\u00C4");
    EXPECT_EQ(ansi.keys[0].value_names, std::vector<std::u16string>{u"a\\b"});
}

TEST(OstavelProfileFileContents, ACutFileShowsWhatItLacks) {
    const std::string whole = "REGEDIT4\n\n[HKEY_CURRENT_USER\\S\\P\\A]\n@=\"text\"\n\"v\"=\"w\"\n";
    EXPECT_EQ(Contents(whole).keys.at(0).value_names.size(), 2u);
    // Cut inside the description: the file ends inside a text.
    ProfileFileContents cut = Contents(whole.substr(0, whole.find("text") + 2));
    EXPECT_TRUE(cut.ends_inside_text);
    EXPECT_TRUE(Contents("").keys.empty());
    // A byte-order mark alone yields no keys, just as an empty file does.
    EXPECT_TRUE(Contents("\xFF\xFE").keys.empty());
}

}  // namespace
}  // namespace ostavel
