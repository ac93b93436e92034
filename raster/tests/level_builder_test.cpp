// BuildLevel over real GDI+ bitmaps: sources read through GdipBitmapLockBits,
// palettes, the 1-bit path, line emphasis and the GDI+ fallback.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/core/area_resampler.h"
#include "raster/store/level_builder.h"
#include "raster/tests/raster_fixtures.h"
#include "support/win/text_encoding.h"

namespace palumen {
namespace {

namespace gdip = Gdiplus::DllExports;

class LevelBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(EnsureGdiplus()); }
    unique_gp_bitmap Open(const std::string& path) {
        unique_gp_bitmap bitmap;
        gdip::GdipCreateBitmapFromFile(support::ansi_to_wide(path).c_str(), bitmap.put());
        return bitmap;
    }
    unique_gp_bitmap Corpus(const char* name) {
        return Open(raster_testing::windows_path(std::string(COMPANIONS_CORPUS "/images/") + name));
    }
    raster_testing::ScratchFolder folder_{"palumen"};
};

// The source's pixels as GDI+ gives them in `format`, rows padded to 4 bytes.
std::vector<std::uint8_t> Pixels(Gdiplus::GpBitmap* bitmap, Gdiplus::PixelFormat format, UINT& width, UINT& height,
                                 INT& stride) {
    gdip::GdipGetImageWidth(bitmap, &width);
    gdip::GdipGetImageHeight(bitmap, &height);
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    std::vector<std::uint8_t> copy;
    if (gdip::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok) return copy;
    stride = data.Stride;
    copy.assign(static_cast<std::uint8_t*>(data.Scan0), static_cast<std::uint8_t*>(data.Scan0) + stride * height);
    gdip::GdipBitmapUnlockBits(bitmap, &data);
    return copy;
}

// The exact reduction of what GDI+ reads from the source in `format`.
std::vector<std::uint8_t> Expected(Gdiplus::GpBitmap* source, Gdiplus::PixelFormat format, raster::SourceLayout layout,
                                   std::uint32_t w, std::uint32_t h, std::uint32_t stride) {
    UINT sw = 0, sh = 0;
    INT ss = 0;
    const auto pixels = Pixels(source, format, sw, sh, ss);
    std::vector<std::uint8_t> out(std::size_t{stride} * h);
    raster::SourcePixels view{pixels.data(), ss, sw, sh, layout, nullptr, 0};
    EXPECT_TRUE(raster::ResampleArea(view, w, h, out.data(), stride));
    return out;
}

// Where two levels first differ, for a readable failure.
std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return "none";
}

std::vector<std::uint8_t> LevelBytes(const PixelDescriptor& d) {
    const auto* p = static_cast<const std::uint8_t*>(d.data.Scan0);
    return std::vector<std::uint8_t>(p, p + d.data.Stride * d.data.Height);
}

TEST_F(LevelBuilderTest, ColourSourcesReduceExactlyThroughLockedPixels) {
    const std::string path = folder_.file("blocks.bmp");
    raster_testing::WriteBmp24(path, 4, 4, [](std::uint32_t x, std::uint32_t y) {
        return (x < 2 && y < 2) ? 0x804020u : (x >= 2 && y >= 2) ? 0x0000FFu : 0u;
    });
    unique_gp_bitmap source = Open(path);
    std::unique_ptr<PixelDescriptor> level;
    unique_gp_bitmap bitmap = BuildLevel(source.get(), nullptr, 2, 2, false, level, false);
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->data.PixelFormat, PixelFormat32bppARGB);
    EXPECT_EQ(LevelBytes(*level), (std::vector<std::uint8_t>{0x20, 0x40, 0x80, 255, 0, 0, 0, 255,  //
                                                              0, 0, 0, 255, 0xFF, 0, 0, 255}));

    // Palette images average the palette colours: the same as reducing GDI+'s own 32-bit expansion.
    for (const char* name : {"bmp-pal8.bmp", "bmp-pal4.bmp", "gif-hopper.gif"}) {
        SCOPED_TRACE(name);
        unique_gp_bitmap indexed = Corpus(name);
        ASSERT_TRUE(BuildLevel(indexed.get(), nullptr, 50, 21, false, level, false));
        ASSERT_TRUE(level);
        const auto expected = Expected(indexed.get(), PixelFormat32bppARGB, raster::SourceLayout::Bgra32, 50, 21, 200);
        EXPECT_EQ(FirstDifference(LevelBytes(*level), expected), "none");
    }
}

TEST_F(LevelBuilderTest, OneBitSourcesGiveGreyCoverage) {
    unique_gp_bitmap source = Corpus("bitonal-1bit-500x500.png");
    Gdiplus::PixelFormat format = 0;
    gdip::GdipGetImagePixelFormat(source.get(), &format);
    ASSERT_EQ(format, PixelFormat1bppIndexed);
    std::unique_ptr<PixelDescriptor> level;
    ASSERT_TRUE(BuildLevel(source.get(), nullptr, 123, 77, true, level, false));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->data.PixelFormat, PixelFormat16bppGrayScale);
    EXPECT_EQ(level->data.Stride, 248);
    const auto expected = Expected(source.get(), PixelFormat1bppIndexed, raster::SourceLayout::Coverage1, 123, 77, 248);
    EXPECT_EQ(FirstDifference(LevelBytes(*level), expected), "none");

    // With line emphasis every sample is ink (0) or nearly paper (15 and up).
    ASSERT_TRUE(BuildLevel(source.get(), nullptr, 50, 50, true, level, true));
    const auto bytes = LevelBytes(*level);
    int ink = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int v = bytes[i] | bytes[i + 1] << 8;
        EXPECT_TRUE(v == 0 || v >= 15) << v;
        ink += v == 0;
    }
    EXPECT_GT(ink, 0);
}

