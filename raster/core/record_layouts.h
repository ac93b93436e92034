// The records the host hands to the plug-in, as byte layouts of the 32-bit
// host: pointers and handles are 32-bit words. Reading goes through memcpy
// so the records need no alignment and the layouts can be checked natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace raster {

template <typename T>
T ReadField(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
    return value;
}

// The image draw record of a view drawing.
namespace draw_record {
constexpr std::size_t kEntityName = 0;     // two 32-bit words
constexpr std::size_t kDeviceContext = 8;  // 0: nothing to draw
constexpr std::size_t kImageHandle = 12;
constexpr std::size_t kPassedThrough = 16;
constexpr std::size_t kMode = 20;       // 0 image, 1 fast refit, 2 solid outline, 3 hatched outline
constexpr std::size_t kPixelUnit = 24;  // nonzero: page unit pixels
constexpr std::size_t kMatrix = 32;     // 9 doubles, row by row
constexpr std::size_t kTranslation = 104;  // 3 doubles
constexpr std::size_t kInkColour = 128;    // 0x00BBGGRR
constexpr std::size_t kBackgroundColour = 132;
constexpr std::size_t kOutlineOnly = 136;
constexpr std::size_t kSize = 140;
}  // namespace draw_record

// The frame draw record.
namespace frame_record {
constexpr std::size_t kDeviceContextObject = 0;  // its second 32-bit word is the device context
constexpr std::size_t kDeviceContextInObject = 4;
constexpr std::size_t kTarget = 8;  // left, top, right, bottom
constexpr std::size_t kFileName = 24;
constexpr std::size_t kBrightness = 28;
constexpr std::size_t kContrast = 32;
constexpr std::size_t kFade = 36;
constexpr std::size_t kDrawNothing = 40;
constexpr std::size_t kSize = 44;
}  // namespace frame_record

// The insertion request of the insertion command.
namespace insert_request {
constexpr std::size_t kPromptPoint = 0;
constexpr std::size_t kPointX = 8;
constexpr std::size_t kPointZ = 16;
constexpr std::size_t kPointY = 24;
constexpr std::size_t kPromptScale = 32;
constexpr std::size_t kWidth = 40;
constexpr std::size_t kHeight = 48;
constexpr std::size_t kPromptRotation = 56;
constexpr std::size_t kRotation = 64;
constexpr std::size_t kKeyFromFileName = 72;
constexpr std::size_t kFileName = 76;
constexpr std::size_t kImageName = 80;
constexpr std::size_t kDisplayProperties = 84;  // int16
constexpr std::size_t kSize = 88;
}  // namespace insert_request

// The entity update record.
namespace update_record {
constexpr std::size_t kFileName = 24;
constexpr std::size_t kEntityName = 44;
constexpr std::size_t kSize = 52;
}  // namespace update_record

}  // namespace raster
