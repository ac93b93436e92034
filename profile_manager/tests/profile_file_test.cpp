/*
 * Tests the handling of registry-export text. RewriteProfileText streams bytes from a source to a
 * sink and replaces the first occurrence of an old key path on each line, matching either the
 * plain form or the form with doubled backslashes. It can drop every key section outside the old
 * profile, and it reports line counts in a RewriteOutcome. ReadProfileHeaderText finds the first
 * key below a root and returns that key's profile name and its default-value description. The
 * tests feed both ANSI and UTF-16 input with a byte-order mark, and a codec with a lead-byte test
 * checks that two-byte characters stay whole.
 */
#include "profile_manager/core/profile_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostavel {
namespace {

// Single-byte codec shared by the tests; TwoByteCodec starts from it and only adds a lead-byte
// test.
const TextCodec kCodec = TextCodec::Latin1();
// The header reader's root: the profile name is the first key component below it, so
// "...\Profiles\Deep\Sub" yields "Deep".
constexpr std::string_view kRoot = "Software\\Veltrana\\Demo\\Profiles";

// Runs one rewrite over in-memory bytes with the default key selection and returns what the sink
// received; the outcome is copied out only when a pointer is passed.
std::string Rewrite(std::string_view input, std::string_view old_path, std::string_view new_path,
                    RewriteOutcome* outcome = nullptr) {
    MemoryByteSource source(input);
    StringByteSink sink;
    RewriteOutcome result = RewriteProfileText(source, sink, old_path, new_path, kCodec);
    if (outcome) *outcome = result;
    return sink.text;
}

std::string Utf16(std::u16string_view text, bool bom = true) {
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

// Reads only the header of in-memory text against kRoot with the single-byte codec.
ProfileFileHeader Header(std::string_view input) {
    MemoryByteSource source(input);
    return ReadProfileHeaderText(source, kRoot, kCodec);
}

// `what` labels the case in failure messages.
struct RewriteCase {
    const char* what;
    std::string input;
    std::string expected;
};

// Plain-text rules: the path is replaced in key lines, subkey lines and values, and the doubled
// form is matched inside quoted values; only the first match per line changes and case must match;
// a quoted value holding one control character becomes empty; a lone CR does not end a line; no
// final line end is added.
TEST(OstavelProfileRewrite, AnsiLines) {
    const std::string old_path = "Software\\V\\Profiles\\A";
    const std::string new_path = "Software\\V\\Profiles\\Bee";
    const RewriteCase cases[] = {
        {"key line", "[HKEY_CURRENT_USER\\Software\\V\\Profiles\\A]\r\n",
         "[HKEY_CURRENT_USER\\Software\\V\\Profiles\\Bee]\r\n"},
        {"subkey line", "[HKEY_CURRENT_USER\\Software\\V\\Profiles\\A\\Sub\\Deep]\r\n",
         "[HKEY_CURRENT_USER\\Software\\V\\Profiles\\Bee\\Sub\\Deep]\r\n"},
        {"value holding the path", "\"Where\"=Software\\V\\Profiles\\A\\x\n", "\"Where\"=Software\\V\\Profiles\\Bee\\x\n"},
        {"stored path in a quoted value, backslashes doubled",
         "\"Where\"=\"Software\\\\V\\\\Profiles\\\\A\\\\x\"\r\n",
         "\"Where\"=\"Software\\\\V\\\\Profiles\\\\Bee\\\\x\"\r\n"},
        {"the first of either form only",
         "\"W\"=\"Software\\\\V\\\\Profiles\\\\A Software\\V\\Profiles\\A\"\n",
         "\"W\"=\"Software\\\\V\\\\Profiles\\\\Bee Software\\V\\Profiles\\A\"\n"},
        {"only the first occurrence", "Software\\V\\Profiles\\A Software\\V\\Profiles\\A\n",
         "Software\\V\\Profiles\\Bee Software\\V\\Profiles\\A\n"},
        {"case-sensitive", "[HKEY_CURRENT_USER\\software\\v\\profiles\\a]\n", "[HKEY_CURRENT_USER\\software\\v\\profiles\\a]\n"},
        {"control character in empty value", "\"x\"=\"\x01\"\r\n", "\"x\"=\"\"\r\n"},
        {"tab in empty value", "@=\"\t\"\n", "@=\"\"\n"},
        {"printable in short value kept", "\"x\"=\"a\"\n", "\"x\"=\"a\"\n"},
        {"no line end at the end", "header\r\n\r\n[Software\\V\\Profiles\\A]", "header\r\n\r\n[Software\\V\\Profiles\\Bee]"},
        {"lone carriage returns stay inside a line", "a\rb\r\n", "a\rb\r\n"},
        {"empty file", "", ""},
    };
    // Each case maps "...\A" to the longer "...\Bee", so the rest of the line must shift rather
    // than be overwritten.
    for (const RewriteCase& c : cases) EXPECT_EQ(Rewrite(c.input, old_path, new_path), c.expected) << c.what;
}

TEST(OstavelProfileRewrite, LongLineIsRewrittenWhole) {
    // The key path straddles the 1024th character: a reader with a fixed
    // buffer would split it and leave it unrewritten.
    std::string line = "\"" + std::string(1015, 'x') + "\"=Software\\V\\Profiles\\A\\k\r\n";
    std::string expected = "\"" + std::string(1015, 'x') + "\"=Software\\V\\Profiles\\Bee\\k\r\n";
    RewriteOutcome outcome;
    EXPECT_EQ(Rewrite(line + line, "Software\\V\\Profiles\\A", "Software\\V\\Profiles\\Bee", &outcome),
              expected + expected);
    // Each CRLF-terminated copy is one line, and both hold the path, so both count as replaced.
    EXPECT_EQ(outcome.lines, 2u);
    EXPECT_EQ(outcome.replaced_lines, 2u);
    // Longer than the reader's block, too.
    std::string huge = std::string(200000, 'y') + "Software\\V\\Profiles\\A\n";
    // The replacement "Q" is shorter than the path, so the line shrinks to the 200000 y's, "Q" and
    // the LF.
    EXPECT_EQ(Rewrite(huge, "Software\\V\\Profiles\\A", "Q"), std::string(200000, 'y') + "Q\n");
}

// With KeySelection::OldKeyOnly, only sections at or below the old profile in the current-user
// hive (long name or "hkcu") are kept, with their value lines.
TEST(OstavelProfileRewrite, ImportKeepsOnlyTheProfilesKeys) {
    const std::string head = "REGEDIT4\r\n\r\n";
    const std::string own = "[HKEY_CURRENT_USER\\S\\P\\A]\r\n@=\"d\"\r\n\r\n[hkcu\\S\\P\\A\\Sub]\r\n\"v\"=\"1\"\r\n\r\n";
    const std::string renamed = "[HKEY_CURRENT_USER\\S\\P\\New]\r\n@=\"d\"\r\n\r\n[hkcu\\S\\P\\New\\Sub]\r\n\"v\"=\"1\"\r\n\r\n";
    const std::string others =
        "[HKEY_CURRENT_USER\\S\\P\\B]\r\n\"v\"=\"over B\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\S\\P\\AB]\r\n\"v\"=\"sibling\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\S\\P]\r\n@=\"B\"\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\S\\P\\A]\r\n\"v\"=\"2\"\r\n\r\n"
        "[-HKEY_CURRENT_USER\\S]\r\n\r\n";
    // The own profile appears both before and after the foreign sections, so keeping must resume
    // after a run of dropped sections.
    const std::string file = head + own + others + own;
    MemoryByteSource source(file);
    StringByteSink sink;
    RewriteOutcome outcome =
        RewriteProfileText(source, sink, "S\\P\\A", "S\\P\\New", kCodec, KeySelection::OldKeyOnly);
    EXPECT_EQ(sink.text, head + renamed + renamed);
    // Dropped: B, AB, the root and the HKLM section have 3 lines each (key, value, blank), and the
    // "[-...]" deletion has 2 (key, blank), so 4*3+2 = 14.
    EXPECT_EQ(outcome.dropped_lines, 14u);
    // The own block has two key lines and appears twice, so 4 lines are rewritten.
    EXPECT_EQ(outcome.replaced_lines, 4u);
    // The same in UTF-16; and every key is kept when the file is the program's own.
    std::u16string wide(u"[HKEY_CURRENT_USER\\S\\P\\B]\r\n\"v\"=\"x\"\r\n[HKEY_CURRENT_USER\\S\\P\\A]\r\n@=\"a\"\r\n");
    const std::string wide_file = Utf16(wide);
    MemoryByteSource wide_source(wide_file);
    StringByteSink wide_sink;
    RewriteProfileText(wide_source, wide_sink, "S\\P\\A", "S\\P\\C", kCodec, KeySelection::OldKeyOnly);
    // Only A's section remains, renamed, and the output is UTF-16 with its byte-order mark.
    EXPECT_EQ(wide_sink.text, Utf16(u"[HKEY_CURRENT_USER\\S\\P\\C]\r\n@=\"a\"\r\n"));
    // The default selection keeps every section, and with a path that occurs nowhere the output
    // equals the input byte for byte.
    EXPECT_EQ(Rewrite(head + others, "S\\P\\Z", "S\\P\\New"), head + others);
}

TEST(OstavelProfileRewrite, ImportKeepsEveryLineOfAMultiLineText) {
    // A text with line breaks runs over several lines; one of them begins
    // with "[" and is no key line, and the profile's later values follow it.
    const std::string own = "[HKEY_CURRENT_USER\\S\\P\\A]\r\n"
                            "@=\"notes\r\n[first section]\r\n[HKEY_CURRENT_USER but not a key\r\nend\"\r\n"
                            "\"v\"=\"kept\"\r\n"
                            "\"Quoted \\\"name\\\"\"=\"two\r\n[lines]\"\r\n"
                            "\"w\"=\"kept too\"\r\n\r\n";
    // B's value opens a quote that its own lines never close.
    const std::string other = "[HKEY_CURRENT_USER\\S\\P\\B]\r\n\"v\"=\"open\r\n[more]\r\n";
    // An unclosed text ends at a line that reads as a key line; the other
    // profile's lines stay out.
    const std::string then = "[HKEY_LOCAL_MACHINE\\S\\P\\A]\r\n\"x\"=\"1\"\r\n[HKCU\\S\\P\\A\\Sub]\r\n\"y\"=\"2\"\r\n";
    const std::string file = "REGEDIT4\r\n\r\n" + own + other + then;
    MemoryByteSource source(file);
    StringByteSink sink;
    RewriteProfileText(source, sink, "S\\P\\A", "S\\P\\N", kCodec, KeySelection::OldKeyOnly);
    // Expected: the own section is intact, because its quoted lines starting with "[" are not
    // taken as keys; B, its open value and the HKLM section are gone; the HKCU subkey under the
    // short hive name stays and is renamed.
    std::string expected = "REGEDIT4\r\n\r\n" + own + "[HKCU\\S\\P\\N\\Sub]\r\n\"y\"=\"2\"\r\n";
    // Within `own` only the key line holds "S\P\A", and find returns it because it comes first.
    expected.replace(expected.find("S\\P\\A"), 5, "S\\P\\N");
    EXPECT_EQ(sink.text, expected);

    // The description of such a text keeps its "[" lines too.
    ProfileFileHeader header = Header(
        "[HKEY_CURRENT_USER\\Software\\Veltrana\\Demo\\Profiles\\Survey]\r\n@=\"one\r\n[two]\r\nthree\"\r\n");
    // The description keeps the raw CRLFs and the "[two]" line, because the quote opened on the
    // "@" line is still open there.
    EXPECT_EQ(header.description, "one\r\n[two]\r\nthree");
}

// A two-byte code page in the manner of the Japanese one: lead bytes
// 0x81-0x9F and 0xE0-0xFC; the trail byte may be 0x5C or an ASCII letter.
TextCodec TwoByteCodec() {
    TextCodec codec = TextCodec::Latin1();
    // Only the lead-byte test changes: a lead byte makes the next byte part of the same character,
    // whatever its value.
    codec.is_lead_byte = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); };
    return codec;
}

