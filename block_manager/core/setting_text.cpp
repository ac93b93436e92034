/*
 * Converts settings numbers to and from text. Formatting tries two decimals first, then rising %g
 * precision until strtod reads back the exact double. Stored settings are read leniently with
 * atof, while dialog fields go through a strict strtod check.
 */
#include "block_manager/core/setting_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace grimbal {
namespace {

std::string printed(const char* format, int precision, double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, precision, value);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

bool reads_back(const std::string& text, double value) { return std::strtod(text.c_str(), nullptr) == value; }

}  // namespace

std::string format_setting_number(double value) {
    std::string text = printed("%.*f", 2, value);
    // Infinity and NaN return the %.2f text without searching, since NaN never reads back equal.
    // For 0.001, "0.00" reads back as 0, so the loop reaches "%.1g" and returns "0.001".
    if (reads_back(text, value) || !std::isfinite(value)) return text;
    for (int precision = 1; precision <= 17; ++precision) {
        text = printed("%.*g", precision, value);
        if (reads_back(text, value)) return text;
    }
    // Seventeen significant digits always read back as the same double.
    return text;
}

double parse_setting_number(std::string_view text) {
    return std::atof(std::string(text).c_str());
}

bool parse_field_number(std::string_view text, double& value) {
    const std::string copy(text);
    const char* start = copy.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    // Empty or blank-only text is refused.
    if (!*start) return false;
    char* end = nullptr;
    const double parsed = std::strtod(start, &end);
    if (end == start) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Trailing characters such as "2x" are refused, as are "inf" and values that overflow to
    // infinity.
    if (*end || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace grimbal
