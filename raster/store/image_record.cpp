#include "raster/store/image_record.h"

#include <cmath>
#include <ctime>
#include <new>
#include <optional>

#include "raster/core/preview_packing.h"
#include "raster/store/image_files.h"
#include "raster/store/image_store.h"
#include "support/win/text_encoding.h"

namespace palumen {
namespace {

namespace gdip = Gdiplus::DllExports;

int ClockMilliseconds() { return static_cast<int>(std::clock() * 1000.0 / CLOCKS_PER_SEC); }

constexpr std::uint32_t kPreviewSide = 2048;
constexpr std::uint32_t kLargestLevel = 2048;
constexpr std::uint32_t kSmallTarget = 64;
constexpr std::uint32_t kSmallSource = 128;
constexpr int kIdleSeconds = 5;

}  // namespace

LevelClock g_level_clock = ClockMilliseconds;

bool ImageRecord::HasLevel(int slot) const {
    const Level& l = levels_[slot];
    return l.bitmap || (slot == 1 && packed_ && l.descriptor);
}

std::uint32_t ImageRecord::LevelWidth(int slot) const {
    const Level& l = levels_[slot];
    if (l.descriptor) return l.descriptor->data.Width;
    UINT w = 0;
    if (l.bitmap) gdip::GdipGetImageWidth(l.bitmap.get(), &w);
    return w;
}

std::uint32_t ImageRecord::LevelHeight(int slot) const {
    const Level& l = levels_[slot];
    if (l.descriptor) return l.descriptor->data.Height;
    UINT h = 0;
    if (l.bitmap) gdip::GdipGetImageHeight(l.bitmap.get(), &h);
    return h;
}

ImageRecord::ImageRecord(std::string path) : path_(std::move(path)) {
    static std::uint64_t last_id = 0;  // records are made under the store's lock
    id_ = ++last_id;
}

void ImageRecord::Stamp(int slot) { levels_[slot].last_use = g_level_clock(); }

void ImageRecord::FreeSlot(int slot) {
    levels_[slot].Clear();
    levels_[slot].last_use = -1;
    if (slot == 1) packed_ = false;
}

bool ImageRecord::LoadFullImage(bool flush) {
    if (levels_[0].bitmap) return true;
    if (!ReadFileStatus(path_)) {
        width_ = height_ = 0;
        return false;
    }
    if (flush) DropEveryFullImage();
    if (!EnsureGdiplus()) return false;
    const std::wstring wide = support::ansi_to_wide(path_);
    unique_gp_bitmap bitmap;
    // A file GDI+ cannot decode gives no bitmap and so a zero size.
    gdip::GdipCreateBitmapFromFile(wide.c_str(), bitmap.put());
    Gdiplus::PixelFormat format = 0;
    UINT w = 0, h = 0;
    if (bitmap) {
        gdip::GdipGetImagePixelFormat(bitmap.get(), &format);
        gdip::GdipGetImageWidth(bitmap.get(), &w);
        gdip::GdipGetImageHeight(bitmap.get(), &h);
    }
    pixel_format_ = format;
    width_ = w;
    height_ = h;
    levels_[0].Replace(std::move(bitmap), nullptr);
    ++content_serial_;
    Stamp(0);
    return true;
}

bool ImageRecord::PreviewIsPackable() const {
    const Level& preview = levels_[1];
    return !packed_ && IsMono() && preview.bitmap && preview.descriptor &&
           preview.descriptor->data.PixelFormat == PixelFormat16bppGrayScale;
}

void ImageRecord::DropFullImage() {
    if (!levels_[0].bitmap && (!HasLevel(1) || packed_)) return;
    levels_[0].Clear();
    levels_[0].last_use = -1;
    if (PreviewIsPackable()) PackPreview();
}

void ImageRecord::BuildPermanentPreview() {
    level_count_ = 1;
    if (width_ < kPreviewSide || height_ < kPreviewSide || !levels_[0].bitmap) return;
    const double c = std::fmin(width_ * 0.00048828125, height_ * 0.00048828125);
    const auto w = static_cast<std::uint32_t>(width_ / c), h = static_cast<std::uint32_t>(height_ / c);
    std::unique_ptr<PixelDescriptor> descriptor;
    unique_gp_bitmap preview = BuildLevel(levels_[0].bitmap.get(), nullptr, w, h, IsMono(), descriptor, false);
    if (!preview) return;
    levels_[1].Replace(std::move(preview), std::move(descriptor));
    ++content_serial_;
    Stamp(1);
    level_count_ = 2;
}

bool ImageRecord::PackPreview() noexcept {
    PixelDescriptor* d = levels_[1].descriptor.get();
    if (packed_ || !d || !d->pixels || d->data.PixelFormat != PixelFormat16bppGrayScale) return false;
    const std::size_t samples = std::size_t{static_cast<std::uint32_t>(d->data.Stride) / 2} * d->data.Height;
    std::optional<std::vector<std::uint8_t>> stream;
    try {
        stream = raster::PackPreview(d->pixels.get(), samples);
    } catch (const std::bad_alloc&) {
        return false;  // packing only saves memory: without the room for it the preview stays as it is
    }
    if (!stream) return false;
    // The bitmap reads the unpacked buffer; it goes with it and is made again on unpacking.
    levels_[1].bitmap.reset();
    d->packed = std::move(*stream);
    d->pixels.reset();
    d->data.Scan0 = d->packed.data();
    packed_ = true;
    return true;
}

bool ImageRecord::UnpackPreview() {
    PixelDescriptor* d = levels_[1].descriptor.get();
    if (!packed_ || !d || d->data.PixelFormat != PixelFormat16bppGrayScale) return false;
    const std::size_t samples = std::size_t{static_cast<std::uint32_t>(d->data.Stride) / 2} * d->data.Height;
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[2 * samples]);
    if (!pixels) return false;
    // Our own stream cannot be damaged; should it be, the level reads as ink-free zeros rather than garbage.
    raster::UnpackPreview(d->packed.data(), d->packed.size(), pixels.get(), samples);
    d->pixels = std::move(pixels);
    d->data.Scan0 = d->pixels.get();
    std::vector<std::uint8_t>().swap(d->packed);
    packed_ = false;
    levels_[1].bitmap = BitmapOverDescriptor(*d);
    return true;
}

