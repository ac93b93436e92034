// What page 1 of each rich-text document of the corpus shows, line by line,
// as a word processor draws it (UTF-8), the header first and the footer last. The long document's paragraphs wrap
// where the fonts decide: for it, the first and last words of each paragraph
// and the number of characters but spaces on the page are given.
#pragma once

#include <string>
#include <vector>

namespace tessik::testing {

struct CorpusPage {
    const char* file;
    std::vector<std::string> lines;  // every line of page 1, in order
    std::size_t letters = 0;         // when not 0: characters but spaces on page 1 (lines are then markers in order)
    const char* absent = nullptr;    // text that page 1 does not show
};

inline const std::vector<CorpusPage>& RichTextCorpusPages() {
    static const std::vector<CorpusPage> pages = {
        {"rtfparserkit-test437Encoding.rtf", {"Test Document", "Test Title: (Test Subtitle)", "Test Heading:", "Test Text."}},
        {"rtfparserkit-test950Encoding.rtf", {"Test Text", "Copyright \u00A9 2004-2013 Test Project"}},
        {"rtfparserkit-testGitHubIssue6.rtf",
         {"1 .", "INNEN. K\u00DCCHE - TAG", "Ein Absatz mit Line-Separator:", "Der geht hier auf einer neuen Zeile weiter.",
          "INNEN. K\u00DCCHE - TAG", "Hier ist die zweite Szene."}},
        {"rtfparserkit-testGreekEncoding.rtf", {"Unicode \u20AC\u03A9"}},
        {"rtfparserkit-testJapaneseJisEncodingTwoFonts.rtf", {"\u4E2D\u570B"}},
        {"rtfparserkit-testKoreanEncoding.rtf", {"MS Project Addin ProjectPlus"}},
        {"rtfparserkit-testMultiByteHex.rtf", {"\u304A\u5143\u6C17\u3067\u3059\u304B\uFF1F"}},
        {"rtfparserkit-testNegativeUnicode.rtf",
         {"From: http://unicode-table.com/en/#private-use-area",
          "F700\uF700\uF701\uF702\uF703\uF704\uF705\uF706\uF707\uF708\uF709\uF70A\uF70B\uF70C\uF70D\uF70E\uF70F",
          "F710\uF710\uF711\uF712\uF713\uF714\uF715\uF716\uF717\uF718\uF719\uF71A\uF71B\uF71C\uF71D\uF71E\uF71F",
          "F720\uF720\uF721\uF722\uF723\uF724\uF725\uF726"}},
        {"rtfparserkit-testStyles.rtf",
         {"Test 1 - normal.", "Test 2 - italic.", "Test 3 - bold.", "Test 4 -normal.", "Test 5 - Calibri 11.",
          "Test 6 - Arial 11.", "Test 7 - Calibri 11.", "Test 6 - Arial 12.", "Test 7 - Calibri 11."}},
        {"rtfparserkit-testTurkishEncoding.rtf", {"Turkish Encoding."}},
        {"rtfparserkit-testUnicode.rtf",
         {"\u0531\u0580\u0561\u0574", "Johann Strau\u00DF", "Belgi\u00EB Ren\u00E9 Magritte",
          "\u09AC\u09BE\u0982\u09B2\u09BE", "\u0F0B\u0F61\u0F74\u0F63\u0F0D",
          "\u1794\u17D2\u179A\u1791\u17C1\u179F\u200B\u200B\u200B\u1780\u1798\u17D2\u1796\u17BB\u1787\u17B6",
          "\u14C4\u14C7\u1557\u14BB\u14A5\u1405\u1466", "\u4E2D\u56FD", "\u010Cesk\u00E1 republika"}},
        {"rtfparserkit-testUpr.rtf", {"TEST", "End User License Agreement", "TEST"}},
        {"rtfparserkit-word-document-with-table.rtf",
         {"First Heading", "Lorem ipsum dolor sit amet,", "Duis lacinia nulla", "per inceptos himenaeos.",
          "Duis eleifend diam", "at vestibulum lorem tempor.", "Second Heading", "Suspendisse venenatis rutrum",
          "quis interdum libero", "blandit elit a elementum.", "Pellentesque habitant morbi", "posuere porttitor felis."},
         2271, "Third Heading"},
    };
    return pages;
}

// The text without spaces and tabs, for comparing texts broken into lines and pieces.
inline std::u16string WithoutSpaces(std::u16string_view text) {
    std::u16string kept;
    for (char16_t c : text)
        if (c != u' ' && c != u'\t') kept += c;
    return kept;
}

// UTF-8 to UTF-16.
inline std::u16string Utf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xF0) code = c & 0x07, length = 4;
        else if (c >= 0xE0) code = c & 0x0F, length = 3;
        else if (c >= 0xC0) code = c & 0x1F, length = 2;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
        i += length;
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// Checks the lines a page shows (each the pieces of one baseline, joined)
// against the corpus page; an empty result means they match.
inline std::string CompareCorpusPage(const CorpusPage& expected, const std::vector<std::u16string>& lines) {
    std::u16string page;
    for (const std::u16string& line : lines) page += WithoutSpaces(line);
    if (expected.letters == 0) {
        if (lines.size() != expected.lines.size())
            return "page 1 shows " + std::to_string(lines.size()) + " lines, not " + std::to_string(expected.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (WithoutSpaces(lines[i]) != WithoutSpaces(Utf16(expected.lines[i])))
                return "line " + std::to_string(i + 1) + " differs from \"" + expected.lines[i] + "\"";
        return {};
    }
    if (page.size() != expected.letters)
        return "page 1 shows " + std::to_string(page.size()) + " characters but spaces, not " + std::to_string(expected.letters);
    std::size_t at = 0;
    for (const std::string& marker : expected.lines) {
        const std::size_t found = page.find(WithoutSpaces(Utf16(marker)), at);
        if (found == std::u16string::npos) return "\"" + marker + "\" is not shown in its place";
        at = found;
    }
    if (expected.absent && page.find(WithoutSpaces(Utf16(expected.absent))) != std::u16string::npos)
        return std::string("\"") + expected.absent + "\" belongs to a later page";
    return {};
}

}  // namespace tessik::testing
