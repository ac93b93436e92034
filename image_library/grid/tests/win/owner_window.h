// The top-level window a test's grids live in: registered, made and shown
// with the test's own window procedure.
#pragma once

#include <windows.h>

inline HWND ShowOwnerWindow(const char* class_name, const char* title, WNDPROC procedure, RECT at) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = class_name;
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, class_name, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, at.left, at.top,
                                  at.right - at.left, at.bottom - at.top, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}