// Given the lead-byte test, the path helpers step over a character's trail byte, so a 0x5C trail
// is never a separator; passed nullptr, they work byte by byte.
TEST(OstavelTwoByteCodePage, KeyPathsAreTakenACharacterAtATime) {
    const TextCodec two_byte = TwoByteCodec();
    const LeadBytes& lead = two_byte.is_lead_byte;
    // "\x95\x5C" is one character whose second byte is the code of a backslash.
    EXPECT_EQ(SplitKeyPath("Software\\\x95\x5C\\Profiles", lead),
              (std::vector<std::string>{"Software", "\x95\x5C", "Profiles"}));
    // Without lead bytes the trail byte splits the component and leaves an empty component between
    // two separators.
    EXPECT_EQ(SplitKeyPath("Software\\\x95\x5C\\Profiles", nullptr),
              (std::vector<std::string>{"Software", "\x95", "", "Profiles"}));
    auto backslash = [](char c) { return c == '\\'; };
    // Trailing backslashes are trimmed up to the character, and its 0x5C trail byte is kept.
    EXPECT_EQ(TrimRight("Product\x95\x5C\\\\", backslash, lead), "Product\x95\x5C");
    EXPECT_EQ(TrimLeft("\\\x95\x5C", backslash, lead), "\x95\x5C");
    // The slash after lead byte 0x95 is that character's trail byte and stays; only the first
    // slash becomes a backslash.
    EXPECT_EQ(SlashesToBackslashes("a/\x95/b", lead), "a\\\x95/b");
    EXPECT_TRUE(IsCharacterStart("\x95\x5CProfiles", 0, lead));
    // Offset 1 is the trail byte of the character that starts at 0.
    EXPECT_FALSE(IsCharacterStart("\x95\x5CProfiles", 1, lead));
    EXPECT_TRUE(IsCharacterStart("\x95\x5CProfiles", 2, lead));
    // Only the real separator after "R" is doubled; the trail 0x5C stays single.
    EXPECT_EQ(DoubleBackslashes<char>("R\\\x95\x5C", lead), "R\\\\\x95\x5C");

    // The rewrite's search: the path's bytes standing across a character are no occurrence.
    const std::string across = "[HKEY_CURRENT_USER\\Q\\\x95S\\P\\A]\r\n";
    MemoryByteSource source(across);
    StringByteSink sink;
    RewriteOutcome outcome = RewriteProfileText(source, sink, "S\\P\\A", "S\\P\\B", two_byte);
    // "\x95S" is one character, so the bytes "S\P\A" begin mid-character and nothing is replaced.
    EXPECT_EQ(sink.text, across);
    EXPECT_EQ(outcome.replaced_lines, 0u);
    // A profile named by a character ending in 0x5C, in a key line and as a stored path.
    const std::string named = "[HKEY_CURRENT_USER\\R\\\x95\x5C\\Sub]\r\n\"p\"=\"R\\\\\x95\x5C\\\\Sub\"\r\n";
    MemoryByteSource named_source(named);
    StringByteSink named_sink;
    RewriteProfileText(named_source, named_sink, "R\\\x95\x5C", "R\\N", two_byte);
    // Both the key line and the doubled stored path are rewritten, and the trail byte is treated
    // as part of the name rather than as a separator.
    EXPECT_EQ(named_sink.text, "[HKEY_CURRENT_USER\\R\\N\\Sub]\r\n\"p\"=\"R\\\\N\\\\Sub\"\r\n");
}

