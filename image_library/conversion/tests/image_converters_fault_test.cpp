// Every allocation of both converters made to fail in turn: the conversion
// then writes nothing (no destination file, not even a partial one), prints
// nothing, and frees what it took (the sanitizer build's leak check sees the
// rest). The JPEG library allocates with malloc, which this counter does not
// see; its own out-of-memory failures take the same path as any fatal library
// error, which the converter tests cover.
#include "image_library/conversion/core/image_converters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image_library/conversion/tests/conversion_fixtures.h"
#include "support/testing/allocation_faults.h"

using namespace zandor;
using namespace zandor::testing;

namespace {

using Converter = void (*)(const char*, const char*);

std::vector<Bytes> Rows(int width, int height, int bytes_per_pixel) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row(static_cast<std::size_t>(width) * bytes_per_pixel);
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 + y * 13);
        rows.push_back(row);
    }
    return rows;
}

// Sweeps one conversion and returns how many failure points it had.
long SweepConversion(Converter convert, const std::string& dir, const Bytes& source) {
    const std::string src = dir + "/source", dst = dir + "/destination";
    WriteFileBytes(src, source);
    std::remove(dst.c_str());
    convert(src.c_str(), dst.c_str());
    const Bytes expected = ReadFileBytes(dst);
    EXPECT_FALSE(expected.empty());
    std::remove(dst.c_str());

    // Nothing but the conversion runs while a failure is armed.
    const char* source_path = src.c_str();
    const char* destination_path = dst.c_str();
    ::testing::internal::CaptureStdout();
    const long points = support::testing::SweepAllocationFailures(
        {},
        [&] {
            convert(source_path, destination_path);
            return 0;
        },
        [&](long nth, int) {
            EXPECT_FALSE(FileExists(dst)) << "allocation " << nth << " failed, yet a destination was written";
            std::remove(dst.c_str());
        });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "a failed allocation is silent";
    // The run without a failure converts exactly as an unarmed one.
    EXPECT_EQ(ReadFileBytes(dst), expected);
    return points;
}

}  // namespace

TEST(ConverterAllocationFailures, EveryFailurePointWritesNothing) {
    const std::string dir = ScratchDir("allocation-failures");
    const Bytes bmp8 = MakeBmp(33, 17, 8, Rows(33, 17, 1), std::vector<std::uint32_t>(256, 0x123456));
    const Bytes bmp24 = MakeBmp(33, 17, 24, Rows(33, 17, 3));
    struct Case {
        const char* what;
        Converter convert;
        Bytes source;
    } cases[] = {
        {"bmp2jpg 8-bit", ConvertBmpToJpeg, bmp8},
        {"bmp2jpg 24-bit", ConvertBmpToJpeg, bmp24},
        {"bmp2jpg-rgb 8-bit", ConvertBmpToJpegExpanded, bmp8},
        {"bmp2jpg-rgb 24-bit", ConvertBmpToJpegExpanded, bmp24},
        {"jpg2bmp grey", ConvertJpegToBmp, MakeJpeg(19, 7, 1, 90)},
        {"jpg2bmp colour", ConvertJpegToBmp, MakeJpeg(19, 7, 3, 90)},
        {"jpg2bmp four components", ConvertJpegToBmp, MakeJpeg(19, 7, 4, 90)},
    };
    long total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long points = SweepConversion(c.convert, dir, c.source);
        EXPECT_GE(points, 1) << "each conversion holds its image in a buffer of its own";
        total += points;
        std::printf("[ sweep    ] %s: %ld failure points\n", c.what, points);
    }
    std::printf("[ sweep    ] converters: %ld failure points in all\n", total);
}
