// Reads drawings' previews into thumbnail cells on threads of its own, in
// the order the browser asks for (the drawings on screen first), and tells
// the browser's window when cells are ready by posting it a message. The
// window takes the cells on its own thread. Two threads read at once: a PNG
// preview takes several milliseconds to decode, and a screen shows a dozen.
//
// Stop() (also the destructor) cancels the reads in progress and waits for the
// threads: after it returns nothing is read and nothing is posted, so a
// browser that stops its reader while its window is being destroyed gets no
// late message.
#pragma once

#include <windows.h>

#include <array>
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

    // Starts the threads; `message` is posted to `window` when cells are ready.
    // False when no thread could be started (a second one that cannot start is done without).
    bool Start(HWND window, UINT message);
    void Stop();

    // A new listing: what was asked before is dropped, and the read in progress cancelled.
    void SetListing(std::uint32_t listing, std::string folder, std::vector<std::string> names);
    // The items of the current listing to read, in this order (replaces the earlier order).
    void Want(std::uint32_t listing, std::vector<int> order);
    // The cells read since the last call.
    std::vector<ReadThumbnail> Take();

private:
    static constexpr std::size_t kThreads = 2;
    static constexpr int kNothing = -1;

    void Run(std::size_t thread);
    void ReadNext(std::size_t thread, std::unique_lock<std::mutex>& lock);
    void CancelReads();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::array<std::thread, kThreads> threads_;
    HWND window_ = nullptr;
    UINT message_ = 0;
    bool stopping_ = false;
    bool posted_ = false;  // a message is on its way and not yet answered by Take()
    std::uint32_t listing_ = 0;
    std::shared_ptr<const std::string> folder_;
    std::shared_ptr<const std::vector<std::string>> names_;
    std::deque<int> wanted_;
    std::vector<ReadThumbnail> ready_;
    // Per thread: the item it reads (kNothing), so that the other leaves it
    // alone; and the flag that drops its read (a new listing, or the end).
    std::array<int, kThreads> reading_{kNothing, kNothing};
    std::array<std::atomic<bool>, kThreads> cancel_{};
};

}  // namespace grimbal
