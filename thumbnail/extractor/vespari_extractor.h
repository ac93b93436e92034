// The thumbnail extractor the shell creates for a drawing file: it is given the
// file (IPersistFile::Load) and the size (IExtractImage::GetLocation), then
// makes the picture (Extract), possibly later on a background thread.
// Newer shells instead hand it the file's stream (IInitializeWithStream) and
// ask for a square thumbnail of a size (IThumbnailProvider::GetThumbnail).
#pragma once

#include <windows.h>
#include <propsys.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <thumbcache.h>

#include <string>

#include "support/win/unique_handle.h"
#include "thumbnail/extractor/module.h"

namespace vespari {

// {22C88570-8419-4CD6-B37A-5350D847AAF0}
inline constexpr CLSID kVespariExtractorClsid = {
    0x22C88570, 0x8419, 0x4CD6, {0xB3, 0x7A, 0x53, 0x50, 0xD8, 0x47, 0xAA, 0xF0}};

class VespariExtractor final : public IPersistFile,
                               public IExtractImage2,
                               public IInitializeWithStream,
                               public IThumbnailProvider {
public:
    // Makes an extractor and answers it as `iid`.
    static HRESULT create(REFIID iid, void** object);

    // IUnknown
    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override;
    IFACEMETHODIMP_(ULONG) AddRef() override;
    IFACEMETHODIMP_(ULONG) Release() override;

    // IPersist, IPersistFile
    IFACEMETHODIMP GetClassID(CLSID* clsid) override;
    IFACEMETHODIMP IsDirty() override;
    IFACEMETHODIMP Load(LPCOLESTR file_name, DWORD mode) override;
    IFACEMETHODIMP Save(LPCOLESTR file_name, BOOL remember) override;
    IFACEMETHODIMP SaveCompleted(LPCOLESTR file_name) override;
    IFACEMETHODIMP GetCurFile(LPOLESTR* file_name) override;

    // IExtractImage, IExtractImage2
    IFACEMETHODIMP GetLocation(LPWSTR path, DWORD path_size, DWORD* priority, const SIZE* size, DWORD colour_depth,
                               DWORD* flags) override;
    IFACEMETHODIMP Extract(HBITMAP* bitmap) override;
    IFACEMETHODIMP GetDateStamp(FILETIME* date_stamp) override;

    // IInitializeWithStream, IThumbnailProvider
    IFACEMETHODIMP Initialize(IStream* stream, DWORD mode) override;
    IFACEMETHODIMP GetThumbnail(UINT size, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override;

private:
    VespariExtractor() = default;
    ~VespariExtractor() = default;

    ModuleReference module_;
    volatile LONG references_ = 1;
    LONG width_ = 0;
    LONG height_ = 0;
    HBITMAP bitmap_ = nullptr;  // the last picture made; the shell owns it
    std::string path_;          // ANSI, whole, however long
    support::com_ptr<IStream> stream_;  // from Initialize; the shell allows one
};

}  // namespace vespari
