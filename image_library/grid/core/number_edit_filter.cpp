#include "image_library/grid/core/number_edit_filter.h"

namespace zandor::grid {

namespace {
constexpr unsigned kBackspace = 8, kTab = 9, kReturn = 13;
bool IsSign(char c) { return c == '+' || c == '-'; }
}  // namespace

bool NumberEditAccepts(unsigned char ch, bool decimals, std::string_view text, std::size_t selection_start,
                       std::size_t selection_end) {
    if (selection_start > selection_end) {
        const std::size_t t = selection_start;
        selection_start = selection_end;
        selection_end = t;
    }
    if (selection_end > text.size()) selection_end = text.size();
    if (selection_start > selection_end) selection_start = selection_end;
    if (ch < 32) return true;
    if (ch >= '0' && ch <= '9') return true;
    if (IsSign(static_cast<char>(ch))) {
        // The sign lands in front of whatever the selection leaves after it.
        return selection_start == 0 && (selection_end >= text.size() || !IsSign(text[selection_end]));
    }
    if (ch == '.') {
        if (!decimals) return false;
        return text.substr(0, selection_start).find('.') == std::string_view::npos &&
               text.substr(selection_end).find('.') == std::string_view::npos;
    }
    return false;
}

FirstKeyAction ClassifyFirstKey(unsigned key, bool from_navigation) {
    if (key == kFirstKeyFromMouse || key == kReturn) return FirstKeyAction::kCaretAtEnd;
    if (key == kBackspace) return FirstKeyAction::kCaretAtEndThenBackspace;
    // Tab selects in every editor: typed into a number editor it would put a tab
    // into a number.
    if (key == kTab || (from_navigation && key >= 32 && key <= 40)) return FirstKeyAction::kSelectAll;
    return FirstKeyAction::kSelectAllThenType;
}

}  // namespace zandor::grid
