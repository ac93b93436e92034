// The pictures the extractor hands the shell: the drawing's preview cut to the
// requested size and marked with the coloured bar, or the substitute picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace vespari {

// Colours of the bar along the bottom, in turn from the left.
inline constexpr COLORREF kBarPurple = RGB(114, 0, 153);
inline constexpr COLORREF kBarAmber = RGB(255, 191, 0);
inline constexpr int kPreviewBarRows = 5;

// The preview (a plain packed bitmap from the drawing library) copied 1:1 into a
// width x height bitmap in the screen's format: a larger preview is cut to its
// centre, a smaller one centred on white. Null when no bitmap can be made.
HBITMAP make_preview_picture(std::span<const std::uint8_t> plain_dib, int width, int height);

// White, "no" and "Thumbnail" with the maker's name under a line, and the bar.
HBITMAP make_substitute_picture(int width, int height);

// Fills rows [top, height) with the four bar segments.
void draw_bar(HDC dc, int width, int top, int height);

}  // namespace vespari
