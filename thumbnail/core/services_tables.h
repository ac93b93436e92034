// The fixed tables behind the drawing-library services: the library's code-page
// identifiers, its message texts, and the naming rule of the support-file search.
#pragma once

#include <cstdarg>
#include <string>

namespace vespari {

// The library's code-page identifier for a Windows ANSI code page (0 when it has none).
int library_code_page(unsigned ansi_code_page);

inline constexpr unsigned kMessageCount = 499;
inline constexpr const char* kUnknownMessageFormat = "Unknown message (code: %d)";

// The message table's text for a library result code: codes below 499 index the
// table; 499 and above give "Unknown message (code: N)".
std::string message_text(unsigned code);

// The same, formatted with the caller's arguments when there are some.
std::string format_message(unsigned code, va_list* arguments);

// A support file named without any "." is a library extension module: ".drx" is added.
std::string support_file_name(const std::string& name);

// printf-style formatting into a string.
std::string format_text(const char* format, va_list arguments);

}  // namespace vespari
