// The application link and import binding, with the tests' own plug-in: it
// imports the SDS calls from the executable it was linked against (vlt.exe
// or dravik.exe), and this test executable carries that name.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "host/application_link.h"
#include "host/host_test_fixture.h"

namespace host {
namespace {

// Returns the module's file name without its folder, in lower case, so it can be compared without
// case as Windows file names are. A null module means the running executable.
std::string module_base_name(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string name = path;
    // When there is no separator, find_last_of returns npos, and npos + 1 wraps to 0, so the whole
    // name is kept.
    name = name.substr(name.find_last_of("\\/") + 1);
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

class LinkTest : public HostTest {
protected:
    // Plug-ins are unloaded before the fixture's own tear-down, so whatever an application prints
    // while it exits is still recorded inside this test.
    void TearDown() override {
        unload_all();
        HostTest::TearDown();
    }
    // The error text from load_application is streamed into the expectation. Callers still assert
    // on the pointer, because EXPECT does not stop the test.
    Application* load() {
        std::string error;
        Application* application = load_application(HOST_TEST_PLUGIN, &error);
        EXPECT_NE(application, nullptr) << error;
        return application;
    }
};

// The plug-in imports the SDS calls by executable name, so binding only works when this executable
// carries one of the two names.
TEST_F(LinkTest, PluginImportsBindToThisExecutable) {
    std::string self = module_base_name(nullptr);
    EXPECT_TRUE(self == "vlt.exe" || self == "dravik.exe") << self;
    Application* application = load();
    ASSERT_NE(application, nullptr);
    using Echo = int(__cdecl*)(const char*);
    // find returns an export's address; going through void* converts it to the echo signature.
    auto echo = reinterpret_cast<Echo>(reinterpret_cast<void*>(application->find("TestPluginEcho")));
    ASSERT_NE(echo, nullptr);
    // TestPluginEcho calls sds_printf in the host directly, without the link, and puts a newline
    // before the text.
    EXPECT_EQ(echo("called back"), RTNORM);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "\ncalled back");
}

TEST_F(LinkTest, LoadRegistersFunctionsAndRepliesResult) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    EXPECT_TRUE(application->linked());
    // load_reply is the plug-in's answer to the load request. SDS_RSRSLT means every sds_defun
    // returned RTNORM.
    EXPECT_EQ(application->load_reply(), SDS_RSRSLT);
    // The order matches the function codes 0 to 5 that the plug-in registers.
    std::vector<std::string> expected = {"c:hello", "c:leak", "c:doublefree", "c:ask", "c:outline", "c:modal"};
    EXPECT_EQ(application->functions(), expected);
}

TEST_F(LinkTest, FunctionCallGetsArgumentsOnTheApplicationThread) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    GroupList arguments = {{RTSTR, std::string("a")}, {RTSHORT, short{2}}};
    // The lookup ignores case, so "C:HELLO" reaches c:hello. hello counts its argument nodes and
    // prints 2.
    EXPECT_EQ(application->invoke("C:HELLO", arguments), SDS_RSRSLT);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "\nHello, 2 arguments.");
    // The same function again: the link stays up between calls.
    EXPECT_EQ(application->invoke("c:hello"), SDS_RSRSLT);
    EXPECT_EQ(messages().back(), "\nHello, 0 arguments.");
}

TEST_F(LinkTest, PromptsOfTheApplicationAreAnsweredFromTheScript) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    // The pick answers the first ask prompt. The escape cancels the second, which ask turns into
    // RTCAN and the link reports as SDS_RSERR.
    pick({1, 2, 3});
    EXPECT_EQ(application->invoke("c:ask"), SDS_RSRSLT);
    press_escape();
    EXPECT_EQ(application->invoke("c:ask"), SDS_RSERR);
    // The transcript writes newlines inside texts as \n. The second prompt has no message after it
    // because the prompt was cancelled.
    EXPECT_EQ(transcript_text(), "prompt: \\nPoint: \nmessage: \\n1,2,3\nprompt: \\nPoint: \n");
}

TEST_F(LinkTest, ApplicationThreadMayDisableTheMainWindow) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    // modal takes the main window from SDS_GetGlobals and disables and re-enables it from the
    // application's thread. A 1 shows that the disable took effect.
    EXPECT_EQ(application->invoke("c:modal"), SDS_RSRSLT);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "\nOwner disabled: 1");
}

TEST_F(LinkTest, UnknownFunctionIsRefused) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->invoke("c:nothing"), RTERROR);
}

TEST_F(LinkTest, LeakedListIsCounted) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->invoke("c:leak"), SDS_RSRSLT);
    // Three blocks: two nodes and a text.
    EXPECT_EQ(live_allocations(), 3u);
    reset();  // settle the books this test unbalanced on purpose
}

TEST_F(LinkTest, DoubleFreeIsRecordedNotCrashed) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->invoke("c:doublefree"), SDS_RSRSLT);
    // double_free releases the same one-node list twice, and the host logs the second release as a
    // fault.
    EXPECT_EQ(memory_faults().size(), 1u);
    reset();
}

TEST_F(LinkTest, UnloadBreaksTheLinkAndTheApplicationExits) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    // Unloading makes sds_link return a negative status. The plug-in prints it and calls sds_exit,
    // so the message shows that its loop ended.
    unload_all();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "Test plug-in: bad status from sds_link() = -1\n");
}

TEST_F(LinkTest, GlobalsNameTheApplication) {
    Application* application = load();
    ASSERT_NE(application, nullptr);
    char name[SDS_MAX_TEXT];
    // The name is the application's path; the plug-in also passes this name to sds_init.
    EXPECT_EQ(SDS_GetGlobals(name, nullptr, nullptr), RTNORM);
    EXPECT_EQ(std::string(name), application->path());
}

}  // namespace
}  // namespace host
