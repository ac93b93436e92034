// vlt.exe / dravik.exe: the scriptable host run as a program.
//
//   vlt.exe SCRIPT [--out FOLDER] [--set NAME=VALUE]...
//
// Runs the script, writes <script>.transcript.txt and <script>.dump.txt into
// the output folder (default: the script's folder), prints every failed
// expectation, and exits with 0 (all held), 1 (some failed) or 2 (usage).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "host/host_control.h"
#include "host/script_runner.h"

namespace {

// With no slash in the path the folder is empty.
std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Drops the folder and the last extension only: "dir/a.b.txt" gives "a.b".
std::string stem_of(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int usage() {
    std::fprintf(stderr, "usage: SCRIPT [--out FOLDER] [--set NAME=VALUE]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string script_path = argv[1];
    host::ScriptOptions options;
    options.script_folder = folder_of(script_path);
    options.output_folder = options.script_folder;
    // Each option after the script takes one value; an option given as the last argument, or one
    // that is not known, ends with usage.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options.output_folder = argv[++i];
        } else if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
            std::string definition = argv[++i];
            // Split at the first '=', so "A=B=C" defines A as "B=C"; a definition with no '=' is a
            // usage error.
            std::size_t equals = definition.find('=');
            if (equals == std::string::npos) return usage();
            options.definitions[definition.substr(0, equals)] = definition.substr(equals + 1);
        } else {
            return usage();
        }
    }
    options.output_base = stem_of(script_path);
    // Read in binary so the script's bytes reach the runner unchanged.
    std::ifstream file(script_path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", script_path.c_str());
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    host::ScriptOutcome outcome = host::run_script(text.str(), options);
    // Plug-ins are unloaded once the script has run, before the report is printed.
    host::unload_all();
    for (const std::string& line : outcome.report) std::printf("%s: %s\n", script_path.c_str(), line.c_str());
    std::printf("%s: %s\n", script_path.c_str(), outcome.failures == 0 ? "all expectations held" : "FAILED");
    // Any failed expectation gives 1; usage errors and an unreadable script have already returned
    // 2.
    return outcome.failures == 0 ? 0 : 1;
}
