// The script runner: word splitting, and that a failed expectation, an
// unknown command or a bad value is reported with its line.
#include <windows.h>

#include "host/host_test_fixture.h"
#include "host/script_runner.h"

namespace host {
namespace {

TEST(ScriptWords, QuotesAndEscapes) {
    std::vector<std::string> words;
    // Inside quotes, \" is a quote and \n becomes a newline; the # after the closing quote starts
    // a comment.
    ASSERT_TRUE(split_words("expect prompt \"\\nScale or [Unit] <1.0>: \"  # note", words));
    EXPECT_EQ(words, (std::vector<std::string>{"expect", "prompt", "\nScale or [Unit] <1.0>: "}));
    ASSERT_TRUE(split_words("set SAVENAME text \"C:\\\\a b\\\\c.dwg\"", words));
    EXPECT_EQ(words.back(), "C:\\a b\\c.dwg");
    EXPECT_FALSE(split_words("type \"open", words));
}

class ScriptRunnerTest : public HostTest {
protected:
    // Output goes to the temp folder under a fixed base name. The definition N = 4 is what ${N}
    // expands to in scripts.
    ScriptOutcome run(const std::string& text) {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        ScriptOptions options;
        options.output_folder = folder;
        options.output_base = "host_runner_test";
        options.definitions["N"] = "4";
        return run_script(text, options);
    }
};

TEST_F(ScriptRunnerTest, HeldExpectationsPass) {
    // ${N} expands to 4, so INSUNITS holds 4. The insert's third argument shows up as group 42 =
    // 3, and one INSERT exists.
    auto outcome = run("set INSUNITS short ${N}\nblock B\ncommand insert B 1,2 3\nexpect variable INSUNITS 4\n"
                       "expect group INSERT 42 3\nexpect count INSERT 1\nexpect undo 0\nexpect leaks 0\n");
    EXPECT_EQ(outcome.failures, 0) << (outcome.report.empty() ? "" : outcome.report[0]);
}

TEST_F(ScriptRunnerTest, FailuresNameTheirLines) {
    auto outcome = run("block B\nexpect count INSERT 1\nfrobnicate\nset OSMODE short x\ntype \"open\n"
                       "expect message \"\\nnever\"\nrun c:x\n");
    ASSERT_EQ(outcome.failures, 6);
    EXPECT_EQ(outcome.report[0], "line 2: 0 INSERT, expected 1");
    EXPECT_EQ(outcome.report[1], "line 3: unknown command 'frobnicate'");
    EXPECT_EQ(outcome.report[2], "line 4: bad value for OSMODE");
    EXPECT_EQ(outcome.report[3], "line 5: unclosed quote");
    EXPECT_EQ(outcome.report[5], "line 7: no plug-in loaded");
}

TEST_F(ScriptRunnerTest, UnconsumedInputFailsTheScript) {
    // None of the five queued inputs is asked for, the move included. The failure names the last
    // line and gives the count.
    auto outcome = run("pick 1,2\ntype 3\nenter\nescape\nmove 0,0\n");
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.report[0], "line 5: 5 scripted inputs were never asked for");
    EXPECT_EQ(pending_input(), 5u);
    // reset drops the five inputs still waiting.
    reset();
}

}  // namespace
}  // namespace host
