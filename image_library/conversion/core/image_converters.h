// BMP <-> baseline JPEG converters. Each takes two narrow (ANSI) paths and
// reports nothing to its caller: failures are a message or silence, and no
// destination file is left behind.
#pragma once

namespace zandor {

// 8-bit (indices as grey levels) or 24-bit BMP to JPEG, quality 60, baseline.
void ConvertBmpToJpeg(const char* source_path, const char* destination_path);
// 8-bit (through its palette) or 24-bit BMP to a three-component RGB JPEG.
void ConvertBmpToJpegExpanded(const char* source_path, const char* destination_path);
// JPEG to an uncompressed bottom-up BMP (8-bit grey with a grey palette, 24-bit colour,
// or the decoder's components as delivered).
void ConvertJpegToBmp(const char* source_path, const char* destination_path);

}  // namespace zandor
