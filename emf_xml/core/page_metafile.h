// Facts about an enhanced metafile's bytes that loading a page needs: what
// EMF+ it carries, and the header sizes a page recorded without a printer states.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessik {

// kVariantEmfPlusOnly when the metafile opens with an EMF+ header that is not
// marked dual, kVariantEmfPlusDual when it is, 0 for a plain enhanced metafile.
std::uint32_t EmfPlusVariant(std::span<const std::uint8_t> metafile);

// Rewrites the header's reference-device size (pixels) and its size in
// millimetres (and micrometres, where the header has them); false when the
// bytes hold no readable header.
bool SetReferenceDeviceSize(std::vector<std::uint8_t>& metafile, std::int32_t width_pixels,
                            std::int32_t height_pixels, std::int32_t width_mm, std::int32_t height_mm);

}  // namespace tessik
