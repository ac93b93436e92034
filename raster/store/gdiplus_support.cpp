#include "raster/store/gdiplus_support.h"

namespace palumen {

bool EnsureGdiplus() {
    // A function-local static starts it exactly once, even with several
    // threads. It is never shut down: the process's end takes it down, and
    // levels may outlive any single call.
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread on
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

}  // namespace palumen
