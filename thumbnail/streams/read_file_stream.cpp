/*
 * Reads a file through a small cache of block-aligned slices: each miss reads one block into a
 * free block or into the least recently used one. open measures the length once and clears the
 * cache. seek, getByte, getBytes and isEof move position_ and, through load_block and
 * place_in_current_block, keep read_pointer_ and left_ pointing into the current block. Reads or
 * seeks beyond the measured length throw eEndOfFile instead of returning short.
 */
#include "thumbnail/streams/read_file_stream.h"

#include <algorithm>
#include <cstring>

namespace vespari {

ReadFileStream::ReadFileStream(FileLayer& files)
    : files_(files), storage_(new std::uint8_t[kBlockSize * kBlockCount]) {
    // One allocation holds every block, and each block's bytes point at its own kBlockSize slice
    // of it.
    for (int i = 0; i < kBlockCount; ++i) blocks_[i].bytes = storage_.get() + kBlockSize * static_cast<std::size_t>(i);
}

ReadFileStream::~ReadFileStream() { close(); }

void ReadFileStream::close() {
    if (file_) files_.close(file_);
    file_ = nullptr;
}

void ReadFileStream::open(const OdString& name, std::uint32_t share_mode) {
    close();
    name_ = name;
    const char* mode = (share_mode == 16 || share_mode == 32) ? "r+b" : "rb";
    file_ = files_.open(name.c_str(), mode);
    if (!file_) throw OdError_CantOpenFile(name);
    // The length comes from seeking to the end and taking tell. If any step fails, the file is
    // closed and the failure is reported like a failed open, so an open stream always has length_
    // >= 0.
    if (!files_.seek(file_, 0, SEEK_END) || (length_ = files_.tell(file_)) < 0 || !files_.seek(file_, 0, SEEK_SET)) {
        close();
        throw OdError_CantOpenFile(name);
    }
    file_position_ = 0;
    position_ = 0;
    // Every block is cleared so that nothing cached from a previous file is served. current_ -1
    // means no block is current, and left_ 0 makes the next read load one.
    for (Block& block : blocks_) block.offset = kNoOffset, block.count = 0, block.stamp = 0;
    current_ = -1;
    read_pointer_ = nullptr;
    left_ = 0;
}

int ReadFileStream::block_to_replace() const {
    for (int i = 0; i < kBlockCount; ++i)
        if (blocks_[i].offset == kNoOffset) return i;
    // With no free block, the smallest stamp is the least recently used; stamps {7, 3, 3, 9} pick
    // block 1.
    int oldest = 0;
    for (int i = 1; i < kBlockCount; ++i) {
        // Negative stamps count as 0; on equal stamps the lower block number stays chosen.
        if (std::max<std::int64_t>(blocks_[i].stamp, 0) < std::max<std::int64_t>(blocks_[oldest].stamp, 0)) oldest = i;
    }
    return oldest;
}

bool ReadFileStream::load_block(std::int64_t position) {
    if (!file_ || position < 0) return false;
    // The mask rounds down to a block boundary only when kBlockSize is a power of two; with 4096,
    // position 10000 gives offset 8192.
    const std::int64_t offset = position & ~static_cast<std::int64_t>(kBlockSize - 1);
    for (int i = 0; i < kBlockCount; ++i) {
        // A block already holding this offset is reused; only its stamp is refreshed.
        if (blocks_[i].offset == offset) {
            current_ = i;
            blocks_[i].stamp = ++use_counter_;
            return true;
        }
    }
    const int target = block_to_replace();
    // The seek is skipped when the previous read left the file exactly here, as happens when
    // blocks are read in order.
    if (file_position_ != offset) {
        if (!files_.seek(file_, offset, SEEK_SET)) {
            // kNoOffset marks the file position as unknown, so the next load seeks again.
            file_position_ = kNoOffset;
            return false;
        }
        file_position_ = offset;
    }
    Block& block = blocks_[target];
    const std::size_t count = files_.read(file_, block.bytes, kBlockSize);
    file_position_ = count ? offset + static_cast<std::int64_t>(count) : kNoOffset;
    if (count == 0) return false;  // nothing was read: the block keeps what it held
    // A short read at the end of the file is kept with its real count, so bytes past it are never
    // served.
    block.offset = offset;
    block.count = count;
    block.stamp = ++use_counter_;
    current_ = target;
    return true;
}

void ReadFileStream::place_in_current_block() {
    const Block& block = blocks_[current_];
    // This needs current_ to name a loaded block and position_ to be at or after its offset. A
    // position beyond the block's count gives left_ 0, which callers treat as end of file.
    const std::size_t inside = static_cast<std::size_t>(position_ - block.offset);
    read_pointer_ = block.bytes + std::min(inside, block.count);
    left_ = inside < block.count ? block.count - inside : 0;
}

std::uint64_t ReadFileStream::seek(std::int64_t offset, SeekOrigin from) {
    std::int64_t base = 0;
    switch (from) {
        case kSeekFromStart: base = 0; break;
        case kSeekFromCurrent: base = position_; break;
        case kSeekFromEnd: base = length_; break;
    }
    // Targets before the start or past the end are refused before anything moves.
    // Compared against the base, never negated: the most negative offset has no positive twin.
    if ((offset < 0 && offset < -base) || (offset > 0 && offset > length_ - base)) throw OdError(eEndOfFile);
    const std::int64_t target = base + offset;
    // When target equals length_, for example seeking 0 from the end, no block is loaded and the
    // stream stands with nothing current.
    if (target == length_) {
        // The end itself is a place to stand; the next read will find nothing there.
        position_ = target;
        current_ = -1;
        read_pointer_ = nullptr;
        left_ = 0;
        return static_cast<std::uint64_t>(position_);
    }
    // A target inside the current block reuses it without searching the cache.
    const bool in_current = current_ >= 0 && target >= blocks_[current_].offset &&
                            target < blocks_[current_].offset + static_cast<std::int64_t>(blocks_[current_].count);
    if (!in_current && !load_block(target)) throw OdError(eEndOfFile);
    position_ = target;
    place_in_current_block();
    if (left_ == 0) throw OdError(eEndOfFile);  // the file shrank under us
    return static_cast<std::uint64_t>(position_);
}

std::uint8_t ReadFileStream::getByte() {
    if (left_ == 0) {
        // Nothing is read at or past the length measured at open, even if the file has grown
        // since.
        if (position_ >= length_ || !load_block(position_)) throw OdError(eEndOfFile);
        place_in_current_block();
        if (left_ == 0) throw OdError(eEndOfFile);
    }
    --left_;
    ++position_;
    return *read_pointer_++;
}

void ReadFileStream::getBytes(void* buffer, std::uint32_t count) {
    // A request that runs past the end fails whole, before any byte is taken.
    if (static_cast<std::int64_t>(count) > length_ - position_) throw OdError(eEndOfFile);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t wanted = count;
    // The copy runs block by block. With 4096-byte blocks, position 4090 and count 10, it copies 6
    // bytes, loads the next block, then copies 4.
    while (wanted) {
        if (left_ == 0) {
            if (!load_block(position_)) throw OdError(eEndOfFile);
            place_in_current_block();
            if (left_ == 0) throw OdError(eEndOfFile);
        }
        const std::size_t part = std::min(wanted, left_);
        std::memcpy(out, read_pointer_, part);
        out += part;
        read_pointer_ += part;
        left_ -= part;
        position_ += static_cast<std::int64_t>(part);
        wanted -= part;
    }
}

// Answering may load a block, which changes current_ but never position_.
bool ReadFileStream::isEof() {
    if (left_ > 0) return false;
    if (length_ == 0 || position_ >= length_) return true;
    if (!load_block(position_)) return true;
    place_in_current_block();
    return left_ == 0;
}

}  // namespace vespari
