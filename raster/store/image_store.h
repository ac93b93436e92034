// The process-wide store of open images, created by the first open and
// destroyed whenever it becomes empty. One critical section guards every
// operation on it; a drawing holds it for its whole run, so that the level
// it draws cannot be freed by another thread meanwhile.
#pragma once

#include "raster/store/image_record.h"

namespace palumen {

// Holds the store's critical section for its lifetime (re-entrant).
class StoreLock {
public:
    StoreLock();
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
};

// Opens an image by name (shared with an open record of the same path) and
// prints what happened through the host. Null only for a null name.
ImageRecord* OpenImage(const char* name);
// Decrements the count; at zero the record is destroyed, or with
// `destroy` false only marked for PurgeReleased. Unknown handles are ignored.
void ReleaseImage(const ImageRecord* record, bool destroy);
// Destroys every record marked by a release without destroy.
void PurgeReleased();
// Destroys every record whatever its count, then the store.
void FreeAllImages();
// The record behind a handle, or null when the store does not hold it.
ImageRecord* FindImage(const void* handle);
// Frees the full image of every record (the store is created when missing).
void DropEveryFullImage();
// SelectLevel under the store's lock.
Gdiplus::GpBitmap* SelectLevel(ImageRecord& record, double requested_width, double requested_height,
                               SelectedLevel& selected);
// Called when the store is destroyed (its last record went): drawing
// forgets what it kept of the records.
extern void (*g_store_destroyed)();
// Called with a record's id just before it is destroyed (drawing forgets
// what it keeps of the image).
extern void (*g_image_destroyed)(std::uint64_t id);

// Records in the store (0 when there is no store).
std::size_t OpenImageCount();

}  // namespace palumen