// The name is the whole key component after the root, trail byte included, and the description is
// the default value.
TEST(OstavelTwoByteCodePage, ProfileNameAndDescription) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Veltrana\\Demo\\Profiles\\\x95\x5C]\r\n";
    const std::string file = key + "@=\"\x95\x5C\"\r\n\"v\"=\"1\"\r\n";
    MemoryByteSource source(file);
    ProfileFileHeader header = ReadProfileHeaderText(source, kRoot, TwoByteCodec());
    EXPECT_TRUE(header.found);
    EXPECT_EQ(header.name, "\x95\x5C");
    EXPECT_EQ(header.description, "\x95\x5C");
    // The "n" after the character is not an escape, because the preceding 0x5C is a trail byte;
    // only the real "\n" becomes a line feed.
    EXPECT_EQ(UnescapeDescription("\x95\x5Cn \\n", TwoByteCodec().is_lead_byte), "\x95\x5Cn \n");
}

// UTF-16 input comes back as UTF-16, with characters outside Latin-1 passed through; a value of
// one control character is still emptied.
TEST(OstavelProfileRewrite, Utf16StaysUtf16) {
    std::u16string in =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\S\\P\\A\\\u0416]\r\n@=\"\u20ac \u4e2d\"\r\n\"e\"=\"\x02\"\r\n";
    std::u16string out =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\S\\P\\Bb\\\u0416]\r\n@=\"\u20ac \u4e2d\"\r\n\"e\"=\"\"\r\n";
    RewriteOutcome outcome;
    EXPECT_EQ(Rewrite(Utf16(in), "S\\P\\A", "S\\P\\Bb", &outcome), Utf16(out));
    // Five CRLF-ended lines: the header, the blank line, the key, the default value and "e".
    EXPECT_EQ(outcome.lines, 5u);
    EXPECT_EQ(outcome.replaced_lines, 1u);
    // An odd last byte is kept rather than dropped.
    EXPECT_EQ(Rewrite(Utf16(u"x\n") + "\x41", "a", "b"), Utf16(u"x\n") + "\x41");
    // Without the byte-order mark the bytes are taken as ANSI and kept as they are.
    std::string no_bom = Utf16(u"[S\\P\\A]\r\n", false);
    EXPECT_EQ(Rewrite(no_bom, "S\\P\\A", "S\\P\\B"), no_bom);
}

