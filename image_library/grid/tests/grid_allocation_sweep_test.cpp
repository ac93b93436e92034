// Every main path of the grid's core with the 1st, 2nd, 3rd ... allocation
// failing: each run ends in the documented failure or in success, nothing
// escapes, and a failed run leaves every cell's text as it was. Leaks are the
// leak sanitizer's to find at the end of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/grid_controller.h"
#include "image_library/grid/tests/grid_test_platform.h"
#include "support/core/guarded_call.h"
#include "support/testing/allocation_faults.h"

namespace zandor::grid {
namespace {

class SweptGrid : public GridController {
public:
    SweptGrid() {
        Viewport viewport;
        viewport.client = {400, 300};
        SetViewport(viewport);
        SetRowCount(12);
        SetColumnCount(5);
        SetFixedRowCount(1);
        SetFixedColumnCount(1);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 5; ++c) SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c) + " text");
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int r = 0; r < GetRowCount(); ++r)
            for (int c = 0; c < GetColumnCount(); ++c) texts.push_back(GetItemText(r, c));
        return texts;
    }
    bool PutTextOnClipboard(const std::string& text) override {
        clipboard = text;
        return true;
    }
    bool ReadClipboardText(const TextBlockReader& read) override { return read(clipboard.data(), clipboard.size()); }
    EditorHandle OpenEditor(CGridCellBase&, std::int32_t, std::int32_t, Rect, Point, std::uint32_t,
                            std::uint32_t) override {
        editor_names.push_back("editor");  // the window side allocates too
        return &editor_names.back();
    }
    void CloseEditor(EditorHandle) override {}

    std::string clipboard;
    std::vector<std::string> editor_names;
};

// Outcome of one run: what the call answered, and whether anything escaped it.
struct Outcome {
    bool result = false;
    bool escaped = false;
};

template <typename Operation>
Outcome RunGuarded(Operation&& operation) {
    Outcome outcome;
    outcome.escaped = !support::GuardedRun([&] { outcome.result = operation(); });
    return outcome;
}

struct Path {
    const char* name;
    // Prepares a grid; the operation then runs on it; `escape_allowed` for the
    // message handlers, whose failures the window procedure's guard answers.
    bool escape_allowed;
    std::function<void(SweptGrid&)> prepare;  // before the counter is armed
    std::function<bool(SweptGrid&)> operation;
    // Checks a failed run beyond "texts unchanged" (may be empty).
    std::function<void(SweptGrid&, long)> after_failure;
};

TEST(GridAllocationSweep, EveryPathFailsCleanlyAtEveryAllocation) {
    testing::FakePlatform platform;
    const Path paths[] = {
        {"set the row count", false, nullptr, [](SweptGrid& g) { return g.SetRowCount(300); },
         [](SweptGrid& g, long n) { EXPECT_EQ(g.GetRowCount(), 12) << n; }},
        {"set the column count", false, nullptr, [](SweptGrid& g) { return g.SetColumnCount(9); },
         [](SweptGrid& g, long n) { EXPECT_EQ(g.GetColumnCount(), 5) << n; }},
        {"paste", false,
         [](SweptGrid& g) {
             g.clipboard = "1,2\n3\t4\nfive,six,seven,eight,nine\n";
             g.SetFocusCell({2, 1});
         },
         [](SweptGrid& g) { return g.Paste(); },
         nullptr},
        {"copy", false, [](SweptGrid& g) { g.SetSelectedRange({1, 1, 6, 4}); },
         [](SweptGrid& g) { return g.Copy(); },
         nullptr},
        {"cut", false, [](SweptGrid& g) { g.SetSelectedRange({1, 1, 6, 4}); },
         [](SweptGrid& g) { return g.Cut(); },
         nullptr},
        {"sort", false, nullptr, [](SweptGrid& g) { return g.SortItems(2, false); }, nullptr},
        {"start and end an edit", true,
         [](SweptGrid& g) {
             g.SetFocusCell({3, 2});
             g.editor_names.reserve(4);
         },
         [](SweptGrid& g) {
             if (!g.EditCell(3, 2, Point{-1, -1}, 'x')) return false;
             g.OnEndInPlaceEdit(3, 2, "a new text long enough to need memory of its own", 0);
             // Compared where it lies: the check itself must not allocate.
             return g.GetCell(3, 2)->GetText() == std::string_view("a new text long enough to need memory of its own");
         },
         [](SweptGrid& g, long n) {
             EXPECT_FALSE(g.GetCell(3, 2)->IsEditing()) << n;
         }},
    };
    for (const Path& path : paths) {
        // Arm around the operation only: the grid is made with memory to spare.
        long points = 0;
        for (long nth = 1;; ++nth) {
            SweptGrid grid;
            if (path.prepare) path.prepare(grid);
            const std::vector<std::string> before = grid.Texts();
            CompanionsFailAllocation(nth);
            const Outcome outcome = RunGuarded([&] { return path.operation(grid); });
            const bool injected = CompanionsAllocationFailureInjected() != 0;
            CompanionsFailAllocation(0);
            if (!injected) {
                EXPECT_TRUE(outcome.result) << path.name << ": the clean run succeeds";
                EXPECT_FALSE(outcome.escaped) << path.name;
                points = nth - 1;
                break;
            }
            if (!path.escape_allowed) EXPECT_FALSE(outcome.escaped) << path.name << " at allocation " << nth;
            if (!outcome.result) EXPECT_EQ(grid.Texts(), before) << path.name << " at allocation " << nth;
            if (path.after_failure && !outcome.result) path.after_failure(grid, nth);
            ASSERT_LT(nth, 100000) << path.name;
        }
        EXPECT_GT(points, 0) << path.name;
        std::printf("[ swept    ] %s: %ld failure points\n", path.name, points);
    }
}

}  // namespace
}  // namespace zandor::grid
