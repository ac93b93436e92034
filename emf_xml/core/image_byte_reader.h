// Sequential reads of an image's bytes, from a file through a buffer of its
// own or from bytes already in memory, so that a reader of large images
// streams its input instead of holding a decoded copy of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tessik {

// Where an image's bytes are: a file (a path converts to one), or a span of
// memory that the caller keeps alive while it is read.
class ImageSource {
public:
    // Not explicit: a path is the usual source, passed as it is.
    ImageSource(std::string path) : path_(std::move(path)) {}
    ImageSource(const char* path) : path_(path) {}
    ImageSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size), in_memory_(true) {}

    bool in_memory() const { return in_memory_; }
    const std::string& path() const { return path_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::string path_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool in_memory_ = false;
};

class ImageByteReader {
public:
    explicit ImageByteReader(const ImageSource& source) {
        if (source.in_memory()) {
            view_ = source.data();
            view_size_ = source.data() ? source.size() : 0;
            open_ = true;
        } else {
            file_ = std::fopen(source.path().c_str(), "rb");
            open_ = file_ != nullptr;
        }
    }
    ~ImageByteReader() {
        if (file_) std::fclose(file_);
    }
    ImageByteReader(const ImageByteReader&) = delete;
    ImageByteReader& operator=(const ImageByteReader&) = delete;

    bool is_open() const { return open_; }
    // Bytes taken from the source so far.
    std::uint64_t position() const { return position_; }

    // Fills `out` completely, or fails (at the end of the bytes or on an error).
    bool Read(void* out, std::size_t size) {
        auto* to = static_cast<std::uint8_t*>(out);
        while (size > 0) {
            if (at_ == view_size_ && !Refill()) return false;
            const std::size_t n = std::min(size, view_size_ - at_);
            std::memcpy(to, view_ + at_, n);
            at_ += n, to += n, size -= n, position_ += n;
        }
        return true;
    }
    bool Skip(std::uint64_t size) {
        while (size > 0) {
            if (at_ == view_size_ && !Refill()) return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, view_size_ - at_));
            at_ += n, size -= n, position_ += n;
        }
        return true;
    }
    // Up to `size` bytes, for streams whose end the data itself marks.
    std::size_t ReadSome(void* out, std::size_t size) {
        if (at_ == view_size_ && !Refill()) return 0;
        const std::size_t n = std::min(size, view_size_ - at_);
        std::memcpy(out, view_ + at_, n);
        at_ += n, position_ += n;
        return n;
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    // Bytes in memory are one view, read to its end; a file refills the buffer.
    bool Refill() {
        if (!file_) return false;
        buffer_.resize(kBufferSize);
        const std::size_t got = std::fread(buffer_.data(), 1, kBufferSize, file_);
        buffer_.resize(got);
        view_ = buffer_.data();
        view_size_ = got;
        at_ = 0;
        return got > 0;
    }

    std::FILE* file_ = nullptr;
    bool open_ = false;
    std::vector<std::uint8_t> buffer_;
    const std::uint8_t* view_ = nullptr;
    std::size_t view_size_ = 0;
    std::size_t at_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace tessik
