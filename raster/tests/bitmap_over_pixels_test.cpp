/*
 * Checks that a BitmapOverPixels pair frees its bitmap before its pixels however it loses them,
 * using an owner that appends its name to a shared log when freed. Each case runs in its own
 * function, so every destructor has run when the log is compared; a "| " written inside marks
 * which frees come before the function ends and which come at scope exit.
 */
#include "raster/core/bitmap_over_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace raster {
namespace {

// An owner that notes in a shared log when what it holds is freed.
std::string g_log;

struct Recorded {
    std::string name;  // empty: holds nothing
    Recorded() = default;
    explicit Recorded(std::string n) : name(std::move(n)) {}
    // Moving empties the source, so each name is logged once however often it moves.
    Recorded(Recorded&& other) noexcept : name(std::exchange(other.name, {})) {}
    Recorded& operator=(Recorded&& other) noexcept {
        if (this != &other) reset(), name = std::exchange(other.name, {});
        return *this;
    }
    ~Recorded() { reset(); }
    void reset() {
        if (!name.empty()) g_log += name + " ";
        name.clear();
    }
};

using Pair = BitmapOverPixels<Recorded, Recorded>;

Pair Make(const char* which) {
    Pair pair;
    pair.Replace(Recorded(std::string("bitmap-") + which), Recorded(std::string("pixels-") + which));
    return pair;
}

// Every way a pair goes frees the bitmap before the pixels under it.
TEST(BitmapOverPixelsTest, TheBitmapGoesBeforeItsPixelsOnEveryPath) {
    const struct {
        const char* what;
        void (*run)();
        const char* freed;
    } cases[] = {
        {"destroyed", [] { Pair pair = Make("a"); }, "bitmap-a pixels-a "},
        {"cleared", [] { Pair pair = Make("a"); pair.Clear(); g_log += "| "; }, "bitmap-a pixels-a | "},
        {"moved over", [] { Pair pair = Make("a"); pair = Make("b"); g_log += "| "; }, "bitmap-a pixels-a | bitmap-b pixels-b "},
        {"given new contents",
         [] { Pair pair = Make("a"); pair.Replace(Recorded("bitmap-b"), Recorded("pixels-b")); g_log += "| "; },
         "bitmap-a pixels-a | bitmap-b pixels-b "},
        {"moved from, then destroyed", [] { Pair pair = Make("a"); Pair taken(std::move(pair)); g_log += "| "; },
         "| bitmap-a pixels-a "},
        {"shifted down a row of slots",
         [] {
             Pair slots[3] = {Make("a"), Make("b"), Make("c")};
             Pair victim = std::move(slots[0]);
             // Each moved-from slot is empty, so nothing is logged until scope exit. Slots then go
             // in reverse order: slot 2 is empty, slot 1 holds c and slot 0 holds b, so c is
             // logged before b.
             for (int i = 0; i + 1 < 3; ++i) slots[i] = std::move(slots[i + 1]);
             slots[2] = Pair{};
             victim.Clear();
             g_log += "| ";
         },
         "bitmap-a pixels-a | bitmap-c pixels-c bitmap-b pixels-b "},
    };
    for (const auto& test : cases) {
        g_log.clear();
        test.run();
        EXPECT_EQ(g_log, test.freed) << test.what;
    }
}

}  // namespace
}  // namespace raster
