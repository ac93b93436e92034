#include "block_manager/ui/thumbnail_reader.h"

#include <algorithm>

#include <objidl.h>
#include <gdiplus.h>

#include "block_manager/core/drawing_names.h"
#include "block_manager/ui/thumbnails.h"
#include "block_manager/win/module.h"
#include "support/core/guarded_call.h"

namespace grimbal {
namespace {

// One GDI+ session for the reader's life: each PNG preview's decoding joins
// it instead of starting and ending GDI+ of its own.
class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        if (started_) Gdiplus::GdiplusShutdown(token_);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

}  // namespace

bool ThumbnailReader::Start(HWND window, UINT message) {
    window_ = window;
    message_ = message;
    stopping_ = false;
    for (auto& cancel : cancel_) cancel = false;
    bool started = false;
    for (std::size_t thread = 0; thread < kThreads; ++thread)
        started = support::GuardedRun([this, thread] {
            threads_[thread] = std::thread([this, thread] {
                // The thread's own way in: nothing may escape it.
                support::GuardedRun([this, thread] { Run(thread); });
            });
        }) || started;
    return started;
}

void ThumbnailReader::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        CancelReads();
        wanted_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void ThumbnailReader::CancelReads() {
    for (auto& cancel : cancel_) cancel = true;
}

void ThumbnailReader::SetListing(std::uint32_t listing, std::string folder, std::vector<std::string> names) {
    auto shared_folder = std::make_shared<const std::string>(std::move(folder));
    auto shared_names = std::make_shared<const std::vector<std::string>>(std::move(names));
    std::lock_guard lock(mutex_);
    listing_ = listing;
    folder_ = std::move(shared_folder);
    names_ = std::move(shared_names);
    wanted_.clear();
    ready_.clear();
    CancelReads();  // the reads in progress belong to the old listing
}

void ThumbnailReader::Want(std::uint32_t listing, std::vector<int> order) {
    {
        std::lock_guard lock(mutex_);
        if (listing != listing_) return;
        wanted_.assign(order.begin(), order.end());
    }
    wake_.notify_all();
}

std::vector<ReadThumbnail> ThumbnailReader::Take() {
    std::lock_guard lock(mutex_);
    posted_ = false;
    std::vector<ReadThumbnail> taken;
    taken.swap(ready_);
    return taken;
}

void ThumbnailReader::Run(std::size_t thread) {
    GdiplusSession gdiplus;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (wanted_.empty()) {
            wake_.wait(lock, [this] { return stopping_ || !wanted_.empty(); });
            continue;
        }
        // A failure (out of memory) loses that one cell, not the reader.
        const bool read = support::GuardedRun([&] { ReadNext(thread, lock); });
        if (!lock.owns_lock()) lock.lock();
        if (!read) reading_[thread] = kNothing;
    }
}

// Reads the first wanted item that the other thread does not read, with the
// lock released, then hands its cell over.
void ThumbnailReader::ReadNext(std::size_t thread, std::unique_lock<std::mutex>& lock) {
    const int item = wanted_.front();
    wanted_.pop_front();
    if (std::find(reading_.begin(), reading_.end(), item) != reading_.end()) return;
    const std::uint32_t listing = listing_;
    const std::shared_ptr<const std::string> folder = folder_;
    const std::shared_ptr<const std::vector<std::string>> names = names_;
    if (!names || item < 0 || static_cast<std::size_t>(item) >= names->size()) return;
    std::atomic<bool>& cancel = cancel_[thread];
    cancel = false;
    reading_[thread] = item;
    lock.unlock();

    ReadThumbnail read;
    read.listing = listing;
    read.item = item;
    // A drawing whose reading fails (out of memory) gets the stand-in, like one without a preview.
    support::GuardedRun([&] {
        ThumbnailOutcome outcome = make_thumbnail(join_path(*folder, (*names)[static_cast<std::size_t>(item)], is_ansi_lead_byte), &cancel);
        read.found = outcome.found;
        read.cell = std::move(outcome.cell);
    });
    const bool cancelled = cancel.load();

    lock.lock();
    reading_[thread] = kNothing;
    if (cancelled || stopping_ || listing != listing_) return;
    ready_.push_back(std::move(read));
    // One message at a time: the window takes everything ready when it answers.
    if (!posted_ && PostMessageA(window_, message_, 0, 0)) posted_ = true;
}

}  // namespace grimbal
