#include "thumbnail/extractor/thumbnail_picture.h"

#include <vector>

#include "support/win/unique_handle.h"
#include "drawing_preview/core/packed_dib.h"

namespace vespari {
namespace {

// A memory DC with a fresh bitmap of the screen's format selected into it.
struct ScreenBitmap {
    support::unique_hdc dc;
    support::unique_hbitmap bitmap;
    HGDIOBJ previous = nullptr;

    ScreenBitmap(int width, int height) {
        support::window_dc screen(nullptr);
        if (!screen || width <= 0 || height <= 0) return;
        dc.reset(CreateCompatibleDC(screen.get()));
        if (!dc) return;
        const int planes = GetDeviceCaps(screen.get(), PLANES);
        const int bits = GetDeviceCaps(screen.get(), BITSPIXEL);
        bitmap.reset(CreateBitmap(width, height, static_cast<UINT>(planes), static_cast<UINT>(bits), nullptr));
        if (bitmap) previous = SelectObject(dc.get(), bitmap.get());
    }
    ~ScreenBitmap() {
        if (previous) SelectObject(dc.get(), previous);
    }
    bool ok() const { return dc && bitmap && previous; }
    // Puts the DC's old bitmap back and gives the picture to the caller.
    HBITMAP finish() {
        if (previous) SelectObject(dc.get(), previous);
        previous = nullptr;
        return bitmap.release();
    }
};

void fill(HDC dc, const RECT& area, COLORREF colour) {
    support::unique_hbrush brush(CreateSolidBrush(colour));
    if (brush) FillRect(dc, &area, brush.get());
}

}  // namespace

void draw_bar(HDC dc, int width, int top, int height) {
    const int edges[] = {0, width / 4, width / 2, 3 * width / 4, width};
    const COLORREF colours[] = {kBarPurple, kBarAmber, kBarPurple, kBarAmber};
    for (int i = 0; i < 4; ++i) fill(dc, RECT{edges[i], top, edges[i + 1], height}, colours[i]);
}

HBITMAP make_preview_picture(std::span<const std::uint8_t> plain_dib, int width, int height) {
    // A copy of its own: the pixels start after the stated header and the full colour table.
    std::vector<std::uint8_t> dib(plain_dib.begin(), plain_dib.end());
    DibLayout layout;
    if (describe_packed_dib(dib, layout) != DibProblem::none) return nullptr;
    const std::size_t pixel_offset = plain_pixel_offset(dib);
    if (pixel_offset != layout.pixel_offset || layout.height < 0) return nullptr;  // not the plain form

    ScreenBitmap picture(width, height);
    if (!picture.ok()) return nullptr;
    // White under everything: the bands above and below a lower preview, the
    // columns beside a narrower one.
    fill(picture.dc.get(), RECT{0, 0, width, height}, RGB(255, 255, 255));

    const int x0 = (layout.width - width) / 2;
    const int y0 = (layout.height - height) / 2;
    // A copy the system refuses (a header it will not take) shows no preview:
    // the caller gives the substitute picture instead of white with a bar.
    if (StretchDIBits(picture.dc.get(), 0, 0, width, height, x0, y0, width, height, dib.data() + pixel_offset,
                      reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY) == 0)
        return nullptr;
    draw_bar(picture.dc.get(), width, height - kPreviewBarRows, height);
    return picture.finish();
}

HBITMAP make_substitute_picture(int width, int height) {
    ScreenBitmap picture(width, height);
    if (!picture.ok()) return nullptr;
    HDC dc = picture.dc.get();
    fill(dc, RECT{0, 0, width, height}, RGB(255, 255, 255));

    const int unit = height / 12;
    const int character_width = 6 * unit / 7;
    constexpr BYTE kCharacterSet = 162;
    constexpr BYTE kSwissFamily = 32;
    support::unique_hfont large(CreateFontA(2 * unit, character_width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                            kCharacterSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                            DEFAULT_QUALITY, kSwissFamily, "Verdana"));
    support::unique_hfont small(CreateFontA(4 * unit / 3, 2 * character_width / 3, 0, 0, FW_NORMAL, FALSE, FALSE,
                                            FALSE, kCharacterSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                            DEFAULT_QUALITY, kSwissFamily, "Verdana"));
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP | TA_CENTER);
    {
        support::select_object font(dc, large.get());
        TextOutA(dc, width / 2, 3 * unit, "no", 2);
        TextOutA(dc, width / 2, 5 * unit, "Thumbnail", 9);
    }
    {
        support::select_object font(dc, small.get());
        TextOutA(dc, width / 2, 10 * unit, "Tarsel", 6);
    }
    MoveToEx(dc, character_width, 10 * unit - 2, nullptr);
    LineTo(dc, width - character_width, 10 * unit - 2);

    draw_bar(dc, width, 19 * height / 20, height);
    return picture.finish();
}

}  // namespace vespari
