// Bundle files: the profile-file reading they rest on and the pages they give.
#include <gtest/gtest.h>

#include <cstring>

#include "emf_xml/core/bundle_file.h"
#include "emf_xml/core/font_files.h"

namespace tessik::testing {
namespace {

TEST(IniText, ReadsAsTheProfileFunctionsDo) {
    const IniText ini(
        "; a comment\r\n"
        "[General]\r\n"
        "  ID = bgp  \r\n"
        "NbFiles=12abc\r\n"
        "id=second\r\n"
        "Quoted=\"a b\"\r\n"
        "[files]\n"
        "FILE0=x.emf\n"
        "[Empty]\n"
        "orphan line\n");
    EXPECT_EQ(ini.Get("general", "id"), "bgp");  // the first key of a name wins
    EXPECT_TRUE(IsBundle(ini));
    EXPECT_EQ(ini.GetInt("General", "NbFiles"), 12);
    EXPECT_EQ(ini.Get("General", "Quoted"), "a b");
    EXPECT_EQ(ini.Get("Files", "File0"), "x.emf");
    EXPECT_EQ(ini.Get("Files", "File1", "none"), "none");
    EXPECT_EQ(ini.GetInt("General", "Missing"), 0);
    EXPECT_EQ(ini.Get("General", "Quoted", {}, 1), "a");
    EXPECT_FALSE(IsBundle(IniText("[General]\nID=BGPX\n")));
    EXPECT_FALSE(IsBundle(IniText(std::string(1000, '\0'))));
}

TEST(BundlePages, CountsAreBoundedByTheEntriesPresent) {
    const struct {
        const char* name;
        const char* text;
        std::size_t pages;
    } cases[] = {
        {"NbFiles 0", "[General]\nID=BGP\nNbFiles=0\n[Files]\nFile0=a.emf\n", 0},
        {"NbFiles missing", "[General]\nID=BGP\n[Files]\nFile0=a.emf\n", 0},
        {"negative", "[General]\nID=BGP\nNbFiles=-5\n[Files]\nFile0=a.emf\n", 0},
        {"two", "[General]\nID=BGP\nNbFiles=2\n[Files]\nFile0=a.emf\nFile1=b.wmf\n", 2},
        {"a crafted count", "[General]\nID=BGP\nNbFiles=2000000000\n[Files]\nFile0=a.emf\n", 1},
        {"largest count, one high key", "[General]\nID=BGP\nNbFiles=99999999999\n[Files]\nFile3=a.emf\n", 1},
        {"crafted count and key", "[General]\nID=BGP\nNbFiles=2147483647\n[Files]\nFile3000000=a.emf\n", 1},
        {"key past any count", "[General]\nID=BGP\nNbFiles=2147483647\n[Files]\nFile1999999999=a\nFile9999999999=b\n", 1},
        {"entries past the count", "[General]\nID=BGP\nNbFiles=1\n[Files]\nFile0=a\nFile5=b\n", 1},
        {"one index named twice", "[General]\nID=BGP\nNbFiles=9\n[Files]\nFile4=a\nFILE4=b\n", 1},
        {"padded index is another key", "[General]\nID=BGP\nNbFiles=9\n[Files]\nFile07=a\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadBundlePages(IniText(c.text), "c:\\b\\").size(), c.pages);
    }
}

TEST(BundlePages, OnePagePerKeyInIndexOrderUpToTheCap) {
    const IniText gaps(
        "[General]\nID=BGP\nNbFiles=100\n[Files]\nFile12=c.emf\nFile0=a.emf\nFile5=b.emf\n"
        "[Page5]\nURL=five\n[Page1]\nURL=one\n");
    const auto pages = ReadBundlePages(gaps, "c:\\b\\");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].path, "c:\\b\\a.emf");
    EXPECT_EQ(pages[1].path, "c:\\b\\b.emf");
    EXPECT_EQ(pages[2].path, "c:\\b\\c.emf");
    EXPECT_TRUE(pages[0].url.empty());
    EXPECT_EQ(pages[1].url, "five");  // the strings of its own index

