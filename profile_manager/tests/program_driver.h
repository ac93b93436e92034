// Drives Ostavel.exe as a user does: starts it, finds its windows and
// dialogs, clicks and types through messages, and reads texts back.
#pragma once

#include "support/win/unique_handle.h"

#include <windows.h>

#include <string>
#include <vector>

namespace ostavel::testing {

// The program, started with one argument (or none); closed and, if need be,
// ended when the object goes.
class ProgramRun {
public:
    ProgramRun(const std::string& program_path, const std::string& argument);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return static_cast<bool>(process_); }
    DWORD id() const { return id_; }
    // Exit code once ended within `milliseconds`, else STILL_ACTIVE.
    DWORD WaitForExit(DWORD milliseconds) const;

    // A visible top-level window of this process with exactly this title,
    // other than those in `skip`; null when none shows within the time.
    HWND WaitForWindow(const std::string& title, const std::vector<HWND>& skip = {}, DWORD milliseconds = 10000) const;
    std::vector<HWND> Windows(const std::string& title) const;
    // Every visible top-level window of this process.
    std::vector<HWND> VisibleWindows() const;

private:
    support::unique_handle_t process_;
    support::unique_handle_t thread_;
    DWORD id_ = 0;
};

// Posts a button click (WM_COMMAND) to a dialog.
void Click(HWND dialog, int id);
// Waits until the window is gone.
bool WaitGone(HWND window, DWORD milliseconds = 10000);
std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::string& text);
// The text of a message box.
std::string MessageText(HWND message_box);

// List views of another process, through memory lent in that process.
int ListCount(HWND list);
std::vector<std::string> ListTexts(HWND list, DWORD process_id);
bool SelectListItem(HWND list, DWORD process_id, int index);
int SelectedListItem(HWND list);
// Double-clicks the list at a point of its client area.
void DoubleClick(HWND list, int x, int y);

// The entries of a combo box's list.
std::vector<std::string> ComboTexts(HWND combo);

}  // namespace ostavel::testing
