// The drawing library's basic types: reference-counted
// objects and their smart pointer, and its text type.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>


// An object the library shares by reference count. Heap objects delete
// themselves on the last release; objects that live elsewhere (on a stack)
// override addRef and release.
class SharedObject {
public:
    virtual ~SharedObject() = default;
    virtual void addRef() { references_.fetch_add(1, std::memory_order_relaxed); }
    virtual void release() {
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    long referenceCount() const { return references_.load(); }

protected:
    SharedObject() = default;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

private:
    std::atomic<long> references_{0};
};

// Holds one reference to a SharedObject.
template <typename T>
class SharedRef {
public:
    SharedRef() = default;
    SharedRef(T* object) : object_(object) {  // takes a new reference
        if (object_) object_->addRef();
    }
    SharedRef(const SharedRef& other) : SharedRef(other.object_) {}
    SharedRef(SharedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    SharedRef& operator=(SharedRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~SharedRef() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    bool isNull() const { return object_ == nullptr; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() {
        if (T* old = std::exchange(object_, nullptr)) old->release();
    }

private:
    T* object_ = nullptr;
};

using SharedObjectRef = SharedRef<SharedObject>;

// The library's text: 8-bit, in the system's code page.
class OdString {
public:
    OdString() = default;
    OdString(const char* text) : text_(text ? text : "") {}
    OdString(std::string text) : text_(std::move(text)) {}

    const char* c_str() const { return text_.c_str(); }
    operator const char*() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    bool isEmpty() const { return text_.empty(); }
    int getLength() const { return static_cast<int>(text_.size()); }
    int find(char c) const {
        const auto at = text_.find(c);
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    OdString& operator+=(const OdString& more) {
        text_ += more.text_;
        return *this;
    }
    friend OdString operator+(OdString a, const OdString& b) { return a += b; }
    friend bool operator==(const OdString& a, const OdString& b) { return a.text_ == b.text_; }

private:
    std::string text_;
};
