// Placeholder entry points: they fail safely until the converter lands.
#include <windows.h>

extern "C" int __cdecl SCEmfHandle2XML(HENHMETAFILE, char** xml) {
    if (xml) *xml = nullptr;
    return 1;
}

extern "C" int __cdecl SCEmfFile2XML(const char*, char**) { return 0; }
