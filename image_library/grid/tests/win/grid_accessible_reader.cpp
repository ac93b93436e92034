// A screen reader in a process of its own, for the grid's accessibility test:
//   grid_accessible_reader WINDOW ROW COLUMN
// reads the grid window (a decimal handle) through AccessibleObjectFromWindow
// and prints "rows=<n> name=<cell name> state=<hex>" for the cell, the row and
// column counted from 0, reached as a reader does: table, row, cell.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/win/text_encoding.h"

namespace {

VARIANT Id(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

IAccessible* ChildOf(IAccessible* parent, LONG id) {
    IDispatch* dispatch = nullptr;
    if (parent->get_accChild(Id(id), &dispatch) != S_OK || !dispatch) return nullptr;
    IAccessible* child = nullptr;
    dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child));
    dispatch->Release();
    return child;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(argv[1], nullptr, 10)));
    const LONG row = std::atol(argv[2]), column = std::atol(argv[3]);
    CoInitialize(nullptr);
    int status = 1;
    IAccessible* table = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                     reinterpret_cast<void**>(&table));
    if (FAILED(found) || !table) {
        std::printf("no accessible object: 0x%08lx\n", static_cast<unsigned long>(found));
    } else {
        long rows = -1;
        table->get_accChildCount(&rows);
        std::string name = "?";
        LONG state = -1;
        if (IAccessible* row_object = ChildOf(table, row + 1)) {
            if (IAccessible* cell = ChildOf(row_object, column + 1)) {
                BSTR text = nullptr;
                if (SUCCEEDED(cell->get_accName(Id(CHILDID_SELF), &text)) && text) name = support::wide_to_ansi(text);
                SysFreeString(text);
                VARIANT value;
                VariantInit(&value);
                if (SUCCEEDED(cell->get_accState(Id(CHILDID_SELF), &value)) && value.vt == VT_I4) state = value.lVal;
                cell->Release();
            }
            row_object->Release();
        }
        std::printf("rows=%ld name=%s state=0x%lx\n", rows, name.c_str(), static_cast<unsigned long>(state));
        status = 0;
        table->Release();
    }
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