TEST(OstavelProfileHeader, NameAndDescription) {
    struct Case {
        const char* what;
        std::string file;
        bool found;
        std::string name;
        std::string description;
    };
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Veltrana\\Demo\\Profiles\\Survey]\r\n";
    const Case cases[] = {
        {"one line", "REGEDIT4\r\n\r\n" + key + "@=\"Field work\"\r\n\"v\"=\"1\"\r\n", true, "Survey", "Field work"},
        {"two raw lines, text-mode line break and escaped quotes",
         "REGEDIT4\r\n\r\n" + key + "@=\"say \\\"hi\\\"\r\r\nsecond\"\r\n\r\n[HKEY_CURRENT_USER\\x]\r\n", true, "Survey",
         "say \"hi\"\r\nsecond"},
        {"escaped line break and backslash", key + "@=\"one\r\\ntwo C:\\\\dir\"\r\n", true, "Survey",
         "one\r\ntwo C:\\dir"},
        {"escaped carriage return", key + "@=\"one\\r\\ntwo\"\r\n", true, "Survey", "one\r\ntwo"},
        {"no description", key + "\"v\"=\"1\"\r\n@=\"late\"\r\n", true, "Survey", ""},
        {"subkey first", "[HKEY_CURRENT_USER\\Software\\Veltrana\\Demo\\Profiles\\Deep\\Sub]\r\n@=\"s\"\r\n", true,
         "Deep", "s"},
        {"another root", "[HKEY_CURRENT_USER\\Software\\Other\\Profiles\\Survey]\r\n@=\"x\"\r\n", false, "", ""},
        {"sibling key sharing the root's prefix",
         "[HKEY_CURRENT_USER\\Software\\Veltrana\\Demo\\ProfilesOld\\Survey]\r\n@=\"x\"\r\n", false, "", ""},
        {"the root itself", "[HKEY_CURRENT_USER\\Software\\Veltrana\\Demo\\Profiles]\r\n@=\"Survey\"\r\n", false, "",
         ""},
        {"the same path in another hive",
         "[HKEY_LOCAL_MACHINE\\Software\\Veltrana\\Demo\\Profiles\\Survey]\r\n@=\"x\"\r\n", false, "", ""},
        {"the root's path further down another key",
         "[HKEY_CURRENT_USER\\Old\\Software\\Veltrana\\Demo\\Profiles\\Survey]\r\n@=\"x\"\r\n", false, "", ""},
        {"short hive name in small letters", "[hkcu\\Software\\Veltrana\\Demo\\Profiles\\Survey]\r\n@=\"x\"\r\n",
         true, "Survey", "x"},
        {"no key at all", "just text\r\n", false, "", ""},
        {"empty", "", false, "", ""},
    };
    for (const Case& c : cases) {
        // Each field is checked separately, so a failing case shows which of found, name and
        // description differs.
        ProfileFileHeader header = Header(c.file);
        EXPECT_EQ(header.found, c.found) << c.what;
        EXPECT_EQ(header.name, c.name) << c.what;
        EXPECT_EQ(header.description, c.description) << c.what;
    }
}

