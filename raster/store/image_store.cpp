/*
 * Keeps the process's open images as owned records in one list, which is created on first use and
 * destroyed when its last record goes. Every entry point takes the same re-entrant critical
 * section, so OpenImage can call PurgeReleased and DropEveryFullImage, which lock again, on the
 * same thread. Records are shared through a reference count. A release without destroy only marks
 * a record, and the next open or purge destroys it, reporting its id and the store's end through
 * the two callbacks.
 */
#include "raster/store/image_store.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host_interface/sds.h"
#include "raster/store/image_files.h"

namespace palumen {
namespace {

using RecordList = std::vector<std::unique_ptr<ImageRecord>>;

// Constructed when the library is loaded (before any export can run) and kept
// until it is unloaded.
struct StoreSection {
    CRITICAL_SECTION section;
    StoreSection() { InitializeCriticalSection(&section); }
    ~StoreSection() { DeleteCriticalSection(&section); }
};
StoreSection g_section;

std::unique_ptr<RecordList> g_store;

RecordList& Store() {
    // Only this creates the list; Locate assumes the list exists, so its callers check g_store
    // first.
    if (!g_store) g_store = std::make_unique<RecordList>();
    return *g_store;
}

bool SameName(const std::string& a, const char* b) {
    // The comparison ignores case in the user's locale, and -1 lengths read both names up to their
    // terminators.
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b, -1) == CSTR_EQUAL;
}

RecordList::iterator Locate(const void* handle) {
    return std::find_if(g_store->begin(), g_store->end(), [&](const auto& r) { return r.get() == handle; });
}

void DestroyStore() {
    g_store.reset();
    // The callback runs on every call, even when there was no store to reset.
    if (g_store_destroyed) g_store_destroyed();
}

void DestroyIfEmpty() {
    if (g_store && g_store->empty()) DestroyStore();
}

}  // namespace

void (*g_store_destroyed)() = nullptr;
void (*g_image_destroyed)(std::uint64_t id) = nullptr;

StoreLock::StoreLock() { EnterCriticalSection(&g_section.section); }
StoreLock::~StoreLock() { LeaveCriticalSection(&g_section.section); }

ImageRecord* OpenImage(const char* name) {
    if (!name) return nullptr;
    StoreLock lock;
    const ResolvedPath resolved = ResolveImagePath(name);
    if (!resolved.found)
        sds_printf("\n%s is not found.", name);
    else if (resolved.relative)
        sds_printf("\nUsing \"%s\"  for \"%s\"", resolved.path.c_str(), name);

    RecordList& store = Store();
    // Records match by the name as given: a relative name never equals a stored path.
    for (auto& record : store) {
        if (SameName(record->path(), name)) {
            ++record->reference_count;
            record->release_pending = false;
            ImageRecord* shared = record.get();
            // The match had its pending mark cleared just above, so the purge cannot destroy the
            // record being returned.
            PurgeReleased();
            return shared;
        }
    }

    // The decoded full images of the other records are freed before a new file is decoded.
    DropEveryFullImage();
    auto record = std::make_unique<ImageRecord>(resolved.path);
    // A missing file still gives a record (level count 0, size 0 x 0).
    if (record->LoadFullImage(true)) record->BuildPermanentPreview();
    ImageRecord* opened = record.get();
    Store().push_back(std::move(record));
    PurgeReleased();
    sds_printf("\n\"%s\"  is loaded", name);
    return opened;
}

void ReleaseImage(const ImageRecord* record, bool destroy) {
    StoreLock lock;
    if (!g_store) return;
    auto it = Locate(record);
    if (it == g_store->end()) return;
    // Example: two opens give a count of 2, and the first release leaves 1 and returns here.
    if (--(*it)->reference_count > 0) return;
    if (!destroy) {
        (*it)->release_pending = true;
        return;
    }
    // The callback runs before erase, while the record with that id still exists.
    if (g_image_destroyed) g_image_destroyed((*it)->id());
    g_store->erase(it);
    DestroyIfEmpty();
}

void PurgeReleased() {
    StoreLock lock;
    if (!g_store) return;
    // Pointers are gathered first because ReleaseImage erases from the list, which would
    // invalidate an iterator over it.
    std::vector<ImageRecord*> pending;
    for (auto& record : *g_store)
        if (record->release_pending) pending.push_back(record.get());
    for (ImageRecord* record : pending) {
        // Raising the count from 0 to 1 lets the destroying release bring it back to 0, so the
        // record is erased.
        ++record->reference_count;
        record->release_pending = false;
        ReleaseImage(record, true);
    }
}

void FreeAllImages() {
    StoreLock lock;
    // Records go with the list whatever their counts; g_image_destroyed is not called for them,
    // only g_store_destroyed.
    DestroyStore();
}

ImageRecord* FindImage(const void* handle) {
    StoreLock lock;
    if (!g_store || !handle) return nullptr;
    auto it = Locate(handle);
    return it == g_store->end() ? nullptr : it->get();
}

void DropEveryFullImage() {
    StoreLock lock;
    for (auto& record : Store()) record->DropFullImage();
}

Gdiplus::GpBitmap* SelectLevel(ImageRecord& record, double requested_width, double requested_height,
                               SelectedLevel& selected) {
    StoreLock lock;
    return record.SelectLevel(requested_width, requested_height, selected);
}

std::size_t OpenImageCount() {
    StoreLock lock;
    return g_store ? g_store->size() : 0;
}

}  // namespace palumen
