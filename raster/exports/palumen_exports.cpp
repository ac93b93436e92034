// Placeholder entry points: they fail safely until the plug-in lands.
extern "C" {
int __cdecl RasterNew(void*, void*) { return 0; }
void* __cdecl RasterAlloc(const char*) { return nullptr; }
int __cdecl RasterFree(void*) { return 0; }
int __cdecl RasterFreeAllImages() { return 0; }
int __cdecl RasterGetImageInfo(const char*, void*) { return 0; }
int __cdecl RasterDraw(void*) { return -5001; }
int __cdecl RasterDrawtoFrame(void*) { return 0; }
int __cdecl RasterEntgetModified(void*) { return 0; }
}
