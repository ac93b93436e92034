// Inputs that once broke the converter, each with the exact document and record
// log it gives now (files beside it in fuzz/regressions/).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "emf_xml/tests/conversion_helpers.h"

namespace tessik::testing {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FuzzRegressions, GiveTheirRecordedResults) {
    const struct {
        const char* name;
        std::int32_t result;
    } cases[] = {
        // A second header record once wrote a second XML declaration and document element.
        {"second-header", kWalkComplete},
        {"header-past-end", kWalkStopped},
        {"polygon-counts-past-points", kWalkStopped},
    };
    const std::string folder = std::string(COMPANIONS_SOURCE_ROOT) + "/emf_xml/fuzz/regressions/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = ReadFile(folder + c.name + ".emf");
        ASSERT_FALSE(bytes.empty());
        const Converted converted = Convert(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(converted.result, c.result);
        EXPECT_EQ(converted.text, ReadFile(folder + c.name + ".expected.xml"));
        EXPECT_EQ(converted.log, ReadFile(folder + c.name + ".expected.log"));
    }
}

}  // namespace
}  // namespace tessik::testing
