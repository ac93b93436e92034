// The portable steps of a conversion when memory runs out, every failure point
// of each: an allocation that fails either ends the step with std::bad_alloc
// (which the library's exports turn into their failure) or is absorbed without
// changing the result. The sanitizer of this build reports anything leaked on
// the way out.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "emf_xml/core/bundle_file.h"
#include "emf_xml/core/emf_conversion.h"
#include "emf_xml/core/gzip_source.h"
#include "emf_xml/core/bmp_reduction.h"
#include "emf_xml/core/jpeg_reduction.h"
#include "emf_xml/core/png_reduction.h"
#include "emf_xml/core/windows_metafile.h"
#include "emf_xml/tests/jpeg_writer.h"
#include "emf_xml/tests/png_writer.h"
#include "support/testing/allocation_faults.h"

namespace tessik::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes CorpusFile(const char* relative) {
    std::ifstream in(std::string(COMPANIONS_CORPUS) + "/" + relative, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sweeps `step` (which returns its result as text) and checks every failing
// run; returns the number of failure points.
template <typename Step>
long SweepStep(const char* name, Step step) {
    const std::optional<std::string> clean = step();
    EXPECT_TRUE(clean.has_value()) << name;
    long absorbed = 0;
    const long swept = support::testing::SweepAllocationFailures(
        support::testing::AllocationFaultControl{},
        [&]() -> std::optional<std::string> {
            try {
                return step();
            } catch (const std::bad_alloc&) {
                return std::nullopt;
            }
        },
        [&](long nth, const std::optional<std::string>& result) {
            if (!result) return;  // ended by the failure
            ++absorbed;
            EXPECT_EQ(*result, *clean) << name << ": allocation " << nth << " failed and was absorbed";
        });
    EXPECT_GT(swept, 0) << name;
    std::printf("%s: %ld failure points, %ld absorbed\n", name, swept, absorbed);
    return swept;
}

TEST(CoreWithoutMemory, EveryStepEndsOrKeepsItsResult) {
    const Bytes emf = CorpusFile("emf/libemf2svg-test-005.emf");
    const Bytes wmf = CorpusFile("wmf/aspose-missing-font.wmf");
    ASSERT_FALSE(emf.empty());
    ASSERT_FALSE(wmf.empty());
    SweepStep("enhanced metafile to XML", [&]() -> std::optional<std::string> {
        XmlDocument document = ConvertMetafile(emf, "sweep.emf", {});
        const std::unique_ptr<char, decltype(&std::free)> owner(document.text, &std::free);
        return std::string(document.text ? document.text : "", document.length);
    });
    SweepStep("Windows metafile checked", [&]() -> std::optional<std::string> {
        const auto bits = PrepareWindowsMetafile(wmf);
        return bits ? std::string(bits->bytes.begin(), bits->bytes.end()) : std::string("none");
    });
    SweepStep("bundle pages", []() -> std::optional<std::string> {
        const IniText ini(
            "[General]\r\nID=BGP\r\nNbFiles=2147483647\r\n[Files]\r\nFile3000000=c.emf\r\nFile7=b.wmf\r\nFile0=a.emf\r\n"
            "[Page7]\r\nURL=http://example.invalid/\r\n");
        std::string pages;
        for (const BundlePage& page : ReadBundlePages(ini, "c:\\b\\")) pages += page.path + "|" + page.url + ";";
        return pages;
    });
    const std::string gzip = (std::filesystem::temp_directory_path() / "tessik-sweep.emz").string();
    {
        gzFile file = gzopen(gzip.c_str(), "wb");
        gzwrite(file, emf.data(), static_cast<unsigned>(emf.size()));
        gzclose(file);
    }
    SweepStep("gzip content", [&]() -> std::optional<std::string> {
        Bytes content;
        const GzipStatus status = ReadGzipFile(gzip, content);
        if (status == GzipStatus::kOutOfMemory) throw std::bad_alloc();  // as the document does
        return std::to_string(static_cast<int>(status)) + std::string(content.begin(), content.end());
    });
    std::remove(gzip.c_str());
    const std::string jpeg = (std::filesystem::temp_directory_path() / "tessik-sweep.jpg").string();
    ASSERT_TRUE(WriteGradientJpeg(jpeg, 1200, 900));
    SweepStep("photograph at the page's size", [&]() -> std::optional<std::string> {
        ReducedImage image;
        const JpegReduction result = ReadJpegReduced(jpeg, {794, 1123}, image);
        return std::to_string(static_cast<int>(result)) + std::string(image.pixels.begin(), image.pixels.end());
    });
    std::remove(jpeg.c_str());
    // Interlaced, so that the page-sized sums are made too.
    const std::string png = (std::filesystem::temp_directory_path() / "tessik-sweep.png").string();
    PngPlan plan;
    plan.width = 1200, plan.height = 900, plan.colour_type = 6, plan.interlaced = true;
    ASSERT_TRUE(WritePng(png, plan, [](std::uint32_t x, std::uint32_t y, unsigned c) {
        return static_cast<std::uint16_t>((x + y * c) & 0xFF);
    }));
    SweepStep("PNG at the page's size", [&]() -> std::optional<std::string> {
        ReducedImage image;
        const ImageReduction result = ReadPngReduced(png, {794, 1123}, image);
        EXPECT_EQ(result, ImageReduction::kReduced);
        return std::to_string(static_cast<int>(result)) + std::string(image.pixels.begin(), image.pixels.end());
    });
    std::remove(png.c_str());
    const std::string bmp = (std::filesystem::temp_directory_path() / "tessik-sweep.bmp").string();
    {
        const std::uint32_t fields[] = {54 + 1200 * 3 * 900, 0, 54, 40, 1200, 900, 0x180001};
        std::ofstream out(bmp, std::ios::binary);
        out.write("BM", 2);
        out.write(reinterpret_cast<const char*>(fields), sizeof fields);
        out.write(std::string(54 - 30, '\0').data(), 54 - 30);  // no compression, the rest unused
        out.write(std::string(1200 * 3 * 900, '\x60').data(), 1200 * 3 * 900);
    }
    SweepStep("BMP at the page's size", [&]() -> std::optional<std::string> {
        ReducedImage image;
        const ImageReduction result = ReadBmpReduced(bmp, {794, 1123}, image);
        EXPECT_EQ(result, ImageReduction::kReduced);
        return std::to_string(static_cast<int>(result)) + std::string(image.pixels.begin(), image.pixels.end());
    });
    std::remove(bmp.c_str());
}

}  // namespace
}  // namespace tessik::testing