Gdiplus::GpBitmap* ImageRecord::UseLevel(int slot, SelectedLevel& selected) {
    if (slot == 1 && packed_ && !UnpackPreview()) return nullptr;
    selected.width = LevelWidth(slot);
    selected.height = LevelHeight(slot);
    selected.scale = double(selected.width) / width_;
    selected.descriptor = levels_[slot].descriptor.get();
    Stamp(slot);
    return levels_[slot].bitmap.get();
}

Gdiplus::GpBitmap* ImageRecord::SelectLevel(double requested_width, double requested_height, SelectedLevel& selected) {
    selected = SelectedLevel{};
    // A record whose file was missing when it was opened loads it once it exists.
    if ((width_ == 0 || height_ == 0) && !levels_[0].bitmap && LoadFullImage(false) && width_ && height_ &&
        level_count_ == 0)
        BuildPermanentPreview();
    selected.mono = IsMono();
    selected.width = width_;
    selected.height = height_;
    if (width_ == 0 || height_ == 0) return nullptr;
    if (requested_width == 0.0 || requested_height == 0.0) return nullptr;
    if (!(requested_width > 0.0) || !(requested_height > 0.0)) return nullptr;  // negative or not a number

    // Keep the image's aspect: the larger ratio wins.
    const double sx = requested_width / width_, sy = requested_height / height_;
    if (std::fabs(sx - sy) > 0.00001) {
        if (sx > sy)
            requested_height = height_ * sx;
        else
            requested_width = width_ * sy;
    }
    const double rounded_width = std::trunc(requested_width + 0.5), rounded_height = std::trunc(requested_height + 0.5);

    // Large displays use the full image.
    if (rounded_width > kLargestLevel || rounded_height > kLargestLevel || 4 * rounded_width >= width_ ||
        4 * rounded_height >= height_) {
        if (!LoadFullImage(false)) return nullptr;
        selected.descriptor = nullptr;
        Stamp(0);
        return levels_[0].bitmap.get();
    }
    auto target_width = static_cast<std::uint32_t>(rounded_width);
    auto target_height = static_cast<std::uint32_t>(rounded_height);

    // A cached level from the target size up to four times it.
    for (int slot = 1; slot < kLevelSlots; ++slot) {
        if (!HasLevel(slot)) continue;
        const std::uint32_t w = LevelWidth(slot), h = LevelHeight(slot);
        if (target_width <= w && w <= 4 * target_width && target_height <= h && h <= 4 * target_height)
            return UseLevel(slot, selected);
    }

    // The smallest level still at least the target size.
    int source = 0;
    std::uint32_t source_width = width_, source_height = height_;
    for (int slot = 1; slot < kLevelSlots; ++slot) {
        if (!HasLevel(slot)) continue;
        const std::uint32_t w = LevelWidth(slot), h = LevelHeight(slot);
        if (w < source_width && h < source_height && w >= target_width && h >= target_height)
            source = slot, source_width = w, source_height = h;
    }

    if (target_width < kSmallTarget || target_height < kSmallTarget) {
        if (source == 0 && !LoadFullImage(false)) return nullptr;
        if (source_width <= kSmallSource || source_height <= kSmallSource) {
            if (source == 0) {
                selected.scale = 1.0;
                Stamp(0);
                return levels_[0].bitmap.get();
            }
            return UseLevel(source, selected);
        }
        if (target_width >= target_height) {
            // 64 x source width / source height, truncated; in integers, because
            // the same quotient in doubles falls just short of a whole number for
            // many sizes (64 / 322 x 322 gives 63.99...), which skews square levels.
            target_height = kSmallTarget;
            target_width = static_cast<std::uint32_t>(std::uint64_t{kSmallTarget} * source_width / source_height);
        }
    }

    // Build into slot 4: the first recyclable slot is the victim and the
    // slots above it move down one place. The level is built before anything
    // moves, so a failure (a preview that cannot be unpacked, no memory)
    // leaves every slot as it was.
    const int victim_slot = level_count_ < 1 ? 1 : level_count_;
    if (victim_slot >= kLevelSlots) return nullptr;
    if (source == 0 && !LoadFullImage(false)) return nullptr;
    const bool source_was_packed = source == 1 && packed_;
    if (source_was_packed && !UnpackPreview()) return nullptr;
    std::unique_ptr<PixelDescriptor> descriptor;
    unique_gp_bitmap built;
    {
        // The preview goes back to its packed form however the build ends,
        // out of memory included.
        struct RepackOnExit {
            ImageRecord* record;
            ~RepackOnExit() {
                if (record) record->PackPreview();
            }
        } repack{source_was_packed ? this : nullptr};
        built = BuildLevel(levels_[source].bitmap.get(), levels_[source].descriptor.get(), 2 * target_width,
                           2 * target_height, IsMono(), descriptor, false);
    }
    if (!built) return nullptr;
    // A packed victim in slot 1 is freed with its stream; the mark goes with it.
    Level victim = std::move(levels_[victim_slot]);
    if (victim_slot == 1) packed_ = false;
    for (int slot = victim_slot; slot + 1 < kLevelSlots; ++slot) levels_[slot] = std::move(levels_[slot + 1]);
    levels_[kLevelSlots - 1] = Level{};
    victim.Clear();
    levels_[kLevelSlots - 1].Replace(std::move(built), std::move(descriptor));
    ++content_serial_;
    return UseLevel(kLevelSlots - 1, selected);
}

bool ImageRecord::IdleTooLong(int now, int last_use) {
    const int seconds = (now - last_use) / 1000;  // truncated toward zero
    return seconds > kIdleSeconds || seconds < -kIdleSeconds;
}

void ImageRecord::AgeLevels() {
    const int now = g_level_clock();
    const bool mark_on_entry = aging_mark_;
    if (levels_[0].bitmap && IdleTooLong(now, levels_[0].last_use)) {
        if (aging_mark_) {
            aging_mark_ = false;
            levels_[0].Clear();
            levels_[0].last_use = -1;
        } else {
            aging_mark_ = true;
        }
    }
    if (PreviewIsPackable() && IdleTooLong(now, levels_[1].last_use)) {
        if (mark_on_entry) {
            aging_mark_ = false;
            PackPreview();
            levels_[1].last_use = -1;
        } else {
            aging_mark_ = true;
        }
    }
}

}  // namespace palumen
