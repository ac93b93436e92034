// One open image: its full-resolution bitmap (slot 0), up to four reduced
// levels (slots 1 to 4), reference counts and the marks of aging and packing.
// The handle the host holds is the address of a record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "raster/core/bitmap_over_pixels.h"
#include "raster/store/level_builder.h"

namespace palumen {

constexpr int kLevelSlots = 5;

// The clock of level timestamps: milliseconds of the C clock(). Tests replace it.
using LevelClock = int (*)();
extern LevelClock g_level_clock;

// The bitmap is made over the descriptor's buffer (none for slot 0 and
// GDI+-scaled levels).
struct Level : raster::BitmapOverPixels<unique_gp_bitmap, std::unique_ptr<PixelDescriptor>> {
    int last_use = -1;  // -1: never used
};

// What SelectLevel hands out besides the bitmap.
struct SelectedLevel {
    std::uint32_t width = 0, height = 0;
    double scale = 1.0;  // level width / full width
    bool mono = false;
    const PixelDescriptor* descriptor = nullptr;
};

class ImageRecord {
public:
    explicit ImageRecord(std::string path);

    // Decodes the file into slot 0 unless it is there; false when the file's
    // status cannot be read. With `flush`, every other record's full image is
    // dropped first.
    bool LoadFullImage(bool flush);
    // Frees slot 0 and packs the grey preview of a 1-bit image.
    void DropFullImage();
    // After a successful load: level count 1, and for images of 2048 pixels
    // or more on both sides the permanent preview in slot 1.
    void BuildPermanentPreview();
    // The level for a display of about requested_width x requested_height
    // pixels (built when no cached one fits), or null.
    Gdiplus::GpBitmap* SelectLevel(double requested_width, double requested_height, SelectedLevel& selected);
    // Frees slot 0 and packs the preview once they have been idle for more
    // than 5 s at two calls in a row.
    void AgeLevels();
    // Never throws: a preview that cannot be packed stays unpacked.
    bool PackPreview() noexcept;
    bool UnpackPreview();
    // A successful draw shows the image is in use: the first strike of aging is forgotten.
    void ClearAgingMark() { aging_mark_ = false; }
    bool aging_mark() const { return aging_mark_; }

    const std::string& path() const { return path_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    Gdiplus::PixelFormat pixel_format() const { return pixel_format_; }
    int level_count() const { return level_count_; }
    bool packed() const { return packed_; }
    const Level& level(int slot) const { return levels_[slot]; }
    // Size of the level in a slot (0 x 0 when empty).
    std::uint32_t LevelWidth(int slot) const;
    std::uint32_t LevelHeight(int slot) const;
    bool HasLevel(int slot) const;

    // Never the same for two records of a run, unlike their addresses.
    std::uint64_t id() const { return id_; }
    // Changes whenever a slot gets pixels it did not have (a decode, a
    // level built); what is drawn from the levels may be kept until then.
    std::uint64_t content_serial() const { return content_serial_; }

    int reference_count = 1;
    bool release_pending = false;
    // Set while drawing writes the real size into an entity, so that a
    // redraw the write causes does not write again.
    bool size_update = false;

private:
    bool IsMono() const { return pixel_format_ == PixelFormat1bppIndexed; }
    bool PreviewIsPackable() const;
    void FreeSlot(int slot);
    void Stamp(int slot);
    Gdiplus::GpBitmap* UseLevel(int slot, SelectedLevel& selected);
    static bool IdleTooLong(int now, int last_use);

    int level_count_ = 0;
    std::array<Level, kLevelSlots> levels_;
    bool packed_ = false;
    std::string path_;
    std::uint32_t width_ = 0, height_ = 0;
    Gdiplus::PixelFormat pixel_format_ = 0;
    bool aging_mark_ = false;
    std::uint64_t id_;
    std::uint64_t content_serial_ = 0;
};

}  // namespace palumen
