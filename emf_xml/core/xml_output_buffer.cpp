#include "emf_xml/core/xml_output_buffer.h"

#include <cstdlib>
#include <cstring>

namespace tessik {
namespace {
// Capacity grows in whole steps of this size; by half again at least, so that
// a large document is not copied once per step.
constexpr std::size_t kGrowthStep = 1024;
}  // namespace

XmlOutputBuffer::~XmlOutputBuffer() { std::free(data_); }

bool XmlOutputBuffer::Grow(std::size_t needed) {
    if (needed <= capacity_) return true;
    std::size_t capacity = capacity_ + capacity_ / 2;
    if (capacity < needed || capacity < capacity_) capacity = needed;
    if (capacity > static_cast<std::size_t>(-1) - kGrowthStep) return false;
    capacity = (capacity + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    void* grown = std::realloc(data_, capacity);
    if (!grown) return false;
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return true;
}

bool XmlOutputBuffer::Append(std::string_view bytes) { return Append(bytes, {}); }

bool XmlOutputBuffer::Append(std::string_view first, std::string_view second) {
    const std::size_t length = first.size() + second.size();
    if (length == 0) return true;
    // One byte is kept free for the terminating zero of Detach().
    if (length >= static_cast<std::size_t>(-1) - size_ - 1 || length > limit_ - size_) return false;
    if (!Grow(size_ + length + 1)) return false;
    std::memcpy(data_ + size_, first.data(), first.size());
    if (!second.empty()) std::memcpy(data_ + size_ + first.size(), second.data(), second.size());
    size_ += length;
    return true;
}

char* XmlOutputBuffer::Detach() {
    if (!data_ || size_ == 0) return nullptr;
    data_[size_] = '\0';
    // Give back what a generous reservation left unused.
    if (capacity_ - size_ > kGrowthStep) {
        if (void* fitted = std::realloc(data_, size_ + 1)) data_ = static_cast<char*>(fitted);
    }
    char* text = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return text;
}

}  // namespace tessik
