// Lets a test's windows handle what is queued for them: a few rounds of
// dispatching, with a short pause between for what the system posts late
// (paints after a scroll, the tip's timer, a drop's follow-up).
#pragma once

#include <windows.h>

inline void PumpMessages(int rounds = 2, DWORD pause_milliseconds = 5) {
    MSG msg;
    for (int round = 0; round < rounds; ++round) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(pause_milliseconds);
    }
}
