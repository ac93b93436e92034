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

bool XmlOutputBuffer::Reserve(std::size_t needed) {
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

bool XmlOutputBuffer::Append(std::string_view bytes) {
    if (bytes.empty()) return true;
    // One byte is kept free for the terminating zero of Detach().
    if (bytes.size() >= static_cast<std::size_t>(-1) - size_ - 1) return false;
    if (!Reserve(size_ + bytes.size() + 1)) return false;
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    return true;
}

char* XmlOutputBuffer::Detach() {
    if (!data_ || size_ == 0) return nullptr;
    data_[size_] = '\0';
    char* text = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return text;
}

}  // namespace tessik
