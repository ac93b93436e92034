/*
 * Checks the fixed tables behind the services by their results: ANSI code pages to library code
 * page identifiers, message codes to text including codes with no row, formatting a message with a
 * variadic argument list, and the completion of support file names.
 */
#include "thumbnail/core/services_tables.h"

#include <gtest/gtest.h>

namespace vespari {
namespace {

TEST(vespari_services_tables, CodePagesMapToTheLibraryIdentifiers) {
    // Code pages with no row, such as the last three here, map to 0.
    const std::pair<unsigned, int> rows[] = {
        {874, 37},  {932, 38},  {936, 39},  {949, 40},  {950, 41},  {1200, 43}, {1250, 28}, {1251, 29},
        {1252, 30}, {1253, 32}, {1254, 33}, {1255, 34}, {1256, 35}, {1257, 36}, {1258, 0},  {437, 0}, {65001, 0},
    };
    for (auto [ansi, id] : rows) EXPECT_EQ(library_code_page(ansi), id) << ansi;
}

TEST(vespari_services_tables, MessageTableRowsAndTheUnknownCode) {
    // An unknown code is shown as a signed 32-bit number, so 4000000000 appears as 4000000000 -
    // 4294967296 = -294967296.
    const std::pair<unsigned, const char*> rows[] = {
        {0, "No error"},      {1, "Make me proxy"}, {2, "Invalid Drawing"}, {3, "Not implemented yet"},
        {4, "Not Applicable"}, {5, "Invalid input"}, {6, "Invalid Filer"},   {7, "Out of memory"},
        {29, "Unexpected end of file"}, {33, "No filename"},
        {499, "Unknown message (code: 499)"}, {4000000000u, "Unknown message (code: -294967296)"},
    };
    for (auto [code, text] : rows) EXPECT_EQ(message_text(code), text) << code;
    // Code 498 still gives some text, while 499 falls to the unknown-code text.
    EXPECT_FALSE(message_text(498).empty());
}

// Packs the variadic arguments into a va_list, as a variadic caller would hand them to
// format_message, and ends the list after the call.
std::string format_with(unsigned code, ...) {
    va_list arguments;
    va_start(arguments, code);
    std::string text = format_message(code, &arguments);
    va_end(arguments);
    return text;
}

// Rows without placeholders ignore any arguments given, and a null argument list is accepted for
// them.
TEST(vespari_services_tables, FormattingWithArgumentsNeverReadsThemForPlainRows) {
    EXPECT_EQ(format_with(29, "ignored"), "Unexpected end of file");
    EXPECT_EQ(format_with(499, 5), "Unknown message (code: 499)");
    EXPECT_EQ(format_message(33, nullptr), "No filename");
}

// A name with no dot gets ".drx" appended, and so does the empty name. A name that has a dot is
// left as it is.
TEST(vespari_services_tables, SupportFilesWithoutADotAreLibraryModules) {
    EXPECT_EQ(support_file_name("RecomputeDimBlock"), "RecomputeDimBlock.drx");
    EXPECT_EQ(support_file_name("acad.pat"), "acad.pat");
    EXPECT_EQ(support_file_name("ltypeshp.shx"), "ltypeshp.shx");
    EXPECT_EQ(support_file_name(""), ".drx");
}

}  // namespace
}  // namespace vespari
