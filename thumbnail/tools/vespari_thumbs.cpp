// vespari-thumbs OUT_FOLDER [--size WxH] [--provider] DRAWING_OR_FOLDER...
//
// Asks the registered thumbnail extractor, through COM as the shell does, for
// the thumbnail of each drawing (every *.dwg of a folder) and saves it as
// OUT_FOLDER\<drawing name>.png. Prints one line per drawing. With --provider
// it asks as newer shells do: the drawing as a stream, a square thumbnail of
// the width given (IThumbnailProvider).
#include <windows.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <thumbcache.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "support/win/unique_handle.h"
#include "thumbnail/extractor/vespari_extractor.h"
#include "thumbnail/tools/png_writer.h"

namespace {

// Balances CoInitializeEx only when it succeeded. S_FALSE, returned when the thread already has a
// matching apartment, counts as success and also needs its CoUninitialize.
struct ComSession {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComSession() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

std::vector<std::wstring> drawings_in(const std::wstring& path) {
    std::vector<std::wstring> found;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path or a plain file is taken as one drawing, so a bad name surfaces later as the
    // HRESULT of loading it.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        found.push_back(path);
        return found;
    }
    WIN32_FIND_DATAW entry{};
    support::unique_find search(FindFirstFileW((path + L"\\*.dwg").c_str(), &entry));
    if (!search) return found;
    do {
        // Only *.dwg entries of this folder itself are listed, with directories skipped;
        // subfolders are not searched.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found.push_back(path + L"\\" + entry.cFileName);
    } while (FindNextFileW(search.get(), &entry));
    return found;
}

std::wstring leaf_of(const std::wstring& path) {
    // Either separator counts, so C:\d\plan.dwg gives plan.dwg and later the output name
    // plan.dwg.png.
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// One drawing through the extractor; the HRESULT of the first step that failed.
HRESULT thumbnail_of(const std::wstring& drawing, SIZE size, const std::wstring& png) {
    support::com_ptr<IPersistFile> file;
    if (HRESULT hr = CoCreateInstance(vespari::kVespariExtractorClsid, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IPersistFile, file.put_void());
        FAILED(hr))
        return hr;
    if (HRESULT hr = file->Load(drawing.c_str(), STGM_READ); FAILED(hr)) return hr;
    support::com_ptr<IExtractImage> extractor;
    if (HRESULT hr = file->QueryInterface(IID_IExtractImage, extractor.put_void()); FAILED(hr)) return hr;
    wchar_t location[MAX_PATH] = {};
    DWORD priority = 0, flags = IEIFLAG_ASYNC;
    // Asks for the requested size at 32 bits per pixel and offers asynchronous extraction.
    // E_PENDING means the extractor accepted that offer, so Extract still follows.
    const HRESULT located = extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags);
    if (FAILED(located) && located != E_PENDING) return located;
    support::unique_hbitmap bitmap;
    if (HRESULT hr = extractor->Extract(bitmap.put()); FAILED(hr)) return hr;
    return vespari::save_bitmap_as_png(bitmap.get(), png) ? S_OK : E_FAIL;
}

// The same through the thumbnail provider interface, from a stream of the file.
HRESULT provider_thumbnail_of(const std::wstring& drawing, UINT side, const std::wstring& png) {
    support::com_ptr<IStream> stream;
    // Sharing is left open so that a drawing already open elsewhere can still be read.
    if (HRESULT hr = SHCreateStreamOnFileEx(drawing.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL,
                                            FALSE, nullptr, stream.put());
        FAILED(hr))
        return hr;
    support::com_ptr<IInitializeWithStream> initialize;
    if (HRESULT hr = CoCreateInstance(vespari::kVespariExtractorClsid, nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(IInitializeWithStream), initialize.put_void());
        FAILED(hr))
        return hr;
    // The stream must be handed over before the provider interface is asked for a thumbnail. The
    // alpha type it returns is not used.
    if (HRESULT hr = initialize->Initialize(stream.get(), STGM_READ); FAILED(hr)) return hr;
    support::com_ptr<IThumbnailProvider> provider;
    if (HRESULT hr = initialize->QueryInterface(__uuidof(IThumbnailProvider), provider.put_void()); FAILED(hr)) return hr;
    support::unique_hbitmap bitmap;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    if (HRESULT hr = provider->GetThumbnail(side, bitmap.put(), &alpha); FAILED(hr)) return hr;
    return vespari::save_bitmap_as_png(bitmap.get(), png) ? S_OK : E_FAIL;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vespari-thumbs OUT_FOLDER [--size WxH] [--provider] DRAWING_OR_FOLDER...\n");
        return 2;
    }
    ComSession com;
    if (FAILED(com.result)) return 1;
    const std::wstring out = argv[1];
    SIZE size{256, 256};
    bool provider = false;
    int failures = 0;
    // Options take effect in order, so they apply only to drawings named after them: out a.dwg
    // --provider b.dwg renders a.dwg through IExtractImage and b.dwg through the provider.
    for (int i = 2; i < argc; ++i) {
        // A trailing --size with no value after it falls through and is treated as a drawing path.
        if (std::wcscmp(argv[i], L"--size") == 0 && i + 1 < argc) {
            // Fields the text does not supply keep their value: --size 300 sets the width to 300
            // and leaves the height at 256.
            std::swscanf(argv[++i], L"%ldx%ld", &size.cx, &size.cy);
            continue;
        }
        if (std::wcscmp(argv[i], L"--provider") == 0) {
            provider = true;
            continue;
        }
        for (const std::wstring& drawing : drawings_in(argv[i])) {
            const std::wstring png = out + L"\\" + leaf_of(drawing) + L".png";
            // The provider is given only the width, as the side of a square thumbnail.
            const HRESULT hr = provider ? provider_thumbnail_of(drawing, static_cast<UINT>(size.cx), png)
                                        : thumbnail_of(drawing, size, png);
            std::printf("%-50ls %s (0x%08lx)\n", leaf_of(drawing).c_str(), SUCCEEDED(hr) ? "ok" : "FAILED",
                        static_cast<unsigned long>(hr));
            if (FAILED(hr)) ++failures;
        }
    }
    // Exit code 2 is kept for usage errors; 1 means COM failed to start or at least one drawing
    // failed.
    return failures == 0 ? 0 : 1;
}
