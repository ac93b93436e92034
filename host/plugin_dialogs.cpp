#include "host/plugin_dialogs.h"

#include <commctrl.h>
#include <shlobj.h>

#include <deque>

#include "host/view_picture.h"
#include "support/win/text_encoding.h"
#include "support/win/tree_item_text.h"
#include "support/win/unique_handle.h"

namespace host {
namespace {

struct Answers {
    std::deque<DialogAction> queue;
    std::vector<std::string> faults;
    std::vector<std::string> unanswered;
    bool refuse_defun = false;
    // The dialog found without an action for it, and since when: a posted
    // button press may still be on its way to close it.
    HWND idle_dialog = nullptr;
    DWORD idle_since = 0;
};

Answers& answers() {
    static Answers instance;
    return instance;
}

// How long a dialog with no action left may stay before it is cancelled.
constexpr DWORD kUnansweredGraceMs = 400;
// How long to wait for time-bound messages to a dialog's controls.
constexpr UINT kSendTimeoutMs = 10000;

std::string caption_of(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return support::wide_to_utf8(text);
}

bool is_dialog(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::string(name) == "#32770";
}

BOOL CALLBACK take_active_dialog(HWND window, LPARAM out) {
    if (!is_dialog(window) || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

// The dialog the user can work now: a shown, enabled dialog of the thread
// (an owner is disabled while its modal child runs).
HWND active_dialog(DWORD thread_id) {
    HWND found = nullptr;
    EnumThreadWindows(thread_id, take_active_dialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, kSendTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

struct ClassSearch {
    const char* name;
    HWND found;
};

BOOL CALLBACK take_child_of_class(HWND child, LPARAM data) {
    auto* search = reinterpret_cast<ClassSearch*>(data);
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, search->name) != 0) return TRUE;
    search->found = child;
    return FALSE;
}

HWND child_of_class(HWND dialog, const char* class_name) {
    ClassSearch search{class_name, nullptr};
    EnumChildWindows(dialog, take_child_of_class, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Selects each name of the path in turn, below the one selected before: a
// browser fills an item's children when the item is selected.
bool pick_tree_path(HWND tree, const std::string& path, std::string& fault) {
    HTREEITEM parent = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        HTREEITEM item = reinterpret_cast<HTREEITEM>(
            send(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
        while (item && lstrcmpiA(support::tree_item_text(tree, item).c_str(), name.c_str()) != 0)
            item = reinterpret_cast<HTREEITEM>(send(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        if (!item) {
            fault = "no tree item \"" + name + "\"";
            return false;
        }
        send(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        parent = item;
        start = end + 1;
    }
    return true;
}

int find_list_item(HWND list, const std::string& text) {
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = text.c_str();
    return static_cast<int>(send(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

// Works one action on the dialog; false with a fault when it cannot.
bool perform(const DialogAction& action, HWND dialog, std::string& fault) {
    using Kind = DialogAction::Kind;
    switch (action.kind) {
    case Kind::set_text: {
        HWND control = GetDlgItem(dialog, action.control);
        if (!control) break;
        send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(action.text.c_str()));
        return true;
    }
    case Kind::press: {
        HWND button = GetDlgItem(dialog, action.control);
        if (!button) break;
        if (!IsWindowEnabled(button)) {
            fault = "button " + std::to_string(action.control) + " is disabled";
            return false;
        }
        // Posted: the press may open a nested modal dialog, whose loop runs
        // on the plug-in's thread while the host goes on answering.
        PostMessageA(button, BM_CLICK, 0, 0);
        return true;
    }
    case Kind::pick_tree: {
        HWND tree = child_of_class(dialog, WC_TREEVIEWA);
        if (!tree) break;
        return pick_tree_path(tree, action.text, fault);
    }
    case Kind::pick_list:
    case Kind::open_list: {
        HWND list = child_of_class(dialog, WC_LISTVIEWA);
        if (!list) break;
        const int index = find_list_item(list, action.text);
        if (index < 0) {
            fault = "no list item \"" + action.text + "\"";
            return false;
        }
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
        if (action.kind == Kind::open_list) {
            NMITEMACTIVATE activate{};
            activate.hdr.hwndFrom = list;
            activate.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
            activate.hdr.code = NM_DBLCLK;
            activate.iItem = index;
            send(dialog, WM_NOTIFY, activate.hdr.idFrom, reinterpret_cast<LPARAM>(&activate));
        }
        return true;
    }
    case Kind::choose_folder:
        send(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(action.text.c_str()));
        return true;
    case Kind::picture:
        return save_window_png(dialog, action.text, fault);
    case Kind::inspect:
        if (action.check) action.check(dialog);
        return true;
    }
    fault = "no control " + std::to_string(action.control) + " for this action";
    return false;
}

}  // namespace

void queue_dialog_action(DialogAction action) { answers().queue.push_back(std::move(action)); }
std::size_t pending_dialog_actions() { return answers().queue.size(); }
const std::vector<std::string>& dialog_faults() { return answers().faults; }
const std::vector<std::string>& unanswered_dialogs() { return answers().unanswered; }
void refuse_function_definitions(bool refuse) { answers().refuse_defun = refuse; }
bool function_definitions_refused() { return answers().refuse_defun; }

void reset_dialog_answers() { answers() = Answers{}; }

void answer_dialogs(DWORD thread_id) {
    Answers& state = answers();
    for (;;) {
        HWND dialog = active_dialog(thread_id);
        if (!dialog) {
            state.idle_dialog = nullptr;
            return;
        }
        const std::string caption = caption_of(dialog);
        if (!state.queue.empty() && (state.queue.front().caption == "*" || state.queue.front().caption == caption)) {
            DialogAction action = std::move(state.queue.front());
            state.queue.pop_front();
            std::string fault;
            if (!perform(action, dialog, fault)) state.faults.push_back("dialog \"" + caption + "\": " + fault);
            state.idle_dialog = nullptr;
            // A posted press takes effect on the plug-in's thread; look again at the next wake.
            if (action.kind == DialogAction::Kind::press) return;
            continue;
        }
        // No action for this dialog: give a posted press time to close it, then cancel it.
        if (state.idle_dialog != dialog) {
            state.idle_dialog = dialog;
            state.idle_since = GetTickCount();
            return;
        }
        if (GetTickCount() - state.idle_since < kUnansweredGraceMs) return;
        state.unanswered.push_back(caption);
        if (!state.queue.empty())
            state.faults.push_back("dialog \"" + caption + "\" shown while \"" + state.queue.front().caption +
                                   "\" was awaited");
        state.queue.clear();  // the answers no longer fit what the plug-in shows
        state.idle_dialog = nullptr;
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
}

bool save_window_png(HWND window, const std::string& path, std::string& error) {
    RECT frame{};
    if (!GetWindowRect(window, &frame)) {
        error = "no window to picture";
        return false;
    }
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    support::unique_hdc memory(CreateCompatibleDC(screen));
    support::unique_hbitmap bitmap(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    if (!memory || !bitmap) {
        error = "cannot make a bitmap for the window";
        return false;
    }
    // Painted again now, frame and controls, on the window's own thread (the
    // paint messages are sent there and waited for); then copied from the
    // window's own drawing surface, not from the screen, which Wine updates
    // from that surface a little later.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    HDC window_dc = GetWindowDC(window);
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    const BOOL copied = window_dc && BitBlt(memory.get(), 0, 0, width, height, window_dc, 0, 0, SRCCOPY);
    SelectObject(memory.get(), old);
    if (window_dc) ReleaseDC(window, window_dc);
    if (!copied) {
        error = "cannot copy the window";
        return false;
    }
    return save_bitmap_png(bitmap.get(), path, error);
}

}  // namespace host
