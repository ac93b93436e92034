#include "image_library/grid/win/grid_drag_drop.h"

#include <shlobj.h>

#include <cstring>
#include <new>

#include "support/win/unique_handle.h"

namespace zandor::grid::win {

namespace {

FORMATETC TextFormat() { return FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// The data object last put on the clipboard by a grid, to know whether it is still ours.
IDataObject* g_clipboard_object = nullptr;

// IUnknown for a single-interface object made with new and a count of 1.
template <typename Interface>
class UnknownOf : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~UnknownOf() = default;

private:
    LONG references_ = 1;
};

class TextDataObject final : public UnknownOf<IDataObject> {
public:
    explicit TextDataObject(std::string text) : text_(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        const HRESULT ok = QueryGetData(format);
        if (ok != S_OK) return ok;
        HGLOBAL block = MakeTextBlock(text_);
        if (!block) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (!format) return E_INVALIDARG;
        if (format->cfFormat != CF_TEXT) return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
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
    ~TextDataObject() override = default;
    std::string text_;
};

class TextDropSource final : public UnknownOf<IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD key_state) override {
        if (escape) return DRAGDROP_S_CANCEL;
        if (!(key_state & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ~TextDropSource() override = default;
};

class GridDropTarget final : public UnknownOf<IDropTarget> {
public:
    GridDropTarget(HWND window, DropHandler* handler) : window_(window), handler_(handler) {}


    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD key_state, POINTL at, DWORD* effect) override {
        FORMATETC format = TextFormat();
        has_text_ = data && data->QueryGetData(&format) == S_OK;
        *effect = Allowed(*effect, handler_->OnDragEnter(Client(at), key_state, has_text_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD key_state, POINTL at, DWORD* effect) override {
        *effect = Allowed(*effect, handler_->OnDragOver(Client(at), key_state, has_text_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        handler_->OnDragLeave();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD key_state, POINTL at, DWORD* effect) override {
        const DWORD wanted = Allowed(*effect, handler_->OnDragOver(Client(at), key_state, has_text_));
        handler_->OnDragLeave();
        *effect = DROPEFFECT_NONE;
        if (wanted == DROPEFFECT_NONE || !data) return S_OK;
        FORMATETC format = TextFormat();
        STGMEDIUM medium{};
        if (data->GetData(&format, &medium) != S_OK) return S_OK;
        std::string text;
        const bool read = medium.tymed == TYMED_HGLOBAL && ReadTextBlock(medium.hGlobal, text);
        ReleaseStgMedium(&medium);
        if (read && handler_->OnDrop(Client(at), text.data(), text.size())) *effect = wanted;
        return S_OK;
    }

private:
    ~GridDropTarget() override = default;
    POINT Client(POINTL at) const {
        POINT p{at.x, at.y};
        ScreenToClient(window_, &p);
        return p;
    }
    static DWORD Allowed(DWORD offered, DWORD wanted) { return (offered & wanted) ? wanted : DROPEFFECT_NONE; }

    HWND window_;
    DropHandler* handler_;
    bool has_text_ = false;
};

}  // namespace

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

bool ReadTextBlock(HGLOBAL block, std::string& text) {
    if (!block) return false;
    const SIZE_T size = GlobalSize(block);
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    if (!bytes) return false;
    const void* zero = size ? std::memchr(bytes, 0, size) : nullptr;
    text.assign(bytes, zero ? static_cast<const char*>(zero) - bytes : size);
    GlobalUnlock(block);
    return true;
}

IDataObject* CreateTextDataObject(const std::string& text) {
    return new (std::nothrow) TextDataObject(text);
}

bool PutTextOnClipboard(const std::string& text) {
    IDataObject* object = CreateTextDataObject(text);
    if (!object) return false;
    const HRESULT hr = OleSetClipboard(object);
    if (SUCCEEDED(hr)) g_clipboard_object = object;
    object->Release();
    return SUCCEEDED(hr);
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

bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_TEXT) != 0; }

void FlushClipboardIfOurs() {
    if (g_clipboard_object && OleIsCurrentClipboard(g_clipboard_object) == S_OK) OleFlushClipboard();
    g_clipboard_object = nullptr;
}

DropResult RunTextDrag(const std::string& text) {
    IDataObject* object = CreateTextDataObject(text);
    if (!object) return DropResult::kNone;
    IDropSource* source = new (std::nothrow) TextDropSource();
    if (!source) {
        object->Release();
        return DropResult::kNone;
    }
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = DoDragDrop(object, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    source->Release();
    object->Release();
    if (hr != DRAGDROP_S_DROP) return DropResult::kNone;
    if (effect & DROPEFFECT_MOVE) return DropResult::kMove;
    if (effect & DROPEFFECT_COPY) return DropResult::kCopy;
    return DropResult::kNone;
}

bool DropTargetRegistration::Register(HWND window, DropHandler* handler) {
    Revoke();
    auto* target = new (std::nothrow) GridDropTarget(window, handler);
    if (!target) return false;
    if (FAILED(RegisterDragDrop(window, target))) {
        target->Release();
        return false;
    }
    window_ = window;
    target_ = target;
    return true;
}

void DropTargetRegistration::Revoke() {
    if (window_) RevokeDragDrop(window_);
    if (target_) target_->Release();
    window_ = nullptr;
    target_ = nullptr;
}

}  // namespace zandor::grid::win
