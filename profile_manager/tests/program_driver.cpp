/*
 * Starts the program as a child process and drives it from outside by finding its visible
 * top-level windows and sending or posting window messages to them. ProgramRun owns the process
 * handle; its id is what ties window searches, and the list-view helpers' memory, to that process.
 * Text reads go through SendMessageTimeout, so a hung window yields an empty string instead of
 * blocking the test. List-view reads and selection need the process id because their LVITEMA
 * structures must live in the target's address space (RemoteMemory). The destructor cancels open
 * dialogs before falling back to termination.
 */
#include "profile_manager/tests/program_driver.h"

#include "support/win/text_encoding.h"
#include "support/core/guarded_call.h"

#include <commctrl.h>

namespace ostavel::testing {
namespace {

// Memory in another process, freed with the object.
class RemoteMemory {
public:
    // A list view reads any LVITEMA pointer it is sent in its own address space, so the structure
    // and its text buffer are committed in the target process; when the process does not open,
    // ok() stays false.
    RemoteMemory(DWORD process_id, std::size_t size)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id)) {
        if (process_) address_ = VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteMemory() {
        if (address_) VirtualFreeEx(process_.get(), address_, 0, MEM_RELEASE);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    bool ok() const { return address_ != nullptr; }
    // Offsets are relative to the remote block; the returned pointer is only meaningful inside the
    // target process.
    char* at(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(std::size_t offset, const void* data, std::size_t size) const {
        return WriteProcessMemory(process_.get(), at(offset), data, size, nullptr) != 0;
    }
    bool Read(std::size_t offset, void* data, std::size_t size) const {
        return ReadProcessMemory(process_.get(), at(offset), data, size, nullptr) != 0;
    }

private:
    support::unique_handle_t process_;
    void* address_ = nullptr;
};

struct WindowSearch {
    DWORD process_id;
    const std::string* title;  // any title when null
    std::vector<HWND> found;
};

// Callback for EnumWindows: collects every visible window of the process, matching the title
// exactly when one is given; FALSE is the value GuardedCall is handed, and a FALSE return ends the
// enumeration.
BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    return support::GuardedCall(BOOL{FALSE}, [&]() -> BOOL {
        auto* search = reinterpret_cast<WindowSearch*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == search->process_id && IsWindowVisible(window) && (!search->title || Text(window) == *search->title))
            search->found.push_back(window);
        return TRUE;
    });
}

// The first visible, enabled window of a process: the top of its modal chain.
BOOL CALLBACK FindEnabledWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<std::pair<DWORD, HWND*>*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->first && IsWindowVisible(window) && IsWindowEnabled(window)) {
        *search->second = window;
        // FALSE stops EnumWindows at this first match.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

ProgramRun::ProgramRun(const std::string& program_path, const std::string& argument) {
    // The path is quoted so that spaces in it do not split the command line; the argument follows
    // after one space.
    std::string command = "\"" + program_path + "\"";
    if (!argument.empty()) command += " " + argument;
    // The program runs in its own folder, the path up to its last backslash or slash.
    std::string folder = program_path.substr(0, program_path.find_last_of("\\/"));
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                       &info)) {
        process_.reset(info.hProcess);
        thread_.reset(info.hThread);
        id_ = info.dwProcessId;
        // Gives the program up to 10 seconds to reach its message loop before windows are looked
        // for.
        WaitForInputIdle(info.hProcess, 10000);
    }
}

ProgramRun::~ProgramRun() {
    // Nothing to close when the start failed or the program already ended.
    if (!process_ || WaitForExit(0) != STILL_ACTIVE) return;
    // Close its dialogs from the top down, as a user pressing Escape would.
    for (int round = 0; round < 20 && WaitForExit(0) == STILL_ACTIVE; ++round) {
        HWND active = nullptr;
        std::pair<DWORD, HWND*> context(id_, &active);
        EnumWindows(&FindEnabledWindow, reinterpret_cast<LPARAM>(&context));
        // IDCANCEL closes the topmost dialog; the next round finds the one below it.
        if (active) PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
        WaitForExit(300);
    }
    // Worst case is about 20 × 300 ms plus 2 s before the process is ended with exit code 1.
    if (WaitForExit(2000) == STILL_ACTIVE) TerminateProcess(process_.get(), 1);
}

