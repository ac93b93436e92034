// The growing document text. It lives in C-runtime memory (malloc/realloc) so
// that it can be handed to a caller who releases it with free().
#pragma once

#include <cstddef>
#include <string_view>

namespace tessik {

class XmlOutputBuffer {
public:
    XmlOutputBuffer() = default;
    ~XmlOutputBuffer();
    XmlOutputBuffer(const XmlOutputBuffer&) = delete;
    XmlOutputBuffer& operator=(const XmlOutputBuffer&) = delete;

    // The text never grows past `bytes`: an append that would is refused as if
    // memory had run out (by default only the address space limits it).
    void SetLimit(std::size_t bytes) { limit_ = bytes; }
    // False when memory ran out; the buffer then keeps what it had.
    bool Append(std::string_view bytes);
    // Both pieces, or neither.
    bool Append(std::string_view first, std::string_view second);
    // Room for `bytes` more without growing (a hint; false when memory ran out).
    bool Reserve(std::size_t bytes) { return Grow(size_ + bytes + 1); }
    std::string_view Text() const { return {data_ ? data_ : "", size_}; }
    std::size_t size() const { return size_; }

    // Hands the text over with one terminating zero byte after it (not counted
    // as text), or nullptr when nothing was written. The buffer is empty afterwards.
    char* Detach();

private:
    bool Grow(std::size_t capacity);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t limit_ = static_cast<std::size_t>(-1);
};

}  // namespace tessik