TEST(OstavelProfileHeader, DescriptionOfManyLines) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Veltrana\\Demo\\Profiles\\Survey]\r\n";
    // The closing quote comes lines later, after escaped quotes at line starts.
    ProfileFileHeader header = Header(key + "@=\"one\r\n\\\"two\\\"\r\nthree\"\r\n\"v\"=\"x\"\r\n");
    EXPECT_EQ(header.description, "one\r\n\"two\"\r\nthree");
    // A value that never closes runs to the next key; it is collected in one
    // pass over its lines, however many there are.
    std::string line = "a line of the description\r\n";
    std::string many;
    // 40000 copies make a long run of lines; the whole run must come back as the description.
    for (int i = 0; i < 40000; ++i) many += line;
    header = Header(key + "@=\"" + many + "[HKEY_CURRENT_USER\\Next]\r\n");
    EXPECT_TRUE(header.found);
    EXPECT_EQ(header.description, many);
}

TEST(OstavelProfileHeader, Utf16File) {
    // Non-ASCII text in a UTF-16 file comes back in the codec's single-byte form, so "é" arrives
    // as byte 0xE9, and the escapes are decoded as in ANSI files.
    ProfileFileHeader header = Header(Utf16(
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veltrana\\Demo\\Profiles\\Caf\u00e9]\r\n@=\"a \\\"b\\\"\\nc\"\r\n"));
    EXPECT_TRUE(header.found);
    EXPECT_EQ(header.name, "Caf\xe9");
    EXPECT_EQ(header.description, "a \"b\"\nc");
}

// An input that cannot be opened makes the rewrite report ok as false and the header read return
// false.
TEST(OstavelProfileFiles, MissingFilesFail) {
    EXPECT_FALSE(RewriteProfileFile("/nonexistent/in.arg", "/tmp/x.arg", "a", "b", kCodec).ok);
    ProfileFileHeader header;
    EXPECT_FALSE(ReadProfileFileHeader("/nonexistent/in.arg", kRoot, kCodec, header));
}

}  // namespace
}  // namespace ostavel
