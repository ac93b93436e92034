/*
 * Lets the grid put plain text on the OLE clipboard and take part in OLE drag and drop, both as a
 * drag source and as a drop target. The data object keeps its own copy of the text and builds a
 * new global memory block each time GetData is called. The drop target reports the drag to a
 * DropHandler in the window's client coordinates. The memory-block helpers are shared by drops and
 * clipboard reads, so the dropped bytes are passed on without being copied. RunTextDrag and
 * DropTargetRegistration own their COM objects only while the drag or the registration lasts, and
 * release their own references afterwards.
 */
#include "image_library/grid/win/grid_drag_drop.h"

#include <shlobj.h>

#include <cstring>
#include <new>

#include "image_library/grid/win/counted_com_object.h"
#include "support/win/guarded_entry.h"
#include "support/win/unique_handle.h"

namespace zandor::grid::win {

namespace {

// The one format offered or asked for anywhere here: ANSI text in global memory, with the content
// aspect and all of the data (lindex -1).
FORMATETC TextFormat() { return FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// The data object last put on the clipboard by a grid, to know whether it is still ours.
IDataObject* g_clipboard_object = nullptr;

class TextDataObject final : public CountedComObject<IDataObject> {
public:
    explicit TextDataObject(std::string text) : text_(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        // Checking through QueryGetData means GetData accepts exactly the requests that
        // QueryGetData approves.
        const HRESULT ok = QueryGetData(format);
        if (ok != S_OK) return ok;
        HGLOBAL block = MakeTextBlock(text_);
        if (!block) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // A null pUnkForRelease gives the block to the receiver, who frees it with
        // ReleaseStgMedium, so every call hands out a fresh copy of text_.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (!format) return E_INVALIDARG;
        if (format->cfFormat != CF_TEXT) return DV_E_FORMATETC;
        // tymed is a bit mask, so a request that accepts several media still passes when global
        // memory is one of them.
        if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        // Reports that the single format needs no conversion; ptd is cleared because no target
        // device is ever used.
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Only the readable formats are listed; SetData refuses every request, so there is nothing
        // to list for setting.
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC format = TextFormat();
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // The destructor is private, so code outside the class can neither delete the object nor
    // create it on the stack.
    ~TextDataObject() override = default;
    std::string text_;
};

class TextDropSource final : public CountedComObject<IDropSource> {
public:
    explicit TextDropSource(bool moves_image) : moves_image_(moves_image) {}
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD key_state) override {
        if (escape) return DRAGDROP_S_CANCEL;
        // The drop happens when neither the left nor the right button is held; while either one is
        // down, the drag continues.
        if (!(key_state & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override {
        // The picture of the dragged cell follows the pointer.
        if (moves_image_) {
            POINT at;
            if (GetCursorPos(&at)) ImageList_DragMove(at.x, at.y);
        }
        // The system cursors still show the drop effect; this method only moves the drag image.
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    ~TextDropSource() override = default;
    bool moves_image_;
};

// Forwards OLE drop callbacks to a DropHandler, converting screen points to the window's client
// coordinates and keeping whether the dragged data holds text.
class GridDropTarget final : public CountedComObject<IDropTarget> {
public:
    GridDropTarget(HWND window, DropHandler* handler) : window_(window), handler_(handler) {}


    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD key_state, POINTL at, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        // The offered effects are saved before *effect is cleared, so any way out of the guarded
        // call other than success reports no effect.
        const DWORD offered = *effect;
        *effect = DROPEFFECT_NONE;
        return support::GuardedComMethod([&] {
            FORMATETC format = TextFormat();
            // Decided once per drag and kept for DragOver and Drop, because DragOver is never
            // given the data object.
            has_text_ = data && data->QueryGetData(&format) == S_OK;
            *effect = Allowed(offered, handler_->OnDragEnter(Client(at), key_state, has_text_));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD key_state, POINTL at, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        const DWORD offered = *effect;
        *effect = DROPEFFECT_NONE;
        return support::GuardedComMethod([&] {
            *effect = Allowed(offered, handler_->OnDragOver(Client(at), key_state, has_text_));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        return support::GuardedComMethod([&] {
            handler_->OnDragLeave();
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD key_state, POINTL at, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        const DWORD offered = *effect;
        // A drop that fails (memory included) did nothing: the source must not delete its text.
        *effect = DROPEFFECT_NONE;
        return support::GuardedComMethod([&] {
            // The handler is asked for the effect again at the drop point. It is then told the
            // drag has left, so it clears its feedback before OnDrop runs.
            const DWORD wanted = Allowed(offered, handler_->OnDragOver(Client(at), key_state, has_text_));
            handler_->OnDragLeave();
            // A refused drop or missing data still returns S_OK, with the effect left at none.
            if (wanted == DROPEFFECT_NONE || !data) return S_OK;
            FORMATETC format = TextFormat();
            STGMEDIUM medium{};
            if (data->GetData(&format, &medium) != S_OK) return S_OK;
            struct Release {
                STGMEDIUM& medium;
                ~Release() { ReleaseStgMedium(&medium); }
            } release{medium};
            // The dropped bytes are read where they lie: a huge text is not copied.
            const bool dropped = medium.tymed == TYMED_HGLOBAL &&
                                 UseTextBlock(medium.hGlobal, [&](const char* bytes, std::size_t size) {
                                     return handler_->OnDrop(Client(at), bytes, size);
                                 });
            // The effect is reported only when OnDrop accepts the text, so a source doing a move
            // deletes its own copy only then.
            if (dropped) *effect = wanted;
            return S_OK;
        });
    }

private:
    ~GridDropTarget() override = default;
    POINT Client(POINTL at) const {
        POINT p{at.x, at.y};
        ScreenToClient(window_, &p);
        return p;
    }
    // The whole wanted value is returned when it shares any bit with the offer. For example,
    // offered copy|move (3) and wanted move (2) gives 2, while offered copy (1) and wanted move
    // (2) gives none.
    static DWORD Allowed(DWORD offered, DWORD wanted) { return (offered & wanted) ? wanted : DROPEFFECT_NONE; }

    HWND window_;
    DropHandler* handler_;
    bool has_text_ = false;
};

}  // namespace

// The block is one byte longer than the text and zero-filled, so it is always terminated. "abc"
// gives 4 bytes; empty text gives a single zero byte and no copy.
HGLOBAL MakeTextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return nullptr;
    void* bytes = GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

bool UseTextBlock(HGLOBAL block, const TextBlockUse& use) {
    if (!block) return false;
    const SIZE_T size = GlobalSize(block);
    // GlobalSize can be larger than the size that was asked for, so the text's length is found by
    // searching for a zero byte rather than trusted from the size.
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    if (!bytes) return false;
    struct Unlock {
        HGLOBAL block;
        ~Unlock() { GlobalUnlock(block); }
    } unlock{block};
    // The length is the distance to the first zero byte. For example, a 6-byte block "ab\0..."
    // gives 2; a block with no zero byte gives its full size; an empty block gives 0.
    const void* zero = size ? std::memchr(bytes, 0, size) : nullptr;
    return use(bytes, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : size);
}

bool ReadTextBlock(HGLOBAL block, std::string& text) {
    // `text` is replaced only when the block can be locked; otherwise it is left as it was and
    // false is returned.
    return UseTextBlock(block, [&](const char* bytes, std::size_t size) {
        text.assign(bytes, size);
        return true;
    });
}

IDataObject* CreateTextDataObject(const std::string& text) {
    // Returns null when memory runs out. The text is copied into the object.
    return new (std::nothrow) TextDataObject(text);
}

bool PutTextOnClipboard(const std::string& text) {
    IDataObject* object = CreateTextDataObject(text);
    if (!object) return false;
    const HRESULT hr = OleSetClipboard(object);
    // Remembered only after success, so FlushClipboardIfOurs never matches an object that failed
    // to reach the clipboard.
    if (SUCCEEDED(hr)) g_clipboard_object = object;
    // The clipboard keeps its own reference, so the creation reference is dropped whether or not
    // setting the clipboard succeeded.
    object->Release();
    return SUCCEEDED(hr);
}

// Releases both the medium and the clipboard object on every return. `use` sees the bytes only
// while the block is locked and must not keep the pointer.
bool UseClipboardText(const TextBlockUse& use) {
    IDataObject* object = nullptr;
    if (FAILED(OleGetClipboard(&object)) || !object) return false;
    struct ReleaseObject {
        IDataObject* object;
        ~ReleaseObject() { object->Release(); }
    } release_object{object};
    FORMATETC format = TextFormat();
    STGMEDIUM medium{};
    if (object->GetData(&format, &medium) != S_OK) return false;
    struct ReleaseMedium {
        STGMEDIUM& medium;
        ~ReleaseMedium() { ReleaseStgMedium(&medium); }
    } release_medium{medium};
    return medium.tymed == TYMED_HGLOBAL && UseTextBlock(medium.hGlobal, use);
}

bool ReadClipboardText(std::string& text) {
    IDataObject* object = nullptr;
    if (FAILED(OleGetClipboard(&object)) || !object) return false;
    FORMATETC format = TextFormat();
    STGMEDIUM medium{};
    bool read = false;
    if (object->GetData(&format, &medium) == S_OK) {
        read = medium.tymed == TYMED_HGLOBAL && ReadTextBlock(medium.hGlobal, text);
        ReleaseStgMedium(&medium);
    }
    object->Release();
    return read;
}

// Asks only whether the format is available; the clipboard is neither opened nor read.
bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_TEXT) != 0; }

void FlushClipboardIfOurs() {
    // The clipboard is flushed only while our object is still on it; another program's data is
    // left alone. The pointer is cleared in every case.
    if (g_clipboard_object && OleIsCurrentClipboard(g_clipboard_object) == S_OK) OleFlushClipboard();
    g_clipboard_object = nullptr;
}

// Both COM objects are created here with one reference each and released after DoDragDrop returns.
// A failure to create either one ends the drag as none.
DropResult RunTextDrag(const std::string& text, HIMAGELIST image, POINT hotspot) {
    IDataObject* object = CreateTextDataObject(text);
    if (!object) return DropResult::kNone;
    IDropSource* source = new (std::nothrow) TextDropSource(image != nullptr);
    if (!source) {
        object->Release();
        return DropResult::kNone;
    }
    // The picture is shown over the whole screen while the drag runs, and taken down after it.
    struct DragImage {
        bool shown = false;
        ~DragImage() {
            if (!shown) return;
            ImageList_DragLeave(nullptr);
            ImageList_EndDrag();
        }
    } drag_image;
    POINT at{};
    // The image is shown only when the cursor position is known and BeginDrag succeeds; otherwise
    // the drag runs without it.
    if (image && GetCursorPos(&at) && ImageList_BeginDrag(image, 0, hotspot.x, hotspot.y)) {
        drag_image.shown = true;
        ImageList_DragEnter(nullptr, at.x, at.y);
    }
    DWORD effect = DROPEFFECT_NONE;
    // Modal: returns only after the drop or the cancel, having run the source's callbacks during
    // the drag.
    const HRESULT hr = DoDragDrop(object, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    source->Release();
    object->Release();
    // Move is checked before copy, so an effect that carries both bits counts as a move.
    if (hr != DRAGDROP_S_DROP) return DropResult::kNone;
    if (effect & DROPEFFECT_MOVE) return DropResult::kMove;
    if (effect & DROPEFFECT_COPY) return DropResult::kCopy;
    return DropResult::kNone;
}

bool DropTargetRegistration::Register(HWND window, DropHandler* handler) {
    // A second Register first undoes the first one, so at most one target is held at a time.
    Revoke();
    auto* target = new (std::nothrow) GridDropTarget(window, handler);
    if (!target) return false;
    if (FAILED(RegisterDragDrop(window, target))) {
        // When registration fails, the creation reference is the only one, so releasing it
        // disposes of the target.
        target->Release();
        return false;
    }
    window_ = window;
    target_ = target;
    return true;
}

void DropTargetRegistration::Revoke() {
    // The window is revoked before the target is released, and both fields are cleared, so calling
    // Revoke again does nothing.
    if (window_) RevokeDragDrop(window_);
    if (target_) target_->Release();
    window_ = nullptr;
    target_ = nullptr;
}

}  // namespace zandor::grid::win
