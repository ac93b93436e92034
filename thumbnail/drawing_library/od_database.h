// The library's entry points: its lifecycle and the reading of a drawing's
// stored preview.
#pragma once

#include <vector>

#include "thumbnail/drawing_library/od_system_services.h"

using PreviewPart = std::vector<std::uint8_t>;

// The preview parts a drawing stores. The bitmap part is a packed
// device-independent bitmap (header, full colour table, bottom-up pixels);
// it is empty when the drawing has no picture that can be given as one.
struct PreviewThumbnail {
    OdString version;
    PreviewPart header;
    PreviewPart bitmap;
    PreviewPart metafile;
    PreviewPart png;
};

// Starts the library with the host's services (it keeps a reference until
// odUninitialize). Calls nest: each odInitialize is matched by one odUninitialize.
void odInitialize(OdRxSystemServices* services);
void odUninitialize();
// The services of the outermost odInitialize, or null.
OdRxSystemServices* odrxSystemServices();

// Reads the preview parts of the drawing in `stream` into `thumbnail`.
// A drawing without a preview section gives empty parts. A file that is not a
// drawing raises eInvalidDrawing, a damaged preview section
// eDamagedPreviewSection, a bitmap entry that is no usable bitmap eInvalidPreview;
// errors of the stream itself pass through.
void odDbGetPreviewBitmap(OdStreamBuf* stream, PreviewThumbnail* thumbnail);
