// The scripted user's answers to a plug-in's dialogs. A plug-in shows its
// dialogs on its own thread while the host's thread waits for its reply; the
// host, between waits, finds the dialog at the top of the plug-in's modal
// stack and works it as a user would: set an edit's text, pick a tree item
// by its path or a list item by its text, press a button, choose a folder in
// the shell's folder browser, take a picture. Actions run in the order
// queued, each on the first shown dialog with its caption. A dialog still
// shown when no action is left for it is cancelled and counted.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace host {

struct DialogAction {
    enum class Kind { set_text, pick_tree, pick_list, open_list, press, choose_folder, picture, inspect };
    Kind kind = Kind::press;
    std::string caption;  // UTF-8; "*" matches any dialog
    int control = 0;      // set_text, press
    std::string text;     // set_text, pick_tree (names joined by "\\"), pick_list, open_list, choose_folder, picture (file)
    std::function<void(HWND)> check;  // inspect: called with the dialog while it is shown
};

void queue_dialog_action(DialogAction action);
std::size_t pending_dialog_actions();
// What went wrong: actions that found no such control, item or enabled
// button, dialogs cancelled because nothing answered them, pictures not written.
const std::vector<std::string>& dialog_faults();
// Captions of the dialogs that were cancelled unanswered, in order.
const std::vector<std::string>& unanswered_dialogs();
void reset_dialog_answers();

// Called by the host while it waits for the application thread `thread_id`.
void answer_dialogs(DWORD thread_id);

// Makes sds_defun refuse every definition until reset (a host that cannot
// register the application's commands).
void refuse_function_definitions(bool refuse);
bool function_definitions_refused();

// Writes a window as it shows on the screen (frame and caption included) as a PNG file.
bool save_window_png(HWND window, const std::string& path, std::string& error);

}  // namespace host
