/*
 * Keeps up to four view-sized pictures in a vector ordered from least to most recently used: a
 * lookup moves a hit to the back, and a new picture either reuses the front one or evicts it. Each
 * ViewPicture owns a memory device context with a top-down 32-bit DIB section selected into it.
 * Show copies the opaque part or alpha-blends the area through the calls in g_picture_output.
 * NewViewPicture registers ForgetViewPictures with the store, so the list empties when the store
 * goes.
 */
#include "raster/draw/view_pictures.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "raster/draw/scaled_copies.h"
#include "raster/store/image_store.h"

#include "support/win/dib_info.h"

namespace palumen {
namespace {

// A few views or images at a time; each picture is the size of its view.
constexpr std::size_t kPicturesKept = 4;
// PictureArea compares right times bottom with this, since a picture spans from the origin. 4096 x
// 4096 is 16,777,216 pixels, about 64 MiB at 4 bytes each.
constexpr long long kLargestPicturePixels = 4096LL * 4096;

// Most recently used last. Guarded by the store's lock, which drawing holds.
std::vector<std::unique_ptr<ViewPicture>> g_pictures;

// Moves the entry at index to the end and shifts later ones down by one, so A B C D with index 1
// becomes A C D B.
void Touch(std::size_t index) {
    std::rotate(g_pictures.begin() + index, g_pictures.begin() + index + 1, g_pictures.end());
}

}  // namespace

bool g_view_pictures = true;
bool g_own_view_pixels = true;

// If the device context or the section cannot be made, bits_ stays null and ok() is false.
ViewPicture::ViewPicture(PictureKey key, int width, int height) : key_(std::move(key)), width_(width), height_(height) {
    dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_) return;
    BITMAPINFO info = support::top_down_32bit_info(width, height);
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_ || !bits) return;
    // The old object is put back in the destructor, so the bitmap is no longer selected when
    // bitmap_ is destroyed ahead of dc_.
    old_ = SelectObject(dc_.get(), bitmap_.get());
    bits_ = bits;  // a new section is zero: transparent black
}

ViewPicture::~ViewPicture() {
    if (old_) SelectObject(dc_.get(), old_);
}

// A reused picture loses its opaque part, so it blends its whole area until SetOpaquePart is
// called again.
bool ViewPicture::Reuse(const PictureKey& key, int width, int height, bool clear) {
    if (!bits_ || width != width_ || height != height_) return false;
    if (clear) Clear();
    opaque_part_ = {};
    key_ = key;
    return true;
}

void ViewPicture::Clear() {
    // Pending GDI drawing into the section must finish before the bits are written directly.
    GdiFlush();
    std::memset(bits_, 0, bytes());
    opaque_part_ = {};
}

PictureOutput g_picture_output;

bool ViewPicture::Show(HDC target, const RECT& area) const {
    GdiFlush();
    RECT part{};
    // Source and target share coordinates because the picture covers the view from its origin.
    if (IntersectRect(&part, &opaque_part_, &area))
        return g_picture_output.copy(target, part.left, part.top, part.right - part.left, part.bottom - part.top,
                                     dc_.get(), part.left, part.top, SRCCOPY) != FALSE;
    if (opaque_part_.right > opaque_part_.left) return true;  // opaque, but outside the area: nothing to show
    // With constant alpha 255 and AC_SRC_ALPHA, each pixel's premultiplied alpha alone decides the
    // blend.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const int w = area.right - area.left, h = area.bottom - area.top;
    return g_picture_output.blend(target, area.left, area.top, w, h, dc_.get(), area.left, area.top, w, h, blend) != FALSE;
}

bool PictureArea(HDC dc, RECT& area) {
    const DWORD kind_of_dc = GetObjectType(dc);
    // A clip box of (100,50)-(900,600) gives a 900 x 600 picture. (0,0)-(5000,4000) is 20 million
    // pixels and is refused.
    if ((kind_of_dc != OBJ_MEMDC && kind_of_dc != OBJ_DC) || GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY) return false;
    POINT viewport{}, window{};
    if (GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE || !GetViewportOrgEx(dc, &viewport) ||
        !GetWindowOrgEx(dc, &window) || viewport.x || viewport.y || window.x || window.y)
        return false;
    const int kind = GetClipBox(dc, &area);
    if (kind != SIMPLEREGION && kind != COMPLEXREGION) return false;
    return area.left >= 0 && area.top >= 0 && area.right > area.left && area.bottom > area.top &&
           static_cast<long long>(area.right) * area.bottom <= kLargestPicturePixels;
}

const ViewPicture* FindViewPicture(const PictureKey& key) {
    for (std::size_t i = 0; i < g_pictures.size(); ++i)
        if (g_pictures[i]->key() == key) {
            Touch(i);
            // Touch has just moved the hit to the back.
            return g_pictures.back().get();
        }
    return nullptr;
}

ViewPicture* NewViewPicture(const PictureKey& key, const RECT& area, bool clear) {
    // The store forgets pictures when it goes: no picture outlives the images.
    g_store_destroyed = ForgetViewPictures;
    // When full, the front entry is the least recently used. If the new picture cannot then be
    // made, null is returned and the evicted one stays gone.
    if (g_pictures.size() >= kPicturesKept) {
        if (g_pictures.front()->Reuse(key, area.right, area.bottom, clear)) {
            Touch(0);
            return g_pictures.back().get();
        }
        g_pictures.erase(g_pictures.begin());
    }
    // Out of memory yields null here instead of a throw.
    auto picture = std::unique_ptr<ViewPicture>(new (std::nothrow) ViewPicture(key, area.right, area.bottom));
    if (!picture || !picture->ok()) return nullptr;
    g_pictures.push_back(std::move(picture));
    return g_pictures.back().get();
}

void DropViewPicture(const ViewPicture* picture) {
    // A pointer not in the list removes nothing.
    std::erase_if(g_pictures, [&](const auto& p) { return p.get() == picture; });
}

void ForgetViewPictures() {
    g_pictures.clear();
    ForgetScaledCopies();
}

std::size_t ViewPictureCount() { return g_pictures.size(); }

std::size_t ViewPictureBytes() {
    std::size_t total = 0;
    for (const auto& p : g_pictures) total += p->bytes();
    return total;
}

}  // namespace palumen
