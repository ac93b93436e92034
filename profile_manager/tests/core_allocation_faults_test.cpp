// Every allocation of the profile-file core failing in turn: each failure
// comes out as std::bad_alloc (which the program's guards turn into the
// command's failure), never as a wrong result, a crash or a leak.
#include "profile_manager/core/backup_names.h"
#include "profile_manager/core/profile_file.h"
#include "profile_manager/core/profile_file_contents.h"

#include "support/core/guarded_call.h"
#include "support/testing/allocation_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

namespace ostavel {
namespace {

// UTF-16 little-endian with a byte-order mark, the byte form the tests feed to the reader.
std::string Utf16(std::u16string_view text) {
    std::string out("\xFF\xFE", 2);
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

// There are three keys and six values: a multi-line default, a value whose text names the
// profile's own path, a hex value continued over two lines, and names outside the ANSI range. That
// gives the "3/6" expected below.
const std::u16string kProfile =
    u"Windows Registry Editor Version 5.00\r\n\r\n"
    u"[HKEY_CURRENT_USER\\Software\\V\\Profiles\\Survey]\r\n@=\"two\r\nlines \\\"quoted\\\"\"\r\n"
    u"\"Where\"=\"Software\\\\V\\\\Profiles\\\\Survey\\\\x\"\r\n\r\n"
    u"[HKEY_CURRENT_USER\\Software\\V\\Profiles\\Survey\\Layers\\\u4E2D]\r\n\"Bin\"=hex:01,02,\\\r\n  03\r\n"
    u"\"Empty\"=\"\x01\"\r\n\"\u0416\"=dword:00000007\r\n\r\n"
    u"[HKEY_CURRENT_USER\\Software\\V\\Profiles\\Other]\r\n@=\"other\"\r\n";

// Sweeps `operation` (which returns its result) and checks that each failing
// run failed and that the clean run gives `expected`.
template <typename Operation, typename Result>
long Sweep(const char* what, Operation operation, const Result& expected) {
    // Reset before every run, so a run that fails cannot leave an earlier result behind.
    std::optional<Result> last;
    long swept = support::testing::SweepAllocationFailures(
        support::testing::AllocationFaultControl{},
        [&] {
            last.reset();
            // The guard turns a thrown failure into the false given as its first argument, so a
            // failing run returns false and leaves last unset.
            return support::GuardedCall(false, [&] {
                last = operation();
                return true;
            });
        },
        [&](long nth, bool completed) { EXPECT_FALSE(completed) << what << ": failure " << nth << " reported as success"; });
    EXPECT_GT(swept, 0) << what;
    // The sweep's last run has no failure left to inject, so last must hold its result and that
    // result must match expected.
    EXPECT_TRUE(last.has_value()) << what;
    if (last) EXPECT_EQ(*last, expected) << what;
    std::printf("%s: %ld failure points swept\n", what, swept);
    return swept;
}

TEST(OstavelCoreAllocationFaults, EveryFailurePointOfTheProfileFileCore) {
    const TextCodec codec = TextCodec::Latin1();
    std::string ansi;
    // The ANSI copy of the same text: units above 0xFF become '?', so every sweep below runs once
    // for each encoding.
    for (char16_t unit : kProfile) ansi.push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
    for (const std::string& bytes : {Utf16(kProfile), ansi}) {
        auto rewrite = [&](KeySelection keys) {
            MemoryByteSource source(bytes);
            StringByteSink sink;
            RewriteOutcome outcome = RewriteProfileText(source, sink, "Software\\V\\Profiles\\Survey",
                                                        "Software\\V\\Profiles\\Survey copy", codec, keys);
            // The count of replaced lines is appended, so a run with the same text but a different
            // count also differs from expected.
            return sink.text + std::to_string(outcome.replaced_lines);
        };
        // Expected comes from a plain call outside the sweep, so the check is that faults change
        // nothing, not a fixed text.
        Sweep("rewrite for a copy", [&] { return rewrite(KeySelection::AllKeys); }, rewrite(KeySelection::AllKeys));
        Sweep("rewrite for an import", [&] { return rewrite(KeySelection::OldKeyOnly); },
              rewrite(KeySelection::OldKeyOnly));
        auto header = [&] {
            MemoryByteSource source(bytes);
            ProfileFileHeader read = ReadProfileHeaderText(source, "Software\\V\\Profiles", codec);
            return read.name + "|" + read.description;
        };
        // The header keeps the line break and turns each escaped quote back into a plain one.
        Sweep("profile file header", header, std::string("Survey|two\r\nlines \"quoted\""));
        auto contents = [&] {
            MemoryByteSource source(bytes);
            ProfileFileContents read = ReadProfileFileContents(source, codec);
            std::size_t values = 0;
            for (const ProfileFileKey& key : read.keys) values += key.value_names.size();
            return std::to_string(read.keys.size()) + "/" + std::to_string(values);
        };
        Sweep("profile file contents", contents, std::string("3/6"));
    }
    // The angle brackets make the name go through escaping and back, and attempt 2 adds the number
    // suffix.
    Sweep("backup file name", [] {
        std::string name = BackupFileName("Survey <one>", BackupTime{2026, 12, 13, 8, 0, 0}, 2);
        return ParseBackupFileName(name)->profile_name;
    }, std::string("Survey <one>"));
}

}  // namespace
}  // namespace ostavel
