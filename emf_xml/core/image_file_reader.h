// Sequential reads of an image file through a buffer of its own, so that a
// reader of large images streams the file instead of holding it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tessik {

class ImageFileReader {
public:
    explicit ImageFileReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    ~ImageFileReader() {
        if (file_) std::fclose(file_);
    }
    ImageFileReader(const ImageFileReader&) = delete;
    ImageFileReader& operator=(const ImageFileReader&) = delete;

    bool is_open() const { return file_ != nullptr; }
    // Bytes taken from the file so far.
    std::uint64_t position() const { return position_; }

    // Fills `out` completely, or fails (at the end of the file or on an error).
    bool Read(void* out, std::size_t size) {
        auto* to = static_cast<std::uint8_t*>(out);
        while (size > 0) {
            if (at_ == buffer_.size() && !Refill()) return false;
            const std::size_t n = std::min(size, buffer_.size() - at_);
            std::memcpy(to, buffer_.data() + at_, n);
            at_ += n, to += n, size -= n, position_ += n;
        }
        return true;
    }
    bool Skip(std::uint64_t size) {
        while (size > 0) {
            if (at_ == buffer_.size() && !Refill()) return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer_.size() - at_));
            at_ += n, size -= n, position_ += n;
        }
        return true;
    }
    // Up to `size` bytes, for streams whose end the data itself marks.
    std::size_t ReadSome(void* out, std::size_t size) {
        if (at_ == buffer_.size() && !Refill()) return 0;
        const std::size_t n = std::min(size, buffer_.size() - at_);
        std::memcpy(out, buffer_.data() + at_, n);
        at_ += n, position_ += n;
        return n;
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    bool Refill() {
        if (!file_) return false;
        buffer_.resize(kBufferSize);
        const std::size_t got = std::fread(buffer_.data(), 1, kBufferSize, file_);
        buffer_.resize(got);
        at_ = 0;
        return got > 0;
    }

    std::FILE* file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace tessik
