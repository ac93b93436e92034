// The device image recording and text pages are made for: the default printer
// when there is one, else the screen.
#pragma once

#include <windows.h>

#include <memory>

#include "support/win/unique_handle.h"

namespace tessik {

// The default printer's device context, obtained through the print dialog with
// PD_RETURNDEFAULT and PD_RETURNDC; none when there is no default printer. The
// dialog's device-mode and device-name blocks are freed on every path.
support::unique_hdc DefaultPrinterDc();

class ReferenceDevice {
public:
    ReferenceDevice();
    ReferenceDevice(const ReferenceDevice&) = delete;
    ReferenceDevice& operator=(const ReferenceDevice&) = delete;
    HDC get() const { return printer_ ? printer_.get() : screen_->get(); }
    bool is_printer() const { return static_cast<bool>(printer_); }
    // The page in the device's pixels: the printer's physical page, or A4
    // (794 x 1123 pixels at 96 dots per inch) at the screen's resolution.
    SIZE PagePixels() const;

private:
    support::unique_hdc printer_;
    std::unique_ptr<support::window_dc> screen_;
};

}  // namespace tessik