DWORD ProgramRun::WaitForExit(DWORD milliseconds) const {
    // Returns 0, not STILL_ACTIVE, when no process was started.
    if (!process_) return 0;
    WaitForSingleObject(process_.get(), milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

std::vector<HWND> ProgramRun::Windows(const std::string& title) const {
    WindowSearch search{id_, &title, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> ProgramRun::VisibleWindows() const {
    WindowSearch search{id_, nullptr, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ProgramRun::WaitForWindow(const std::string& title, const std::vector<HWND>& skip, DWORD milliseconds) const {
    DWORD start = GetTickCount();
    // The do-while scans at least once even with a zero timeout; the unsigned tick difference
    // stays correct when GetTickCount wraps.
    do {
        for (HWND window : Windows(title)) {
            bool skipped = false;
            // A window counts as new only when it is absent from `skip`, so a second dialog with
            // the same title can be waited for.
            for (HWND other : skip) skipped = skipped || other == window;
            if (!skipped) return window;
        }
        Sleep(50);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

void Click(HWND dialog, int id) {
    // lParam carries the button's handle, as a real BN_CLICKED notification does; posting does not
    // wait for the dialog to handle it.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool WaitGone(HWND window, DWORD milliseconds) {
    DWORD start = GetTickCount();
    // Hidden counts as gone as well as destroyed; returns false once `milliseconds` pass with the
    // window still shown.
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(50);
    }
    return true;
}

std::string Text(HWND window) {
    // Texts longer than the buffer come back cut short.
    char buffer[2048] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 5000,
                             &length))
        return {};
    // `length` is the count of characters copied, without the terminator.
    return std::string(buffer, length);
}

std::string ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

void SetItemText(HWND dialog, int id, const std::string& text) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_BLOCK,
                        5000, &result);
}

std::string MessageText(HWND message_box) { return ItemText(message_box, 0xFFFF); }

int ListCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

int SelectedListItem(HWND list) {
    // Starting from -1 searches from the first item; the result is -1 when nothing is selected.
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void DoubleClick(HWND list, int x, int y) {
    LPARAM point = MAKELPARAM(x, y);
    // The same down, up, double-click, up order a real double-click produces.
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageA(list, WM_LBUTTONUP, 0, point);
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    PostMessageA(list, WM_LBUTTONUP, 0, point);
}

std::vector<std::string> ComboTexts(HWND combo) {
    std::vector<std::string> texts;
    DWORD_PTR count = 0;
    // A combo box that does not answer gives an empty list.
    if (!SendMessageTimeoutA(combo, CB_GETCOUNT, 0, 0, SMTO_BLOCK, 5000, &count)) return texts;
    // Asked for in UTF-16: Wine hands a combo box's text to another process as UTF-16 even when asked in ANSI.
    for (int index = 0; index < static_cast<int>(count); ++index) {
        wchar_t text[1024] = {};
        DWORD_PTR length = 0;
        SendMessageTimeoutW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000, &length);
        texts.push_back(support::wide_to_ansi(text));
    }
    return texts;
}

std::vector<std::string> ListTexts(HWND list, DWORD process_id) {
    std::vector<std::string> texts;
    constexpr std::size_t kTextSize = 512;
    RemoteMemory memory(process_id, sizeof(LVITEMA) + kTextSize);
    if (!memory.ok()) return texts;
    for (int index = 0, count = ListCount(list); index < count; ++index) {
        LVITEMA item{};
        item.iSubItem = 0;
        // The text buffer follows the structure in the same remote block, so one allocation serves
        // every item.
        item.pszText = memory.at(sizeof(LVITEMA));
        item.cchTextMax = kTextSize;
        // The structure is written again for each item, restoring pszText and cchTextMax before
        // each request.
        memory.Write(0, &item, sizeof(item));
        auto length = SendMessageA(list, LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(memory.at(0)));
        char text[kTextSize] = {};
        memory.Read(sizeof(LVITEMA), text, sizeof(text) - 1);
        // The returned count of copied characters sizes the string; a negative or zero result
        // gives an empty entry.
        texts.emplace_back(text, static_cast<std::size_t>(length > 0 ? length : 0));
    }
    return texts;
}

bool SelectListItem(HWND list, DWORD process_id, int index) {
    RemoteMemory memory(process_id, sizeof(LVITEMA));
    if (!memory.ok()) return false;
    LVITEMA item{};
    // Only the bits in stateMask change: the item becomes selected and focused, other items'
    // states are left as they are.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    memory.Write(0, &item, sizeof(item));
    // True when the list view reports the state change done.
    return SendMessageA(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(memory.at(0))) != 0;
}

}  // namespace ostavel::testing
