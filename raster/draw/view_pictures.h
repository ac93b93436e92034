// Pictures of images as they were drawn into a view, kept so that a redraw
// of an unchanged view is one blend instead of a resampling by GDI+ (under
// Wine its filtered draw of a view-sized picture takes hundreds of ms).
//
// A picture is what GDI+ draws onto transparent black: premultiplied
// pixels, alpha 0 where nothing was drawn. Blending it source-over onto the
// view gives what drawing onto the view gives, since source-over is
// associative; Wine's GDI+ itself composites a drawing onto a device context
// this way (its own premultiplied pixels through GdiAlphaBlend), so there the
// pixels are the same to the bit.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "support/win/unique_handle.h"

namespace palumen {

// What decides a picture's pixels, as bytes.
class PictureKey {
public:
    template <typename T>
    void Add(const T& value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void AddBytes(const void* data, std::size_t size) { bytes_.append(static_cast<const char*>(data), size); }
    bool operator==(const PictureKey& other) const { return bytes_ == other.bytes_; }
    bool BeginsWith(const PictureKey& prefix) const { return bytes_.compare(0, prefix.bytes_.size(), prefix.bytes_) == 0; }

private:
    std::string bytes_;
};

// A 32-bit top-down memory bitmap covering the view from its origin to the
// far corner of the area drawn, selected into its own device context.
class ViewPicture {
public:
    ViewPicture(PictureKey key, int width, int height);
    ~ViewPicture();
    ViewPicture(const ViewPicture&) = delete;
    ViewPicture& operator=(const ViewPicture&) = delete;
    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return dc_.get(); }
    const PictureKey& key() const { return key_; }
    std::size_t bytes() const { return std::size_t(width_) * height_ * 4; }
    // The premultiplied pixels, top-down, 4 x width bytes a row; written
    // directly by drawings that make their own pixels.
    std::uint8_t* bits() const { return static_cast<std::uint8_t*>(bits_); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Takes a new key and is transparent again when it has the size asked
    // for: a picture made anew each time costs a new section (and Wine's page
    // faults on it) for every changed view.
    bool Reuse(const PictureKey& key, int width, int height, bool clear = true);
    // Makes the picture transparent again.
    void Clear();
    // The picture is opaque over `part` and nothing else of it is to be
    // shown: Show copies that part instead of blending the area.
    void SetOpaquePart(const RECT& part) { opaque_part_ = part; }
    // Blends the area (view pixels) onto `target` source-over, or copies
    // the opaque part.
    bool Show(HDC target, const RECT& area) const;

private:
    PictureKey key_;
    int width_, height_;
    support::unique_hdc dc_;
    support::unique_hbitmap bitmap_;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
    RECT opaque_part_{};
};

// The area of `dc` a picture may stand for: its clip box when the device
// context is a memory or display one (not a printer or metafile) that maps
// drawing units to pixels one to one from the origin and the box is of a
// size kept; nothing otherwise (such views are drawn directly).
bool PictureArea(HDC dc, RECT& area);

// The picture kept for `key`, or null.
const ViewPicture* FindViewPicture(const PictureKey& key);
// A new picture for `key` covering `area`, kept in place of the least
// recently used one; null when it cannot be had. Transparent unless `clear`
// is false (a reused one then keeps its old pixels, for a drawing that
// writes every pixel it shows).
ViewPicture* NewViewPicture(const PictureKey& key, const RECT& area, bool clear = true);
// Drops the picture being made when its drawing failed.
void DropViewPicture(const ViewPicture* picture);
// Frees every picture (the store went).
void ForgetViewPictures();
// Pictures kept and the bytes they hold.
std::size_t ViewPictureCount();
std::size_t ViewPictureBytes();

// The calls that put a picture onto a device context (tests put in ones
// that fail, to see the drawing fall back to drawing directly).
struct PictureOutput {
    BOOL(WINAPI* copy)(HDC, int, int, int, int, HDC, int, int, DWORD) = BitBlt;
    BOOL(WINAPI* blend)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION) = GdiAlphaBlend;
};
extern PictureOutput g_picture_output;

// False: every drawing goes straight to the view (tests compare both ways).
extern bool g_view_pictures;
// False: views are drawn by GDI+ alone, not with our own pixels (tests compare both ways).
extern bool g_own_view_pixels;

}  // namespace palumen
