// An upright view of a level drawn with our own pixels: the part of the
// level under the view resampled straight to its size on screen, coloured
// and adjusted at that size, written into a view picture that one blend
// shows. GDI+ stays for parallelograms, clip polygons and whatever this
// declines.
#pragma once

#include "raster/core/draw_geometry.h"
#include "raster/core/two_colour.h"
#include "raster/core/view_resampler.h"
#include "raster/draw/gdiplus_drawing.h"
#include "raster/draw/view_pictures.h"

namespace palumen {

struct UprightRequest {
    LevelView level;
    raster::SourceRect source;  // level pixels, y from the top, not shifted
    raster::DeviceBox box;      // where it lands, view pixels
    raster::ViewFilter filter = raster::ViewFilter::kSmooth;
    bool mono = false;           // a two-colour image
    bool line_emphasis = false;  // reduced grey of a 1-bit image: thin lines kept
    raster::TwoColours colours;
    bool transparent = false;
    int brightness = 50, contrast = 50, fade = 0;
    // Which level this is, for the reduced copies kept of it; none are made
    // or used when false.
    bool scaled_copies = false;
    PictureKey level_key;
};

// Draws into `picture` over `area`: an opaque image as an opaque part that
// Show copies, anything else onto a transparent picture that Show blends.
// False when the level is of a kind it does not read (the caller drops the
// picture); throws std::bad_alloc when memory runs out.
bool DrawUprightIntoPicture(const UprightRequest& request, ViewPicture& picture, const RECT& area);

// The same for a turned or skewed view: the part of the level under it,
// reduced first when it is much larger than on screen, sampled for each view
// pixel inside the projected corners onto a transparent picture.
bool DrawTurnedIntoPicture(const UprightRequest& request, const raster::ProjectedCorners& corners,
                           const raster::ScreenSize& screen, ViewPicture& picture, const RECT& area);

}  // namespace palumen
