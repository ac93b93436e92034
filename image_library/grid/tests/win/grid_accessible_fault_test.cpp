// A reader's calls while memory runs out: each allocation of ours on the way
// fails in turn, and the call answers E_OUTOFMEMORY (never success with a
// missing or partial answer), leaves the grid as it was, and the next call
// works. The system's own allocations (COM, oleacc) are not counted.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image_library/grid/win/grid_ctrl.h"
#include "support/testing/allocation_faults.h"

namespace zandor::grid {
namespace {

// Created on first call and kept for the rest of the run; the class is registered once with it.
// The grid needs a visible parent window.
HWND Host() {
    static HWND host = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GridAccessibleFaultHost";
        RegisterClassA(&wc);
        return CreateWindowExA(0, wc.lpszClassName, "faults", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 500,
                               300, nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return host;
}

// Builds the VT_I4 VARIANT that IAccessible methods take child ids in.
VARIANT Id(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

TEST(AccessibleGridAllocationFailures, EveryFailedAllocationIsOutOfMemory) {
    auto grid = std::make_unique<CGridCtrl>(12, 5, 1, 1);
    ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 480, 280}, Host(), 9));
    // Every cell gets its own text, so names and descriptions have content to build.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 5; ++c) grid->SetItemText(r, c, "cell text " + std::to_string(r) + "/" + std::to_string(c));
    // Selection of rows 2..3 by columns 1..2 (4 cells) and focus at (2, 1), set before the sweeps
    // so the end of the test can check that no failed call changed them.
    grid->SetSelectedRange({2, 1, 3, 2});
    grid->SetFocusCell({2, 1});
    SetFocus(grid->GetSafeHwnd());
    IAccessible* table = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(grid->GetSafeHwnd(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&table)),
              S_OK);
    IDispatch* row_dispatch = nullptr;
    // The row object is child 3 of the table, fetched once outside the sweeps and reused by the
    // operations.
    ASSERT_EQ(table->get_accChild(Id(3), &row_dispatch), S_OK);
    IAccessible* row = nullptr;
    ASSERT_EQ(row_dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&row)), S_OK);
    row_dispatch->Release();

    // Each operation frees whatever it received, so the repeated runs of a sweep do not keep
    // results.
    struct Operation {
        const char* what;
        std::function<HRESULT()> run;
    };
    const std::vector<Operation> operations = {
        {"a cell's name", [&] {
             BSTR name = nullptr;
             const HRESULT hr = row->get_accName(Id(2), &name);
             SysFreeString(name);
             return hr;
         }},
        {"a cell's headings", [&] {
             BSTR text = nullptr;
             const HRESULT hr = row->get_accDescription(Id(2), &text);
             SysFreeString(text);
             return hr;
         }},
        {"a cell's state", [&] {
             VARIANT state;
             VariantInit(&state);
             return row->get_accState(Id(2), &state);
         }},
        {"a child object", [&] {
             IDispatch* child = nullptr;
             const HRESULT hr = row->get_accChild(Id(4), &child);
             if (child) child->Release();
             return hr;
         }},
        {"the focus", [&] {
             VARIANT focus;
             VariantInit(&focus);
             const HRESULT hr = table->get_accFocus(&focus);
             VariantClear(&focus);
             return hr;
         }},
        {"the selection", [&] {
             VARIANT selection;
             VariantInit(&selection);
             const HRESULT hr = table->get_accSelection(&selection);
             VariantClear(&selection);
             return hr;
         }},
        {"navigation", [&] {
             VARIANT next;
             VariantInit(&next);
             const HRESULT hr = row->accNavigate(NAVDIR_DOWN, Id(2), &next);
             VariantClear(&next);
             return hr;
         }},
        {"a hit test", [&] {
             long left = 0, top = 0, width = 0, height = 0;
             // The location call runs under the sweep too; only the hit test's result is returned,
             // at the cell's centre.
             row->accLocation(&left, &top, &width, &height, Id(2));
             VARIANT hit;
             VariantInit(&hit);
             const HRESULT hr = row->accHitTest(left + width / 2, top + height / 2, &hit);
             VariantClear(&hit);
             return hr;
         }},
    };
    long total = 0;
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.what);
        // Runs the operation with each of its allocations failing in turn; the callback gets the
        // index of the failed allocation and the result, which must be E_OUTOFMEMORY every time.
        const long points = support::testing::SweepAllocationFailures({}, operation.run, [&](long nth, HRESULT hr) {
            EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << nth;
        });
        // With nothing failing, the same call must succeed again.
        EXPECT_EQ(operation.run(), S_OK) << "after the sweep";
        EXPECT_GE(points, 0);
        total += points;
        std::printf("[ sweep    ] %s: %ld failure points\n", operation.what, points);
    }
    // At least one operation must have allocated, or the sweeps tested nothing.
    EXPECT_GT(total, 0);
    // After every failure the selection still holds its 4 cells and the focus is unchanged.
    EXPECT_EQ(grid->GetSelectedCount(), 4u);
    EXPECT_EQ(grid->GetFocusCell(), (CellId{2, 1}));

    // The window's answer itself: without memory for the table the system's
    // own object for the client area answers instead, never a broken one.
    const long points = support::testing::SweepAllocationFailures(
        {},
        [&] {
            IAccessible* object = nullptr;
            const HRESULT hr = AccessibleObjectFromWindow(grid->GetSafeHwnd(), static_cast<DWORD>(OBJID_CLIENT),
                                                          IID_IAccessible, reinterpret_cast<void**>(&object));
            // Role stays 0 when no object comes back or its role can't be read, and 0 fails the
            // check below.
            LONG role = 0;
            if (SUCCEEDED(hr) && object) {
                VARIANT value;
                VariantInit(&value);
                if (SUCCEEDED(object->get_accRole(Id(CHILDID_SELF), &value)) && value.vt == VT_I4) role = value.lVal;
                object->Release();
            }
            return role;
        },
        [&](long nth, LONG role) { EXPECT_TRUE(role == ROLE_SYSTEM_CLIENT || role == ROLE_SYSTEM_TABLE) << nth; });
    EXPECT_GE(points, 1);

    // Row before table, then the grid, whose window the objects answer for.
    row->Release();
    table->Release();
    grid.reset();
}

}  // namespace
}  // namespace zandor::grid
