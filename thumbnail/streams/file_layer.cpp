/*
 * Implements the file interface on the C runtime's stdio, using each platform's 64-bit seek and
 * tell, and hands every caller one shared instance.
 */
#include "thumbnail/streams/file_layer.h"

namespace vespari {
namespace {

class CFileLayer final : public FileLayer {
public:
    std::FILE* open(const char* name, const char* mode) override { return std::fopen(name, mode); }
    void close(std::FILE* file) override { std::fclose(file); }
    bool seek(std::FILE* file, std::int64_t offset, int origin) override {
#ifdef _WIN32
        // These calls take 64-bit offsets, while plain fseek takes a long, which is 32 bits on
        // Windows.
        return _fseeki64(file, offset, origin) == 0;
#else
        return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
    }
    std::int64_t tell(std::FILE* file) override {
#ifdef _WIN32
        return _ftelli64(file);
#else
        return static_cast<std::int64_t>(ftello(file));
#endif
    }
    std::size_t read(std::FILE* file, void* buffer, std::size_t size) override {
        // Each element is one byte, so the result is a byte count, short at the end of the file or
        // on an error.
        return std::fread(buffer, 1, size, file);
    }
};

}  // namespace

FileLayer& c_file_layer() {
    // This function-local static is built on the first call and shared after that.
    static CFileLayer layer;
    return layer;
}

}  // namespace vespari
