// The text work on profile files: rewriting the key path of a profile and
// reading the profile name and description from a file's first key.
//
// Lines keep their encoding: a UTF-16 file is rewritten as UTF-16 (with its
// byte-order mark), an ANSI file stays ANSI, so that characters outside the
// ANSI code page survive a copy, a rename or an import.
#pragma once

#include "profile_manager/core/profile_lines.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ostavel {

struct RewriteOutcome {
    bool ok = false;                // false: the input or the output could not be opened or written
    std::size_t lines = 0;          // lines written
    std::size_t replaced_lines = 0; // lines in which the key path was replaced
    std::size_t dropped_lines = 0;  // lines of other keys left out (KeySelection::OldKeyOnly)
};

// Which keys of the file a rewrite keeps: all of them (a file the program
// exported itself), or only the old key and the keys below it under
// HKEY_CURRENT_USER (a file from elsewhere, imported as a profile).
enum class KeySelection { AllKeys, OldKeyOnly };

// Copies every line of the source to the sink. In each line an empty quoted
// value written as `="<control character>"` loses the control character, and
// the first occurrence of `old_key_path` (case-sensitive) becomes
// `new_key_path`. Key paths are given in the ANSI code page.
RewriteOutcome RewriteProfileText(ByteSource& source, ByteSink& sink, std::string_view old_key_path,
                                  std::string_view new_key_path, const TextCodec& codec,
                                  KeySelection keys = KeySelection::AllKeys);

// The same from one file to another (both opened untranslated).
RewriteOutcome RewriteProfileFile(const std::string& input_path, const std::string& output_path,
                                  std::string_view old_key_path, std::string_view new_key_path,
                                  const TextCodec& codec, KeySelection keys = KeySelection::AllKeys);

struct ProfileFileHeader {
    bool found = false;       // a profile name was found under the root
    std::string name;         // ANSI
    std::string description;  // ANSI, line breaks as "\r\n"
};

// Finds the first key line below `root_path` and takes the next path part as
// the profile name; the profile key's default value, which may run over
// several lines, is its description.
ProfileFileHeader ReadProfileHeaderText(ByteSource& source, std::string_view root_path, const TextCodec& codec);
// False when the file cannot be opened.
bool ReadProfileFileHeader(const std::string& path, std::string_view root_path, const TextCodec& codec,
                           ProfileFileHeader& header);

// Applies the registry editor's escapes in a quoted text: \" \\ \n \r.
// A lone "\r\r\n" (a line break written through a text-mode file) becomes "\r\n".
// The trail byte of a two-byte character is never taken for a backslash.
std::string UnescapeDescription(std::string_view text, const LeadBytes& lead = {});

}  // namespace ostavel
