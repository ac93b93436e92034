// The words of a script line (portable: also built natively and fuzzed).
#pragma once

#include <string>
#include <vector>

namespace host {

// Splits a line into words; a word in double quotes may hold spaces and the
// escapes \n \r \t \" \\; "#" outside quotes starts a comment. False
// when a quote is left open.
bool split_words(const std::string& line, std::vector<std::string>& words);

}  // namespace host
