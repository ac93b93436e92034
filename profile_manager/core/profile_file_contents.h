// What a profile file holds, key by key: the key paths and the names of the
// values under each. A backup is checked against the registry with it before
// the profile it keeps is deleted.
#pragma once

#include "profile_manager/core/profile_lines.h"

#include <string>
#include <vector>

namespace ostavel {

struct ProfileFileKey {
    std::u16string path;                     // as in the key line, hive included, without brackets
    std::vector<std::u16string> value_names; // in file order; the default value is the empty name
};

struct ProfileFileContents {
    std::vector<ProfileFileKey> keys;  // in file order
    // The last value's quoted text never closed: the file ends inside it.
    bool ends_inside_text = false;
};

// Reads every key line and value line; deletion lines ("[-...]") and lines
// of other kinds are passed over. ANSI files are read in the codec's code page.
ProfileFileContents ReadProfileFileContents(ByteSource& source, const TextCodec& codec);

// A value name as the registry editor writes it between quotes, unescaped:
// \" and \\ stand for a quote and a backslash.
std::u16string UnescapeValueName(std::u16string_view quoted);

}  // namespace ostavel
