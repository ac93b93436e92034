// Answers the message boxes a call under test shows in this process (pressing
// OK) and remembers their captions and texts.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/core/guarded_call.h"

namespace tessik::testing {

// One box as the watcher found it: its caption, the longest text among its static controls, and
// whether one of them is a visible icon.
struct SeenMessageBox {
    std::string caption;
    std::string text;
    bool has_icon = false;
};

// The thread starts in the constructor's initialiser, so thread_ must stay declared after mutex_,
// seen_ and stop_: members are built in order of declaration, and the thread's first sweep already
// uses them.
class MessageBoxWatcher {
public:
    MessageBoxWatcher() : thread_([this] { Watch(); }) {}
    // Stopping waits for the sweep in progress: at most the 20 ms pause, plus up to 2 s for each
    // box that is slow to close.
    ~MessageBoxWatcher() {
        stop_ = true;
        thread_.join();
    }
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // Returns a copy made under the lock, so callers can read it while the thread still appends.
    std::vector<SeenMessageBox> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    // Passed through EnumWindows's LPARAM: the watcher to record into, and this process's id, so
    // that boxes of other processes are left alone.
    struct Search {
        MessageBoxWatcher* watcher;
        DWORD process;
    };

    static BOOL CALLBACK OnChild(HWND child, LPARAM param) {
        return support::GuardedCall(BOOL{FALSE}, [&]() -> BOOL { return TakeChild(child, param); });
    }
    // Only Static children count. Among their texts the longest is kept as the box's message, so a
    // short label never replaces a longer message, whatever order the children come in.
    static BOOL TakeChild(HWND child, LPARAM param) {
        auto* box = reinterpret_cast<SeenMessageBox*>(param);
        char class_name[32] = "";
        GetClassNameA(child, class_name, sizeof class_name);
        if (lstrcmpiA(class_name, "Static") != 0) return TRUE;
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            // A box without an icon may keep a hidden icon control.
            if (IsWindowVisible(child)) box->has_icon = true;
            return TRUE;
        }
        char text[2048] = "";
        GetWindowTextA(child, text, sizeof text);
        if (std::string(text).size() > box->text.size()) box->text = text;
        return TRUE;
    }

    static BOOL CALLBACK OnTopLevel(HWND window, LPARAM param) {
        return support::GuardedCall(BOOL{FALSE}, [&]() -> BOOL { return TakeTopLevel(window, param); });
    }
    static BOOL TakeTopLevel(HWND window, LPARAM param) {
        auto* search = reinterpret_cast<Search*>(param);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char class_name[32] = "";
        GetClassNameA(window, class_name, sizeof class_name);
        if (process != search->process || std::string(class_name) != "#32770" || !IsWindowVisible(window))
            return TRUE;
        SeenMessageBox box;
        char caption[256] = "";
        GetWindowTextA(window, caption, sizeof caption);
        box.caption = caption;
        EnumChildWindows(window, OnChild, reinterpret_cast<LPARAM>(&box));
        {
            std::lock_guard<std::mutex> lock(search->watcher->mutex_);
            search->watcher->seen_.push_back(box);
        }
        // OK is posted, not sent, so this thread never runs inside the box's own message loop; the
        // wait below then gives the box up to 200 x 10 ms = 2 s to go.
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        // Wait until the box is gone, so that it is counted once.
        for (int i = 0; i < 200 && IsWindow(window) && IsWindowVisible(window); ++i) Sleep(10);
        return TRUE;
    }

    void Watch() {
        Search search{this, GetCurrentProcessId()};
        while (!stop_) {
            EnumWindows(OnTopLevel, reinterpret_cast<LPARAM>(&search));
            Sleep(20);
        }
    }

    std::mutex mutex_;
    std::vector<SeenMessageBox> seen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tessik::testing
