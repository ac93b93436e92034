// The grid's text on the clipboard and in OLE drags: a data object holding
// plain text, a drop source, a drop target that hands the grid points and
// text, and the clipboard reads and writes. Plain text is the only format;
// memory blocks are read within their size, whatever their contents.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <commctrl.h>

#include <functional>
#include <string>

namespace zandor::grid::win {

// Moveable, shareable, zero-initialised global memory with the text and a zero
// byte; null when memory runs out.
HGLOBAL MakeTextBlock(const std::string& text);
// The text of a memory block, up to its first zero byte or its size.
bool ReadTextBlock(HGLOBAL block, std::string& text);
// Hands the bytes of a memory block to `use` while it is locked (not copied);
// false when the block cannot be locked or `use` fails.
using TextBlockUse = std::function<bool(const char* data, std::size_t size)>;
bool UseTextBlock(HGLOBAL block, const TextBlockUse& use);

// A data object offering plain text from global memory (and nothing else).
// Created with a reference count of 1.
IDataObject* CreateTextDataObject(const std::string& text);

// Puts the text on the clipboard through a data object; the grid window owns it
// until FlushClipboardIfOurs renders it for good.
bool PutTextOnClipboard(const std::string& text);
bool ReadClipboardText(std::string& text);
// The clipboard's plain text handed to `use` where it lies.
bool UseClipboardText(const TextBlockUse& use);
bool ClipboardHasText();
// When the grid's data object is still on the clipboard, leaves the text there
// as plain memory (before the grid goes away).
void FlushClipboardIfOurs();

enum class DropResult { kNone, kCopy, kMove };
// Runs a modal OLE drag of the text allowing copy and move. With `image`, the
// drag shows its first picture under the pointer, `hotspot` being the point
// of the picture that the pointer holds.
DropResult RunTextDrag(const std::string& text, HIMAGELIST image = nullptr, POINT hotspot = {});

// What the drop target asks of the grid, in the grid window's client coordinates.
class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual DWORD OnDragEnter(POINT client, DWORD key_state, bool has_text) = 0;
    virtual DWORD OnDragOver(POINT client, DWORD key_state, bool has_text) = 0;
    virtual void OnDragLeave() = 0;
    virtual bool OnDrop(POINT client, const char* data, std::size_t size) = 0;
};

// Registers the window as a drop target calling `handler` (which must outlive
// the registration); Revoke before the window is destroyed.
class DropTargetRegistration {
public:
    DropTargetRegistration() = default;
    DropTargetRegistration(const DropTargetRegistration&) = delete;
    DropTargetRegistration& operator=(const DropTargetRegistration&) = delete;
    ~DropTargetRegistration() { Revoke(); }
    bool Register(HWND window, DropHandler* handler);
    void Revoke();

private:
    HWND window_ = nullptr;
    IDropTarget* target_ = nullptr;
};

}  // namespace zandor::grid::win
