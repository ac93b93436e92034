// The eight entry points the host calls by name. Nothing thrown inside may
// leave them: failures become the documented results.
#include <new>

#include "host_interface/sds.h"
#include "raster/command/insert_command.h"
#include "raster/draw/view_drawing.h"
#include "raster/store/image_info.h"
#include "raster/store/image_store.h"

namespace {

template <typename Operation, typename Result>
Result Guarded(Operation operation, Result on_failure) {
    try {
        return operation();
    } catch (...) {
        return on_failure;
    }
}

}  // namespace

extern "C" {

// Images released meanwhile are purged whatever the command's outcome.
int __cdecl RasterNew(void*, void* request) {
    const int result = Guarded([&] { return palumen::RunInsertCommand(request) ? 1 : 0; }, 0);
    Guarded([] { palumen::PurgeReleased(); return 0; }, 0);
    return result;
}

void* __cdecl RasterAlloc(const char* name) {
    return Guarded([&]() -> void* { return palumen::OpenImage(name); }, static_cast<void*>(nullptr));
}

int __cdecl RasterFree(void* handle) {
    Guarded([&] { palumen::ReleaseImage(static_cast<palumen::ImageRecord*>(handle), true); return 0; }, 0);
    return 0;
}

int __cdecl RasterFreeAllImages() {
    Guarded([] { palumen::FreeAllImages(); return 0; }, 0);
    return 0;
}

int __cdecl RasterGetImageInfo(const char* name, void* info) {
    return Guarded([&] { return palumen::GetImageInfo(name, info); }, 0);
}

// A null record or one without a device context is nothing to draw.
int __cdecl RasterDraw(void* record) {
    return Guarded([&] { return palumen::DrawImageEntity(record) == RTNORM ? RTNORM : RTERROR; }, RTERROR);
}

int __cdecl RasterDrawtoFrame(void* record) {
    return Guarded([&] { return palumen::DrawImageIntoFrame(record) ? 1 : 0; }, 0);
}

int __cdecl RasterEntgetModified(void* update) {
    return Guarded([&] { return palumen::UpdateImageEntity(update) ? 1 : 0; }, 0);
}

}  // extern "C"
