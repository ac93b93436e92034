// Owners for Win32 handles, GDI objects, GDI+ objects and COM pointers.
//
// One move-only template; each handle kind is a one-line alias naming its
// close function. Closing never clobbers the caller's last error.
#pragma once

#include <windows.h>

#include <utility>

namespace support {

// Which value means "no handle": null for most kinds, INVALID_HANDLE_VALUE for files.
template <typename Handle>
struct null_is_invalid {
    // The value-initialised handle, which is null for the pointer-like Win32 handle types.
    static Handle invalid() { return Handle{}; }
};
// With this policy a null HANDLE counts as a held handle, so operator bool is true for it.
struct minus_one_is_invalid {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
};

// Close is a function passed as a template value, so each alias is its own type and stores nothing
// but the handle; Invalid supplies the empty value.
template <typename Handle, auto Close, typename Invalid = null_is_invalid<Handle>>
class unique_handle {
public:
    unique_handle() = default;
    explicit unique_handle(Handle h) : handle_(h) {}
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    // The moved-from owner is left holding the invalid value, so its destructor closes nothing.
    unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        // Closes what this owner held and then adopts the other's handle; assigning an owner to
        // itself changes nothing.
        if (this != &other) reset(other.release());
        return *this;
    }
    ~unique_handle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Invalid::invalid(); }
    Handle release() { return std::exchange(handle_, Invalid::invalid()); }
    void reset(Handle h = Invalid::invalid()) {
        Handle old = std::exchange(handle_, h);
        // Nothing is closed when the owner was already empty, so resetting an empty owner does
        // nothing.
        if (old != Invalid::invalid()) {
            DWORD error = GetLastError();
            Close(old);
            SetLastError(error);
        }
    }
    // Frees the current handle and gives the address for an out-parameter.
    Handle* put() {
        // Closes the held handle first, so an API that writes through the pointer, such as
        // RegOpenKeyExW given key.put(), does not leak the old one.
        reset();
        return &handle_;
    }

private:
    Handle handle_ = Invalid::invalid();
};

namespace detail {
// Each wrapper turns a close call into a void function of the handle type and discards its result;
// delete_gdi serves every GDI object alias.
inline void close_handle(HANDLE h) { CloseHandle(h); }
inline void close_key(HKEY h) { RegCloseKey(h); }
inline void delete_dc(HDC h) { DeleteDC(h); }
inline void delete_gdi(HGDIOBJ h) { DeleteObject(h); }
inline void free_library(HMODULE h) { FreeLibrary(h); }
inline void global_free(HGLOBAL h) { GlobalFree(h); }
inline void local_free(HLOCAL h) { LocalFree(h); }
inline void destroy_window(HWND h) { DestroyWindow(h); }
inline void destroy_icon(HICON h) { DestroyIcon(h); }
inline void delete_enh_metafile(HENHMETAFILE h) { DeleteEnhMetaFile(h); }
inline void delete_metafile(HMETAFILE h) { DeleteMetaFile(h); }
inline void find_close(HANDLE h) { FindClose(h); }
}  // namespace detail

using unique_handle_t = unique_handle<HANDLE, detail::close_handle>;
// File handles use INVALID_HANDLE_VALUE for "none".
using unique_file = unique_handle<HANDLE, detail::close_handle, minus_one_is_invalid>;
using unique_find = unique_handle<HANDLE, detail::find_close, minus_one_is_invalid>;
using unique_hkey = unique_handle<HKEY, detail::close_key>;
using unique_hdc = unique_handle<HDC, detail::delete_dc>;
using unique_hbitmap = unique_handle<HBITMAP, detail::delete_gdi>;
using unique_hfont = unique_handle<HFONT, detail::delete_gdi>;
using unique_hbrush = unique_handle<HBRUSH, detail::delete_gdi>;
using unique_hpen = unique_handle<HPEN, detail::delete_gdi>;
using unique_hrgn = unique_handle<HRGN, detail::delete_gdi>;
using unique_hpalette = unique_handle<HPALETTE, detail::delete_gdi>;
using unique_hmodule = unique_handle<HMODULE, detail::free_library>;
using unique_hglobal = unique_handle<HGLOBAL, detail::global_free>;
using unique_hlocal = unique_handle<HLOCAL, detail::local_free>;
using unique_hwnd = unique_handle<HWND, detail::destroy_window>;
using unique_hicon = unique_handle<HICON, detail::destroy_icon>;
using unique_henhmetafile = unique_handle<HENHMETAFILE, detail::delete_enh_metafile>;
using unique_hmetafile = unique_handle<HMETAFILE, detail::delete_metafile>;

// A window's DC, released to its window.
class window_dc {
public:
    // GetDC can return null; the destructor then releases nothing, and operator bool reports
    // false.
    explicit window_dc(HWND window) : window_(window), dc_(GetDC(window)) {}
    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;
    ~window_dc() {
        // The DC is released to the same window it was taken from.
        if (dc_) ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint/EndPaint.
class paint_dc {
public:
    // BeginPaint fills paint_, which EndPaint needs back and info() exposes; its rcPaint is the
    // area to repaint.
    explicit paint_dc(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
    paint_dc(const paint_dc&) = delete;
    paint_dc& operator=(const paint_dc&) = delete;
    ~paint_dc() { EndPaint(window_, &paint_); }
    HDC get() const { return dc_; }
    const PAINTSTRUCT& info() const { return paint_; }

private:
    HWND window_;
    HDC dc_;
    PAINTSTRUCT paint_{};
};

// Selects an object into a DC and puts back what it replaced.
class select_object {
public:
    // SelectObject returns the object that was selected before, and that is what the destructor
    // puts back.
    select_object(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    select_object(const select_object&) = delete;
    select_object& operator=(const select_object&) = delete;
    ~select_object() {
        // Null or HGDI_ERROR means the selection failed, so there is nothing to restore.
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A COM interface pointer that is released once.
template <typename Interface>
class com_ptr {
public:
    com_ptr() = default;
    // Takes over the caller's reference without AddRef, as for a pointer fresh from
    // QueryInterface.
    explicit com_ptr(Interface* p) : p_(p) {}  // adopts a reference
    com_ptr(const com_ptr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    // Taking the argument by value makes this both copy and move assignment: the swap leaves the
    // old pointer in the parameter, which releases it on return, and self-assignment is harmless.
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~com_ptr() { reset(); }

    Interface* get() const { return p_; }
    Interface* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the reference to the caller without Release, so the caller must release it.
    Interface* detach() { return std::exchange(p_, nullptr); }
    void reset() {
        if (Interface* old = std::exchange(p_, nullptr)) old->Release();
    }
    Interface** put() {
        reset();
        return &p_;
    }
    // For out-parameters typed void**, as CoCreateInstance and QueryInterface take.
    void** put_void() { return reinterpret_cast<void**>(put()); }

private:
    Interface* p_ = nullptr;
};

}  // namespace support
