// The eight entry points the host calls by name. Nothing thrown inside may
// leave them: every body runs through the support guard, and a failure
// becomes the documented result.
#include "host_interface/sds.h"
#include "raster/command/insert_command.h"
#include "raster/draw/view_drawing.h"
#include "raster/store/image_info.h"
#include "raster/store/image_store.h"
#include "support/core/guarded_call.h"

using support::GuardedCall;
using support::GuardedRun;

extern "C" {

// Images released meanwhile are purged whatever the command's outcome.
int __cdecl RasterNew(void*, void* request) {
    const int result = GuardedCall(0, [&] { return palumen::RunInsertCommand(request) ? 1 : 0; });
    GuardedRun([] { palumen::PurgeReleased(); });
    return result;
}

void* __cdecl RasterAlloc(const char* name) {
    return GuardedCall(static_cast<void*>(nullptr), [&]() -> void* { return palumen::OpenImage(name); });
}

int __cdecl RasterFree(void* handle) {
    GuardedRun([&] { palumen::ReleaseImage(static_cast<palumen::ImageRecord*>(handle), true); });
    return 0;
}

int __cdecl RasterFreeAllImages() {
    GuardedRun([] { palumen::FreeAllImages(); });
    return 0;
}

int __cdecl RasterGetImageInfo(const char* name, void* info) {
    return GuardedCall(0, [&] { return palumen::GetImageInfo(name, info); });
}

// A null record or one without a device context is nothing to draw.
int __cdecl RasterDraw(void* record) {
    return GuardedCall(RTERROR, [&] { return palumen::DrawImageEntity(record) == RTNORM ? RTNORM : RTERROR; });
}

int __cdecl RasterDrawtoFrame(void* record) {
    return GuardedCall(0, [&] { return palumen::DrawImageIntoFrame(record) ? 1 : 0; });
}

int __cdecl RasterEntgetModified(void* update) {
    return GuardedCall(0, [&] { return palumen::UpdateImageEntity(update) ? 1 : 0; });
}

}  // extern "C"
