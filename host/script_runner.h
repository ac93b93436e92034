// Runs a host script: a small line format naming the plug-in, the
// variables, the user's answers, the commands and the expectations. See
// host/README.md for the format.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/script_words.h"

namespace host {

struct ScriptOptions {
    std::string script_folder;  // relative paths in the script start here
    std::string output_folder;  // transcript, dump and pictures go here
    std::string output_base;    // file name stem of the transcript and dump
    std::map<std::string, std::string> definitions;  // ${NAME} substitutions
};

struct ScriptOutcome {
    int failures = 0;
    std::vector<std::string> report;  // one line per failed expectation or error
};

ScriptOutcome run_script(const std::string& text, const ScriptOptions& options);

}  // namespace host
