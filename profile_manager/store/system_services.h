// What the profile store asks of the system besides the registry: the
// registry editor, temporary files, the host executable and messages.
#pragma once

#include "profile_manager/core/profile_lines.h"

#include <windows.h>

#include <functional>
#include <string>

namespace ostavel {

// Shows a message to the user; the program passes a message box, tests a recorder.
using MessageSink = std::function<void(const std::string& text)>;

// The system's ANSI code page and UTF-16, for the profile-file core.
const TextCodec& SystemCodec();

// The prefix followed by the system's text for `code`.
std::string SystemErrorText(DWORD code, const std::string& prefix);

// Runs the registry editor with `parameters` through the shell and waits for
// it to end. False when it could not be started (the system's message is shown).
bool RunRegistryEditor(const std::string& parameters, const MessageSink& show);

// An empty, uniquely named file "prf....tmp" in the temporary folder.
bool MakeTempFileName(std::string& path);

// Removes a temporary file when it goes out of scope.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!path_.empty()) DeleteFileA(path_.c_str());
    }
    bool Make() { return MakeTempFileName(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace ostavel
