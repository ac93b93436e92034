// Under Wine: the block browser opened on folders of 1,000 and 10,000
// drawings (copies of corpus drawings with large previews: 704 x 448 and
// 592 x 448 8-bit, 256 x 160 32-bit, PNG), timed from the command's start:
// until the dialog is shown, until the first screenful shows its pictures,
// and, scrolling down a screen at a time, until each screen shows its
// pictures; with the process's memory. This program is dravik.exe, so that
// Grimbal.dll binds to it.
// The times are taken where they happen, on the browser's thread, by hooks
// on that thread: the dialog's first paint, and each item's picture as the
// list asks for it while it draws (the first time it gets a picture that is
// not the neutral cell). The host's thread, which finds the dialog only
// every 25 ms, only waits for them.
//   dravik.exe [GRIMBAL_FOLDER] [COUNTS...]     (default: dist, 1000 10000)
// Environment: GRIMBAL_RUNS (runs per count, 2), GRIMBAL_SCROLL=0 (no scrolling),
// GRIMBAL_TRACE=1 (every message and picture logged), GRIMBAL_PICTURES=PREFIX
// (the browser saved as PREFIX-COUNT-first.png and, five screens down, -scrolled.png).
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <mutex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/application_link.h"
#include "host/host_control.h"
#include "host/plugin_dialogs.h"
#include "support/core/guarded_call.h"

namespace {

const char* const kCorpusDrawings[] = {
    "AC1024_libredwg_2010_Leader.dwg",     "AC1021_libredwg_2007_Constraints.dwg", "AC1021_libredwg_2007_ATMOS-DC22S.dwg",
    "AC1032_libredwg_sample_2018.dwg",     "AC1027_libredwg_2013_Leader.dwg",
};

std::string corpus_path(const char* name) {
    std::string path = std::string("Z:") + COMPANIONS_CORPUS + "/dwg/" + name;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A folder of `count` drawings: links to the corpus files where the file
// system has them (no disk taken), copies otherwise.
std::string make_folder(int count) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "grimbal-listing-" + std::to_string(count);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\drawing%05d.dwg", i);
        const std::string file = folder + name;
        if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        const std::string source = corpus_path(kCorpusDrawings[i % 5]);
        if (!CreateHardLinkA(file.c_str(), source.c_str(), nullptr)) CopyFileA(source.c_str(), file.c_str(), TRUE);
    }
    return folder;
}