    std::string many = "[General]\nID=BGP\nNbFiles=2147483647\n[Files]\n";
    for (int i = int(kMostBundlePages) + 5; i >= 0; --i) many += "File" + std::to_string(i) + "=p" + std::to_string(i) + "\n";
    const auto capped = ReadBundlePages(IniText(many), "");
    ASSERT_EQ(capped.size(), kMostBundlePages);
    EXPECT_EQ(capped.front().path, "p0");
    EXPECT_EQ(capped.back().path, "p" + std::to_string(kMostBundlePages - 1));
}

TEST(BundlePages, FilesComeFromTheBundlesOwnFolder) {
    const IniText ini(
        "[General]\nID=BGP\nNbFiles=2\n"
        "[Files]\nFile0=d:\\elsewhere\\first.emf\nFile1=second.WMF\n"
        "[Page0]\nURL=http://example.invalid/\nCredit=someone\nComment=" + std::string(2000, 'c') + "\n");
    const auto pages = ReadBundlePages(ini, "c:\\bundles\\");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].path, "c:\\bundles\\first.emf");
    EXPECT_EQ(pages[1].path, "c:\\bundles\\second.WMF");
    EXPECT_EQ(pages[0].url, "http://example.invalid/");
    EXPECT_EQ(pages[0].credit, "someone");
    EXPECT_EQ(pages[0].comment.size(), 1023u);
    EXPECT_TRUE(pages[1].url.empty());
}

TEST(Paths, FoldersNamesAndExtensions) {
    EXPECT_EQ(FolderOf("c:\\a\\b.bgp"), "c:\\a\\");
    EXPECT_EQ(FolderOf("c:b.bgp"), "c:");
    EXPECT_EQ(FolderOf("b.bgp"), "");
    EXPECT_EQ(FileNameOf("c:\\a\\b.bgp"), "b.bgp");
    EXPECT_EQ(FileNameOf("x/y/z.emf"), "z.emf");
    EXPECT_EQ(ReplaceExtension("c:\\a.b\\drawing.wmf", ".bgp"), "c:\\a.b\\drawing.bgp");
    EXPECT_EQ(ReplaceExtension("c:\\a.b\\drawing", ".bgp"), "c:\\a.b\\drawing.bgp");
    EXPECT_EQ(FontResourcePath("c:\\f\\Font.TTF"), "c:\\f\\Font.efr");
    EXPECT_EQ(FontResourcePath("c:\\f\\.hidden"), "c:\\f\\.hidden.efr");
    EXPECT_EQ(FontCopyName("c:\\f\\Font.ttf"), "Font.eft");
    EXPECT_TRUE(IsOwnFontFile("c:\\f\\x.EFR"));
    EXPECT_TRUE(IsOwnFontFile("x.eft"));
    EXPECT_FALSE(IsOwnFontFile("x.ttf"));
    EXPECT_FALSE(IsOwnFontFile("c:\\f\\.eft"));
}

TEST(FontFiles, RecognisedByTheirFirstBytes) {
    std::vector<std::uint8_t> font(172, 0);
    font[1] = 1;
    font[5] = 10;
    EXPECT_TRUE(IsFontFileHeader(font));
    auto nine_tables = font;
    nine_tables[5] = 9;
    EXPECT_FALSE(IsFontFileHeader(nine_tables));
    auto many_tables = font;
    many_tables[4] = 1, many_tables[5] = 0;  // big-endian 256
    EXPECT_TRUE(IsFontFileHeader(many_tables));
    EXPECT_FALSE(IsFontFileHeader(std::span(font).first(171)));
    auto otto = font;
    std::memcpy(otto.data(), "OTTO", 4);
    EXPECT_FALSE(IsFontFileHeader(otto));
}

}  // namespace
}  // namespace tessik::testing
