// Drawing image entities into the host's view and image files into frames.
#pragma once

namespace palumen {

// The image draw record: RTNORM when drawn or when there is nothing to draw,
// RTERROR for a handle the store does not hold. May throw (out of memory);
// the export catches.
int DrawImageEntity(const void* record);

// The frame draw record: true when drawn (or asked to draw nothing).
bool DrawImageIntoFrame(const void* record);

// The GDI+ interpolation mode the drawing's raster variables ask for.
int DrawingInterpolation();

}  // namespace palumen