double now_ms() {
    LARGE_INTEGER frequency{}, counter{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * double(counter.QuadPart) / double(frequency.QuadPart);
}

// What the hooks on the browser's thread saw, in ms since the command's start.
struct PaintTrace {
    std::mutex mutex;
    double start = 0;
    double dialog_painted = 0;        // the first WM_PAINT after WM_INITDIALOG, taken from the queue or sent
    double init_started = 0;          // WM_INITDIALOG sent (the dialog and its controls made)
    double init_done = 0;             // WM_INITDIALOG answered
    std::vector<double> picture_at;   // per item: first time the list got a picture for it
    int cells_ready_messages = 0;     // the reader's messages taken
    // With GRIMBAL_TRACE=1: every message taken and every picture given, for finding where the time goes.
    bool log_events = false;
    std::vector<std::string> events;
};
PaintTrace trace;
HWND traced_list = nullptr;

constexpr UINT kCellsReadyMessage = WM_APP + 1;
constexpr int kFileListId = 1003;

LRESULT CALLBACK BeforeSentMessage(int code, WPARAM wparam, LPARAM lparam) {
    support::GuardedRun([&] {
        if (code != HC_ACTION) return;
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lparam);
        std::lock_guard lock(trace.mutex);
        if (trace.log_events && (sent.message == WM_NCCREATE || sent.message == WM_INITDIALOG)) {
            char line[96];
            std::snprintf(line, sizeof line, "%8.1f %s sent to control %d", now_ms() - trace.start,
                          sent.message == WM_NCCREATE ? "WM_NCCREATE" : "WM_INITDIALOG", GetDlgCtrlID(sent.hwnd));
            trace.events.push_back(line);
        }
        if (sent.message != WM_INITDIALOG && sent.message != WM_PAINT) return;
        if (sent.message == WM_INITDIALOG && trace.init_started == 0) trace.init_started = now_ms() - trace.start;
        if (sent.message == WM_PAINT && trace.dialog_painted == 0 && trace.init_done != 0)
            trace.dialog_painted = now_ms() - trace.start;
    });
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK AfterSentMessage(int code, WPARAM wparam, LPARAM lparam) {
    support::GuardedRun([&] {
        if (code != HC_ACTION) return;
        const auto& sent = *reinterpret_cast<const CWPRETSTRUCT*>(lparam);
        if (sent.message == WM_INITDIALOG) {
            std::lock_guard lock(trace.mutex);
            if (trace.init_done == 0) trace.init_done = now_ms() - trace.start;
            return;
        }
        if (sent.message != WM_NOTIFY || !sent.lParam) return;
        const auto& header = *reinterpret_cast<const NMHDR*>(sent.lParam);
        if (header.idFrom != kFileListId || (header.code != LVN_GETDISPINFOA && header.code != LVN_GETDISPINFOW)) return;
        // The item part is laid out alike in both forms.
        const LVITEMA& item = reinterpret_cast<const NMLVDISPINFOA&>(header).item;
        if (!(item.mask & LVIF_IMAGE) || item.iImage == 0 || item.iItem < 0) return;
        // The host's thread asks the list only for places, which ask for no picture.
        std::lock_guard lock(trace.mutex);
        if (static_cast<std::size_t>(item.iItem) >= trace.picture_at.size()) return;
        double& at = trace.picture_at[static_cast<std::size_t>(item.iItem)];
        if (at == 0) at = now_ms() - trace.start;
        if (trace.log_events) {
            char line[96];
            std::snprintf(line, sizeof line, "%8.1f picture of item %d: %d", now_ms() - trace.start, item.iItem, item.iImage);
            trace.events.push_back(line);
        }
    });
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK OnMessageTaken(int code, WPARAM wparam, LPARAM lparam) {
    support::GuardedRun([&] {
        if (code != HC_ACTION || wparam != PM_REMOVE) return;
        const MSG& message = *reinterpret_cast<const MSG*>(lparam);
        std::lock_guard lock(trace.mutex);
        if (message.message == kCellsReadyMessage) ++trace.cells_ready_messages;
        if (trace.log_events) {
            char line[96];
            std::snprintf(line, sizeof line, "%8.1f message %04x to control %d", now_ms() - trace.start, message.message,
                          message.hwnd ? GetDlgCtrlID(message.hwnd) : -1);
            trace.events.push_back(line);
        }
        if (message.message == WM_PAINT && trace.dialog_painted == 0 && trace.init_done != 0)
            trace.dialog_painted = now_ms() - trace.start;
    });
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Hooks on the browser's thread for one run.
class ThreadHooks {
public:
    explicit ThreadHooks(DWORD thread)
        : before_(SetWindowsHookExA(WH_CALLWNDPROC, BeforeSentMessage, nullptr, thread)),
          sent_(SetWindowsHookExA(WH_CALLWNDPROCRET, AfterSentMessage, nullptr, thread)),
          taken_(SetWindowsHookExA(WH_GETMESSAGE, OnMessageTaken, nullptr, thread)) {}
    ~ThreadHooks() {
        if (before_) UnhookWindowsHookEx(before_);
        if (sent_) UnhookWindowsHookEx(sent_);
        if (taken_) UnhookWindowsHookEx(taken_);
    }
    ThreadHooks(const ThreadHooks&) = delete;
    ThreadHooks& operator=(const ThreadHooks&) = delete;
    bool installed() const { return before_ && sent_ && taken_; }

private:
    HHOOK before_, sent_, taken_;
};

// The process's working set (Wine does not count private bytes).
double private_mb() {
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return double(memory.WorkingSetSize) / (1024.0 * 1024.0);
}

bool visible(HWND list, int item, const RECT& client) {
    RECT rect{};
    rect.left = LVIR_ICON;
    if (!SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect))) return false;
    RECT overlap{};
    return IntersectRect(&overlap, &rect, &client) != FALSE;
}

// The items on screen, looked for from `from` on (they follow each other in the list's order).
std::vector<int> visible_items(HWND list, int from, int count) {
    RECT client{};
    GetClientRect(list, &client);
    std::vector<int> items;
    for (int item = std::max(0, from); item < count; ++item) {
        if (visible(list, item, client)) items.push_back(item);
        else if (!items.empty()) break;
    }
    return items;
}

// Waits until the list has drawn every item with a picture (image 0 is the
// neutral cell of a drawing not read yet); the time, since `start`, at which
// the last of them was drawn so.
double wait_for_pictures(const std::vector<int>& items, double start) {
    for (;;) {
        double last = 0;
        bool all = true;
        {
            std::lock_guard lock(trace.mutex);
            for (int item : items) {
                const double at = trace.picture_at[static_cast<std::size_t>(item)];
                all = all && at != 0;
                last = std::max(last, at + trace.start);
            }
        }
        if (all) return std::max(0.0, last - start);
        if (now_ms() - start > 30000) return -1;
        // Waiting as a host's thread waits: messages sent to its windows (the
        // dialog's owner) are answered meanwhile.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void save_picture(HWND browser, int count, const char* moment) {
    const char* prefix = std::getenv("GRIMBAL_PICTURES");
    if (!prefix || !*prefix) return;
    std::string error;
    const std::string path = std::string(prefix) + "-" + std::to_string(count) + "-" + moment + ".png";
    if (!host::save_window_png(browser, path, error)) std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
}

void run(host::Application* grimbal, const std::string& folder, int count) {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Veltrana\\Dravik\\Grimbal");
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Veltrana\\Dravik\\Grimbal\\DV_BLKGETDIR", 0, nullptr, 0, KEY_WRITE,
                    nullptr, &key, nullptr);
    RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
    host::reset();
    const double memory_before = private_mb();
    double start = 0, polled = 0, shown = 0, first_screen = 0, memory_shown = 0, memory_end = 0, scrolled = 0;
    std::vector<double> screens;
    int items = 0, first_count = 0;
    host::DialogAction look;
    look.caption = "*";
    look.kind = host::DialogAction::Kind::inspect;
    look.check = [&](HWND browser) {
        polled = now_ms() - start;
        HWND list = GetDlgItem(browser, kFileListId);
        items = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        const bool owner_data = (GetWindowLongA(list, GWL_STYLE) & LVS_OWNERDATA) != 0;
        // A list of its own items was filled, pictures and all, before the dialog showed.
        // The browser arranges its list before it first paints: the places asked for are those shown.
        const std::vector<int> first_items = owner_data ? visible_items(list, 0, items) : std::vector<int>{};
        first_count = static_cast<int>(first_items.size());
        first_screen = owner_data ? wait_for_pictures(first_items, start) : polled;
        save_picture(browser, count, "first");
        {
            std::lock_guard lock(trace.mutex);
            shown = trace.dialog_painted;
        }
        memory_shown = private_mb() - memory_before;
        if (!owner_data || (std::getenv("GRIMBAL_SCROLL") && std::atoi(std::getenv("GRIMBAL_SCROLL")) == 0)) {
            memory_end = memory_shown;
            return;
        }
        const double scroll_start = now_ms();
        RECT client{};
        GetClientRect(list, &client);
        int first = 0;
        for (;;) {
            const double moved = now_ms();
            SendMessageA(list, LVM_SCROLL, 0, client.bottom - 8);
            std::vector<int> on_screen = visible_items(list, first, items);
            if (on_screen.empty() || on_screen.front() == first) break;
            first = on_screen.front();
            screens.push_back(wait_for_pictures(on_screen, moved));
            if (screens.size() == 5) save_picture(browser, count, "scrolled");
            std::lock_guard lock(trace.mutex);
            if (trace.log_events) {
                char line[96];
                std::snprintf(line, sizeof line, "%8.1f scrolled to items %d to %d: %.1f ms", moved - start, on_screen.front(),
                              on_screen.back(), screens.back());
                trace.events.push_back(line);
            }
        }
        scrolled = now_ms() - scroll_start;
        memory_end = private_mb() - memory_before;
    };
    host::queue_dialog_action(look);
    host::DialogAction cancel;
    cancel.caption = "*";
    cancel.kind = host::DialogAction::Kind::press;
    cancel.control = IDCANCEL;
    host::queue_dialog_action(cancel);
    {
        std::lock_guard lock(trace.mutex);
        trace.dialog_painted = trace.init_started = trace.init_done = 0;
        trace.picture_at.assign(static_cast<std::size_t>(count), 0.0);
        trace.cells_ready_messages = 0;
        trace.log_events = std::getenv("GRIMBAL_TRACE") && std::atoi(std::getenv("GRIMBAL_TRACE")) == 1;
        trace.events.clear();
    }
    const ThreadHooks hooks(grimbal->thread_id());
    if (!hooks.installed()) std::fprintf(stderr, "no hooks on the browser's thread\n");
    start = now_ms();
    {
        std::lock_guard lock(trace.mutex);
        trace.start = start;
    }
    grimbal->invoke("c:InsBlk");
    for (const std::string& event : trace.events) std::printf("%s\n", event.c_str());
    std::sort(screens.begin(), screens.end());
    const double median = screens.empty() ? 0 : screens[screens.size() / 2];
    const double worst = screens.empty() ? 0 : screens.back();
    const auto slow = std::count_if(screens.begin(), screens.end(), [](double ms) { return ms > 100; });
    std::printf("%5d drawings (%d listed): made %.0f ms, initialised %.0f ms, shown %.0f ms (found %.0f ms), first screenful (%d items) %.0f ms; "
                "%zu screens scrolled in %.0f ms, each shown after median %.0f ms, worst %.0f ms, %d over 100 ms; %d reader messages; "
                "memory +%.1f MB when shown, +%.1f MB at the end\n",
                count, items, trace.init_started, trace.init_done, shown, polled, first_count, first_screen, screens.size(), scrolled, median, worst,
                static_cast<int>(slow), trace.cells_ready_messages, memory_shown, memory_end);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string grimbal_folder = argc > 1 ? argv[1] : COMPANIONS_DIST;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 10000};
    std::string error;
    host::Application* grimbal = host::load_application(grimbal_folder + "/Grimbal.dll", &error);
    if (!grimbal) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int count : counts) {
        const std::string folder = make_folder(count);
        for (int run_number = 0; run_number < (std::getenv("GRIMBAL_RUNS") ? std::atoi(std::getenv("GRIMBAL_RUNS")) : 2); ++run_number) run(grimbal, folder, count);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Veltrana\\Dravik\\Grimbal");
    return 0;
}
