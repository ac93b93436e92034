// Converts a source to the XML description of its first page, as the library does:
//   emf2xml FILE [-o OUT.xml] [--log LOG.txt]
// On Windows FILE is any source the library takes (enhanced, Windows, placeable
// and compressed metafiles, images, plain and rich text, bundles); elsewhere an
// enhanced metafile. The document goes to OUT.xml (standard output without -o),
// the record log of records without XML to LOG.txt; messages to standard error.
// On Windows, --picture PAGE.png also plays the page into a bitmap saved as PNG.
// Exit status: 0 converted; 1 a file could not be read or written; 2 wrong
// arguments; 3 no enhanced metafile to walk (nothing written); 4 the walk
// stopped at a damaged record (the text so far is written); 5 memory ran out
// (the text so far is written); 6 not a source of any known kind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "emf_xml/core/emf_conversion.h"
#include "support/core/guarded_call.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "emf_xml/win/ansi_text_encoder.h"
#include "emf_xml/win/metafile_document.h"
#endif

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

#ifndef _WIN32
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes) {
    File file(std::fopen(path, "rb"));
    if (!file) return false;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) return !std::ferror(file.get());
    }
}
#endif

bool WriteBytes(std::FILE* file, const char* bytes, std::size_t length) {
    return (length == 0 || std::fwrite(bytes, 1, length, file) == length) && std::fflush(file) == 0;
}

int Usage() {
    std::fprintf(stderr, "usage: emf2xml FILE [-o OUT.xml] [--log LOG.txt] [--picture PAGE.png]\n");
#ifdef _WIN32
    std::fprintf(stderr, "FILE: an enhanced, Windows, placeable or compressed metafile, an image, a plain or rich\n"
                         "text, or a bundle; --picture saves its first page as a PNG picture.\n");
#else
    std::fprintf(stderr, "FILE: an enhanced metafile (this build converts no other sources and makes no pictures;\n"
                         "the Windows build takes every source kind).\n");
#endif
    return 2;
}

#ifdef _WIN32
class StderrMessages final : public tessik::SourceMessages {
public:
    void Show(const std::string& caption, const std::string& text, bool) override {
        std::fprintf(stderr, "emf2xml: %s: %s\n", caption.c_str(), text.c_str());
    }
};

// GDI+ decodes image sources; a caller of the library starts it, here we are the caller.
class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
    }
    ~GdiplusSession() {
        if (token_) Gdiplus::GdiplusShutdown(token_);
    }

private:
    ULONG_PTR token_ = 0;
};

// The page played into a white bitmap the size of its frame at 96 dots per inch
// (at most 4000 pixels a side) and saved as PNG through GDI+.
bool SavePicture(const std::vector<std::uint8_t>& metafile, const char* path) {
    HENHMETAFILE handle = SetEnhMetaFileBits(static_cast<UINT>(metafile.size()), metafile.data());
    if (!handle) return false;
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(handle, sizeof header, &header);
    const int width = std::clamp<int>(MulDiv(header.rclFrame.right - header.rclFrame.left, 96, 2540), 1, 4000);
    const int height = std::clamp<int>(MulDiv(header.rclFrame.bottom - header.rclFrame.top, 96, 2540), 1, 4000);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    bool saved = false;
    if (bitmap && dc) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PlayEnhMetaFile(dc, handle, &all);
        GdiFlush();
        SelectObject(dc, old);
        Gdiplus::GpBitmap* image = nullptr;
        if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
            // The PNG encoder's class identifier.
            const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
            const std::wstring wide(path, path + std::strlen(path));
            saved = Gdiplus::DllExports::GdipSaveImageToFile(image, wide.c_str(), &png, nullptr) == Gdiplus::Ok;
            Gdiplus::DllExports::GdipDisposeImage(image);
        }
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    DeleteEnhMetaFile(handle);
    return saved;
}
#endif

}  // namespace

int Run(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    const char* log = nullptr;
    const char* picture = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc)
            log = argv[++i];
        else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc)
            picture = argv[++i];
        else if (argv[i][0] == '-' || input)
            return Usage();
        else
            input = argv[i];
    }
    if (!input) return Usage();

    std::vector<std::uint8_t> metafile;
#ifdef _WIN32
    GdiplusSession gdiplus;
    StderrMessages messages;
    {
        tessik::MetafileDocument document(messages);
        const std::uint32_t code = document.Open(input);
        if ((code & tessik::kSourceStateMask) == tessik::kSourceOpenFailed) return 1;
        if ((code & tessik::kSourceKindMask) == tessik::kSourceNone) {
            std::fprintf(stderr, "emf2xml: unable to load %s (unsupported file type)\n", input);
            return 6;
        }
        if (const std::vector<std::uint8_t>* page = document.PageMetafile(0)) metafile = *page;
    }
    if (picture && !metafile.empty() && !SavePicture(metafile, picture))
        std::fprintf(stderr, "emf2xml: cannot save the picture %s\n", picture);
#else
    if (picture) std::fprintf(stderr, "emf2xml: pictures are made on Windows only\n");
    if (!ReadWholeFile(input, metafile)) {
        std::fprintf(stderr, "emf2xml: cannot read %s\n", input);
        return 1;
    }
#endif
    tessik::ConversionOptions options;
#ifdef _WIN32
    options.encoder = tessik::EncodeAnsiCodePage;
#endif
    bool log_failed = false;
    if (log) {
        options.record_log_file = [log, &log_failed](std::string_view text) {
            File file(std::fopen(log, "wb"));
            log_failed = !file || !WriteBytes(file.get(), text.data(), text.size());
            return !log_failed;
        };
    }
    tessik::XmlDocument document = tessik::ConvertMetafile(metafile, input, options);
    std::unique_ptr<char, decltype(&std::free)> text(document.text, &std::free);

    bool written;
    if (output) {
        File file(std::fopen(output, "wb"));
        written = file && WriteBytes(file.get(), text.get(), document.length);
    } else {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        written = WriteBytes(stdout, text.get(), document.length);
    }
    if (!written || log_failed) {
        std::fprintf(stderr, "emf2xml: cannot write %s\n", !written ? (output ? output : "the output") : log);
        return 1;
    }
    switch (document.walk_result) {
        case tessik::kWalkComplete: return 0;
        case tessik::kWalkStopped:
            if (!document.out_of_memory) break;
            std::fprintf(stderr, "emf2xml: out of memory converting %s; the document stops there\n", input);
            return 5;
        case tessik::kWalkNoHeader:
            std::fprintf(stderr, "emf2xml: %s gives no enhanced metafile\n", input);
            return 3;
        default: break;
    }
    std::fprintf(stderr, "emf2xml: %s has a damaged record; the document stops there\n", input);
    return 4;
}

// Running out of memory anywhere (a source too large to load, say) is told
// as such, never ended by the runtime.
int main(int argc, char** argv) {
    constexpr int kOutOfMemory = -1, kFailed = -2;
    const int result = support::GuardedCall(kOutOfMemory, kFailed, [&] { return Run(argc, argv); });
    if (result >= 0) return result;
    std::fprintf(stderr, "emf2xml: %s\n", result == kOutOfMemory ? "out of memory" : "the conversion failed");
    return result == kOutOfMemory ? 5 : 1;
}
