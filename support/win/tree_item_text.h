// The text of a tree-view item (of a tree on any thread of this process).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace support {

inline std::string tree_item_text(HWND tree, HTREEITEM item) {
    char text[MAX_PATH] = {};
    TVITEMA data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = MAX_PATH;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return text;
}

}  // namespace support
