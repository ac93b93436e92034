// Answers the message boxes of the calling thread (OK) as soon as they are up,
// and keeps their texts. Unlike MessageBoxWatcher it needs no polling thread,
// and it can act while a box is up, in the middle of a conversion.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/win/guarded_entry.h"

namespace tessik::testing {

class MessageBoxAnswerer {
public:
    // `on_box` runs while each box is up, before it is answered.
    explicit MessageBoxAnswerer(std::function<void()> on_box = {}) : on_box_(std::move(on_box)) {
        current_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, OnEvent, nullptr, GetCurrentThreadId());
    }
    ~MessageBoxAnswerer() {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
    bool hooked() const { return hook_ != nullptr; }
    std::vector<std::string> TakeTexts() { return std::move(texts_); }

private:
    static BOOL CALLBACK OnChild(HWND child, LPARAM param) {
        return support::GuardedCall(BOOL{FALSE}, [&]() -> BOOL {
            char text[1024] = "";
            GetWindowTextA(child, text, sizeof text);
            auto* longest = reinterpret_cast<std::string*>(param);
            if (std::string(text).size() > longest->size()) *longest = text;
            return TRUE;
        });
    }
    static LRESULT CALLBACK OnEvent(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HCBT_ACTIVATE && current_) {
            HWND box = reinterpret_cast<HWND>(wparam);
            char class_name[16] = "";
            GetClassNameA(box, class_name, sizeof class_name);
            if (lstrcmpA(class_name, "#32770") == 0) {
                support::GuardedRun([&] {
                    std::string text;
                    EnumChildWindows(box, OnChild, reinterpret_cast<LPARAM>(&text));
                    current_->texts_.push_back(text);
                    if (current_->on_box_) current_->on_box_();
                });
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline MessageBoxAnswerer* current_ = nullptr;
    std::function<void()> on_box_;
    HHOOK hook_ = nullptr;
    std::vector<std::string> texts_;
};

}  // namespace tessik::testing