// A part of a 1- or 4-bit bitmap that starts right of its left edge holds
// the pixels from that edge on (Wine's GDI+ alone hands out rows from their
// first pixel); crops and views of zoomed-in scans read through this.
TEST_F(LevelBuilderTest, LockedPartStartsAtItsLeftEdge) {
    const std::string scan = folder_.file("stripes.bmp");
    // Column x is paper when its 16-pixel band is not a multiple of 3.
    raster_testing::WriteBmp1(scan, 480, 8, [](std::uint32_t x, std::uint32_t) { return x / 16 % 3 != 0; });
    unique_gp_bitmap bitmap = Open(scan);
    ASSERT_TRUE(bitmap);
    for (const UINT x : {0u, 8u, 64u, 72u, 400u}) {
        SCOPED_TRACE(x);
        LockedPixels part(bitmap.get(), PixelFormat1bppIndexed, x, 2, 64, 3);
        ASSERT_TRUE(part.ok());
        EXPECT_EQ(part.data().Width, 64u);
        for (UINT row = 0; row < 3; ++row)
            for (UINT i = 0; i < 64; ++i) {
                const auto* bytes = static_cast<const std::uint8_t*>(part.data().Scan0) + row * part.data().Stride;
                ASSERT_EQ((bytes[i / 8] >> (7 - i % 8)) & 1, (x + i) / 16 % 3 != 0 ? 1 : 0) << "pixel " << i;
            }
    }
}

TEST_F(LevelBuilderTest, GdiplusScalesWhatNoResamplerTakes) {
    unique_gp_bitmap source = Corpus("bmp-rgb24.bmp");  // 127 x 64
    struct Case {
        const char* what;
        std::uint32_t w, h;
        bool mono;
        Gdiplus::PixelFormat format;
    };
    const Case cases[] = {
        {"enlarging", 200, 100, false, PixelFormat32bppARGB},
        {"enlarging a mono image", 200, 100, true, PixelFormat16bppRGB565},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PixelDescriptor> level(new PixelDescriptor);
        unique_gp_bitmap bitmap = BuildLevel(source.get(), nullptr, c.w, c.h, c.mono, level, false);
        ASSERT_TRUE(bitmap);
        EXPECT_FALSE(level);  // no descriptor from the fallback
        UINT w = 0, h = 0;
        Gdiplus::PixelFormat format = 0;
        gdip::GdipGetImageWidth(bitmap.get(), &w);
        gdip::GdipGetImageHeight(bitmap.get(), &h);
        gdip::GdipGetImagePixelFormat(bitmap.get(), &format);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(format, c.format);
    }
    // A format without a resampler (32-bit RGB) is scaled by GDI+ as well.
    unique_gp_bitmap rgb32 = Corpus("bmp-rgb32.bmp");
    std::unique_ptr<PixelDescriptor> level;
    EXPECT_TRUE(BuildLevel(rgb32.get(), nullptr, 30, 15, false, level, false));
    EXPECT_FALSE(level);
}

TEST_F(LevelBuilderTest, AbsurdSizesAreDeclined) {
    unique_gp_bitmap source = Corpus("bmp-rgb24.bmp");
    std::unique_ptr<PixelDescriptor> level;
    EXPECT_FALSE(BuildLevel(source.get(), nullptr, 70000, 70000, false, level, false));
    EXPECT_FALSE(BuildLevel(source.get(), nullptr, 0, 10, false, level, false));
    EXPECT_FALSE(BuildLevel(nullptr, nullptr, 10, 10, false, level, false));
    EXPECT_FALSE(level);
}

// With PALUMEN_LEVEL_DUMP set to a folder, levels are also written as PNG files to look at.
TEST_F(LevelBuilderTest, DumpLevelsForInspection) {
    const char* dump = std::getenv("PALUMEN_LEVEL_DUMP");
    if (!dump) GTEST_SKIP() << "PALUMEN_LEVEL_DUMP not set";
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    for (const char* name : {"gif-hopper.gif", "png-rgba32.png", "bitonal-1bit-500x500.png"}) {
        unique_gp_bitmap source = Corpus(name);
        std::unique_ptr<PixelDescriptor> level;
        unique_gp_bitmap bitmap = BuildLevel(source.get(), nullptr, 97, 73, false, level, false);
        ASSERT_TRUE(bitmap);
        // Grey levels are shown through a 32-bit copy (PNG has no 16-bit GDI+ grey encoder).
        std::vector<std::uint8_t> argb;
        unique_gp_bitmap shown;
        if (level && level->data.PixelFormat == PixelFormat16bppGrayScale) {
            argb.resize(97 * 73 * 4);
            const auto* p = static_cast<const std::uint8_t*>(level->data.Scan0);
            for (int y = 0; y < 73; ++y)
                for (int x = 0; x < 97; ++x) {
                    const std::uint8_t v = p[y * level->data.Stride + 2 * x + 1];
                    std::uint8_t* q = &argb[(y * 97 + x) * 4];
                    q[0] = q[1] = q[2] = v, q[3] = 255;
                }
            gdip::GdipCreateBitmapFromScan0(97, 73, 97 * 4, PixelFormat32bppARGB, argb.data(), shown.put());
        }
        const std::string out = std::string(dump) + "\\" + name + ".level.png";
        gdip::GdipSaveImageToFile(shown ? shown.get() : bitmap.get(), support::ansi_to_wide(out).c_str(), &png, nullptr);
    }
}

}  // namespace
}  // namespace palumen
