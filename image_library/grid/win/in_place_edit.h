// The in-place editors: child windows of the grid (control identifier 8) over
// the edited cell. A text editor, a number editor (decimal or integer) that
// filters keystrokes, and a drop-down list of the cell's options. Each ends
// itself at most once, on its ending keys or when it loses the focus: it sends
// the grid the end-of-edit notification with its text and the last key, then
// closes. The editor object lives as long as its window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zandor::grid::win {

enum class EditorKind { kText, kDecimal, kInteger, kDropDownList };

struct EditorRequest {
    EditorKind kind = EditorKind::kText;
    HWND grid = nullptr;
    RECT cell{};                // the cell's rectangle in the grid's client coordinates
    std::int32_t row = -1, column = -1;
    std::string text;           // the cell's text when editing began
    std::uint32_t format = 0;   // the cell's text-drawing format (alignment)
    HFONT font = nullptr;       // not owned; outlives the editor
    std::uint32_t first_key = 1;
    bool first_key_from_navigation = false;
    std::vector<std::string> options;  // the drop-down list's choices
};

// The record the editor sends with WM_NOTIFY to the grid: the platform's
// notification header (code -106 from control 8), the cell, mask 5, the text
// and the key that ended the edit (0 for a loss of focus).
struct EndEditNotification {
    NMHDR header;
    std::int32_t row;
    std::int32_t column;
    std::uint32_t mask;
    const char* text;
    std::uint32_t last_key;
};

inline constexpr UINT kEditorControlId = 8;
inline constexpr int kEndEditCode = -106;

class InPlaceEditor;
// Creates and shows the editor with the focus; null when the window cannot be made.
InPlaceEditor* OpenInPlaceEditor(const EditorRequest& request);
// Ends the editor as a loss of focus would (no-op once it is ending).
void EndInPlaceEditor(InPlaceEditor* editor);
// Passes a key to an open editor as a typed character.
void ForwardKeyToInPlaceEditor(InPlaceEditor* editor, std::uint32_t key);
HWND InPlaceEditorWindow(InPlaceEditor* editor);
// The grid forwards its WM_COMMAND from the list editor (closing the drop-down part ends it).
void OnInPlaceEditorCommand(InPlaceEditor* editor, WORD code);

}  // namespace zandor::grid::win
