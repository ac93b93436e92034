// The check that a file converts to nothing, shared by the export tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "emf_xml/tests/message_box_watcher.h"

namespace tessik::testing {

// Converting the file at `path` fails as an unloadable file does: 0, the
// caller's pointer left as it was, and one "Unable to load" box naming it.
inline void ExpectFileRefusedAsUnsupported(int(__cdecl* file_to_xml)(const char*, char**), const std::string& path) {
    MessageBoxWatcher watcher;
    char* xml = reinterpret_cast<char*>(1);
    EXPECT_EQ(file_to_xml(path.c_str(), &xml), 0);
    EXPECT_EQ(xml, reinterpret_cast<char*>(1));
    Sleep(100);
    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text.substr(0, seen[0].text.find_last_not_of("\r\n") + 1),
              "Unable to load " + path + " (unsupported file type)");
}

}  // namespace tessik::testing
