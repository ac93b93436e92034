// Keystroke rules of the in-place editors that need no window: which typed
// characters a number editor takes, and what the key that opened an editor does.
#pragma once

#include <cstddef>
#include <string_view>

namespace zandor::grid {

// The key code the mouse and F2 pass as the first key of an edit.
inline constexpr unsigned kFirstKeyFromMouse = 1;

// Whether a number editor takes the typed character `ch`, given its text and
// the selection [selection_start, selection_end) the character would replace.
// Taken: control characters (backspace, tab and the control-key shortcuts),
// digits, a sign typed at the start of a text that does not already begin with
// one, and, in the decimal editor, a decimal point when the text keeps no other.
bool NumberEditAccepts(unsigned char ch, bool decimals, std::string_view text, std::size_t selection_start,
                       std::size_t selection_end);

enum class FirstKeyAction {
    kCaretAtEnd,               // Return, or the mouse and F2: the text stays, caret after it
    kCaretAtEndThenBackspace,  // Backspace: caret at the end, then the backspace applies
    kSelectAll,                // a navigation key that moved on from the previous cell
    kSelectAllThenType,        // a typed character replaces the whole text
};

// `from_navigation` is true when the key is a virtual-key code passed on by
// moving from another cell (Tab, the arrows, Home, End, Page Up, Page Down):
// only then do codes 32 to 40 mean those keys. A typed space, "!", "\"", "#",
// "$", "%", "&", "'" or "(" has the same codes and is typed like any character.
FirstKeyAction ClassifyFirstKey(unsigned key, bool from_navigation);

}  // namespace zandor::grid
