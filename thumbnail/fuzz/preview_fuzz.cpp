// Any bytes as a drawing file, read through the cached file stream and the
// library's preview reading: no crash, no leak, no unbounded allocation.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "thumbnail/drawing_library/od_database.h"
#include "thumbnail/streams/read_file_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string path = "/tmp/vespari-fuzz-" + std::to_string(getpid()) + ".dwg";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        SharedRef<vespari::ReadFileStream> stream(new vespari::ReadFileStream());
        stream->open(path.c_str(), file_modes::kShareDenyNo);
        PreviewThumbnail thumbnail;
        odDbGetPreviewBitmap(stream.get(), &thumbnail);
        // Every output byte is read, so that the sanitizers see each one.
        volatile std::uint8_t sum = 0;
        for (const PreviewPart* part : {&thumbnail.header, &thumbnail.bitmap, &thumbnail.metafile, &thumbnail.png})
            for (std::uint8_t b : *part) sum = sum + b;
    } catch (const OdError&) {
    }
    return 0;
}
