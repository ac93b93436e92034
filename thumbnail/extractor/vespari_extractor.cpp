#include "thumbnail/extractor/vespari_extractor.h"

#include <shlwapi.h>

#include <new>
#include <string>
#include <vector>

#include "support/win/guarded_entry.h"
#include "support/win/text_encoding.h"
#include "thumbnail/extractor/extraction.h"

namespace vespari {
namespace {

// The methods this server leaves out say so in a box, as they always have.
HRESULT not_implemented(const char* method) {
    return support::GuardedComMethod([&] {
        MessageBoxA(nullptr, method, nullptr, MB_OK);
        return E_NOTIMPL;
    });
}

// The drawing library opens files by ANSI name, which the system limits to
// MAX_PATH characters and to the ANSI code page. A name beyond either is
// given in its short form, when the file system has one.
std::string openable_path(const std::wstring& path) {
    std::string ansi = support::wide_to_ansi(path);
    if (ansi.size() < MAX_PATH && support::ansi_to_wide(ansi) == path) return ansi;
    // Long names reach the wide calls behind this prefix.
    std::wstring full = path;
    if (full.size() >= MAX_PATH && full.size() > 2 && full[1] == L':' && full.compare(0, 4, L"\\\\?\\") != 0)
        full = L"\\\\?\\" + full;
    std::vector<wchar_t> buffer(full.size() + 1);
    DWORD length = GetShortPathNameW(full.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return ansi;
    std::wstring short_path(buffer.data(), length);
    if (short_path.compare(0, 4, L"\\\\?\\") == 0) short_path.erase(0, 4);
    std::string short_ansi = support::wide_to_ansi(short_path);
    return short_ansi.size() < MAX_PATH ? short_ansi : ansi;
}

}  // namespace

HRESULT VespariExtractor::create(REFIID iid, void** object) {
    auto* extractor = new (std::nothrow) VespariExtractor();
    if (!extractor) return E_OUTOFMEMORY;
    const HRESULT result = extractor->QueryInterface(iid, object);
    extractor->Release();
    return result;
}

// Every method is entered from the shell's frames and runs through the guard.

IFACEMETHODIMP VespariExtractor::QueryInterface(REFIID iid, void** object) {
    static const QITAB interfaces[] = {
        QITABENT(VespariExtractor, IPersistFile),
        QITABENTMULTI(VespariExtractor, IPersist, IPersistFile),
        QITABENT(VespariExtractor, IExtractImage2),
        QITABENTMULTI(VespariExtractor, IExtractImage, IExtractImage2),
        QITABENT(VespariExtractor, IInitializeWithStream),
        QITABENT(VespariExtractor, IThumbnailProvider),
        {nullptr, 0},
    };
    return support::GuardedComMethod([&] { return QISearch(this, interfaces, iid, object); });
}

IFACEMETHODIMP_(ULONG) VespariExtractor::AddRef() {
    return support::GuardedCall(ULONG{0}, [&] { return static_cast<ULONG>(InterlockedIncrement(&references_)); });
}

IFACEMETHODIMP_(ULONG) VespariExtractor::Release() {
    return support::GuardedCall(ULONG{0}, [&] {
        const LONG count = InterlockedDecrement(&references_);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    });
}

IFACEMETHODIMP VespariExtractor::GetClassID(CLSID*) { return not_implemented("GetClassID"); }
IFACEMETHODIMP VespariExtractor::IsDirty() { return not_implemented("IsDirty"); }
IFACEMETHODIMP VespariExtractor::Save(LPCOLESTR, BOOL) { return not_implemented("Save"); }
IFACEMETHODIMP VespariExtractor::SaveCompleted(LPCOLESTR) { return not_implemented("SaveCompleted"); }
IFACEMETHODIMP VespariExtractor::GetCurFile(LPOLESTR*) { return not_implemented("GetCurFile"); }

IFACEMETHODIMP VespariExtractor::Load(LPCOLESTR file_name, DWORD) {
    return support::GuardedComMethod([&]() -> HRESULT {
        if (!file_name) return E_INVALIDARG;
        // Made whole before it replaces the path: running out of memory keeps the old one.
        path_ = openable_path(file_name);
        return S_OK;
    });
}

IFACEMETHODIMP VespariExtractor::GetLocation(LPWSTR, DWORD, DWORD*, const SIZE* size, DWORD, DWORD* flags) {
    return support::GuardedComMethod([&]() -> HRESULT {
        if (!size) return E_INVALIDARG;
        width_ = size->cx;
        height_ = size->cy;
        // Asked to work in the background: the shell calls Extract later, from another thread.
        if (flags && (*flags & IEIFLAG_ASYNC)) return E_PENDING;
        return S_OK;
    });
}

IFACEMETHODIMP VespariExtractor::Extract(HBITMAP* bitmap) {
    return support::GuardedComMethod([&]() -> HRESULT {
        if (!bitmap) return E_POINTER;
        *bitmap = nullptr;
        HBITMAP picture = extract_thumbnail(path_, width_, height_);
        // Only a size no bitmap can have (none asked for, or absurd) leaves nothing to give.
        if (!picture) return E_FAIL;
        bitmap_ = picture;
        *bitmap = picture;
        return S_OK;
    });
}

IFACEMETHODIMP VespariExtractor::GetDateStamp(FILETIME*) {
    return support::GuardedComMethod([] { return S_OK; });
}

}  // namespace vespari
