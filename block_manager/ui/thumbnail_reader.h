// Reads drawings' previews into thumbnail cells on a thread of its own, in
// the order the browser asks for (the drawings on screen first), and tells
// the browser's window when cells are ready by posting it a message. The
// window takes the cells on its own thread.
//
// Stop() (also the destructor) cancels the read in progress and waits for the
// thread: after it returns nothing is read and nothing is posted, so a
// browser that stops its reader while its window is being destroyed gets no
// late message.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "block_manager/core/thumbnail_cell.h"

namespace grimbal {

struct ReadThumbnail {
    std::uint32_t listing = 0;  // which listing the item belongs to
    int item = 0;
    bool found = false;  // false: the drawing has no usable preview
    CellPixels cell;
};

class ThumbnailReader {
public:
    ThumbnailReader() = default;
    ~ThumbnailReader() { Stop(); }
    ThumbnailReader(const ThumbnailReader&) = delete;
    ThumbnailReader& operator=(const ThumbnailReader&) = delete;

    // Starts the thread; `message` is posted to `window` when cells are ready.
    // False when no thread could be started.
    bool Start(HWND window, UINT message);
    void Stop();

    // A new listing: what was asked before is dropped, and the read in progress cancelled.
    void SetListing(std::uint32_t listing, std::string folder, std::vector<std::string> names);
    // The items of the current listing to read, in this order (replaces the earlier order).
    void Want(std::uint32_t listing, std::vector<int> order);
    // The cells read since the last call.
    std::vector<ReadThumbnail> Take();

private:
    void Run();
    void ReadNext(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    HWND window_ = nullptr;
    UINT message_ = 0;
    bool stopping_ = false;
    bool posted_ = false;  // a message is on its way and not yet answered by Take()
    std::uint32_t listing_ = 0;
    std::shared_ptr<const std::string> folder_;
    std::shared_ptr<const std::vector<std::string>> names_;
    std::deque<int> wanted_;
    std::vector<ReadThumbnail> ready_;
    // Set to drop the read in progress: a new listing, or the end.
    std::atomic<bool> cancel_{false};
};

}  // namespace grimbal
