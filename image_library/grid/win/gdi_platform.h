// The grid's platform interfaces over GDI: system colours, the non-client
// message font, fonts made from logical fonts, and text measured with the
// screen's device context.
#pragma once

#include <windows.h>

#include "image_library/grid/core/grid_platform.h"
#include "support/win/unique_handle.h"

namespace zandor::grid {

// A logical font made into a GDI font.
class GdiFont final : public FontObject {
public:
    explicit GdiFont(const LogicalFont& font);
    const LogicalFont& Logical() const override { return logical_; }
    HFONT Handle() const { return font_.get(); }

private:
    LogicalFont logical_;
    support::unique_hfont font_;
};

LOGFONTA ToLogFont(const LogicalFont& font);
LogicalFont FromLogFont(const LOGFONTA& font);

// Makes the GDI platform the one in force (once per process; idempotent).
void InstallGdiPlatform();

}  // namespace zandor::grid
