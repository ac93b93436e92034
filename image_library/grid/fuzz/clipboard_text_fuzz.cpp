// Any bytes as a clipboard or drop memory block: parsed, placed onto a small
// grid with hidden and read-only cells, copied back out. No read outside the
// block (the sanitizers see the exact-size copy), no crash, no cell outside the grid.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image_library/grid/core/grid_clipboard_text.h"

using namespace zandor::grid;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    std::vector<char> block(data, data + size);
    const ClipboardLines lines = ParseClipboardText(block.data(), block.size());
    constexpr int kRows = 9, kColumns = 7;
    std::vector<std::string> cells(kRows * kColumns);
    const PasteTarget target{kRows, kColumns, [](int r) { return r != 4; }, [](int c) { return c != 2; },
                             [](int r, int c) { return (r + c) % 5 != 0; }};
    const int start = size ? data[0] % kRows : 0;
    const CellRange reached = PlacePastedText(lines, {start, 1}, target, [&](int r, int c, const std::string& t) {
        if (r < 0 || r >= kRows || c < 0 || c >= kColumns || r == 4 || c == 2 || (r + c) % 5 == 0) std::abort();
        cells[r * kColumns + c] = t;
    });
    if (reached.IsValid() && (reached.max_row >= kRows || reached.max_column >= kColumns)) std::abort();
    const ClipboardSource source{[](int) { return true; }, [](int) { return true; },
                                 [&](int r, int c) { return cells[r * kColumns + c].c_str(); }};
    const std::string text = BuildClipboardText({0, 0, kRows - 1, kColumns - 1}, source);
    // What went in comes out as the same number of lines.
    if (ParseClipboardText(text.data(), text.size()).size() != std::size_t(kRows)) std::abort();
    return 0;
}
