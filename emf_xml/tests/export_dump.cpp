// Converts files through Tessik.dll's SCEmfFile2XML the way an outside caller
// does, and writes each returned document to OUTDIR/<file name>.xml (an empty
// file when the export gave no text). Message boxes are answered with OK. GDI+
// is started first, as callers converting image sources must.
//   tessik_export_dump OUTDIR FILE...
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "emf_xml/tests/message_box_watcher.h"
#include "support/testing/dll_caller.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tessik_export_dump OUTDIR FILE...\n");
        return 2;
    }
    support::testing::LoadedDll dll(support::testing::dist_path("Tessik.dll"));
    using FileToXml = int(__cdecl*)(const char*, char**);
    auto convert = dll.get<FileToXml>("SCEmfFile2XML");
    if (!convert) {
        std::fprintf(stderr, "Tessik.dll or its export is missing\n");
        return 1;
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    tessik::testing::MessageBoxWatcher watcher;
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        char* xml = nullptr;
        const int result = convert(argv[i], &xml);
        const char* leaf = std::strrchr(argv[i], '/');
        const std::string out = std::string(argv[1]) + "/" + (leaf ? leaf + 1 : argv[i]) + ".xml";
        std::FILE* file = std::fopen(out.c_str(), "wb");
        if (!file) {
            ++failures;
        } else {
            if (xml) std::fwrite(xml, 1, std::strlen(xml), file);
            std::fclose(file);
        }
        std::printf("%d %s\n", result, argv[i]);
        std::free(xml);
    }
    if (gdiplus) Gdiplus::GdiplusShutdown(gdiplus);
    return failures == 0 ? 0 : 1;
}
