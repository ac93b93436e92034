// How the plug-in's settings are written as text and read back.
#pragma once

#include <string>
#include <string_view>

namespace grimbal {

// "%.2f" when that text reads back as the same number, otherwise the shortest
// text that does: 0.001 must not be stored as "0.00" (a scale of 0).
std::string format_setting_number(double value);

// A number as the settings hold it: the C library's reading of the text
// (leading blanks, then as many characters as form a number; none gives 0).
double parse_setting_number(std::string_view text);

// A number typed into a dialog field: the whole text, blanks around it
// allowed, must be one finite number.
bool parse_field_number(std::string_view text, double& value);

}  // namespace grimbal
