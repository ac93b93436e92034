/*
 * Picks the device that recordings are made against, the default printer or else the screen, and
 * gives its page size in pixels.
 */
#include "emf_xml/win/reference_device.h"

#include <commdlg.h>

namespace tessik {

support::unique_hdc DefaultPrinterDc() {
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    const BOOL found = PrintDlgA(&dialog);
    // Owners take the dialog's blocks and context before the result is checked, so every path
    // frees them.
    support::unique_hglobal mode(dialog.hDevMode), names(dialog.hDevNames);
    support::unique_hdc dc(dialog.hDC);
    if (!found) return {};
    return dc;
}

ReferenceDevice::ReferenceDevice() : printer_(DefaultPrinterDc()) {
    if (!printer_) screen_ = std::make_unique<support::window_dc>(nullptr);
}

SIZE ReferenceDevice::PagePixels() const {
    if (printer_) return {GetDeviceCaps(printer_.get(), PHYSICALWIDTH), GetDeviceCaps(printer_.get(), PHYSICALHEIGHT)};
    return {MulDiv(794, GetDeviceCaps(get(), LOGPIXELSX), 96), MulDiv(1123, GetDeviceCaps(get(), LOGPIXELSY), 96)};
}

}  // namespace tessik
