// The C runtime's file calls, counted: how many reads and seeks reach the file.
#pragma once

#include "thumbnail/streams/file_layer.h"

namespace vespari::testing {

// Each call is passed on to c_file_layer(); opens, seeks and reads are counted, while closes and
// tells are not.
class CountingFileLayer : public FileLayer {
public:
    std::FILE* open(const char* name, const char* mode) override {
        ++opens;
        // The mode is kept so that a test can check which open mode the stream chose.
        last_mode = mode;
        return c_file_layer().open(name, mode);
    }
    void close(std::FILE* file) override { c_file_layer().close(file); }
    bool seek(std::FILE* file, std::int64_t offset, int origin) override {
        ++seeks;
        return c_file_layer().seek(file, offset, origin);
    }
    std::int64_t tell(std::FILE* file) override { return c_file_layer().tell(file); }
    std::size_t read(std::FILE* file, void* buffer, std::size_t size) override {
        ++reads;
        return c_file_layer().read(file, buffer, size);
    }
    // A test can clear the counts to measure only the calls made after that point.
    void reset_counts() { opens = seeks = reads = 0; }

    int opens = 0, seeks = 0, reads = 0;
    std::string last_mode;
};

}  // namespace vespari::testing
