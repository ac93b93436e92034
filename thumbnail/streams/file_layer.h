// The C file calls the read stream goes through, behind an interface so that
// tests can count (or refuse) what reaches the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vespari {

class FileLayer {
public:
    virtual ~FileLayer() = default;
    virtual std::FILE* open(const char* name, const char* mode) = 0;
    virtual void close(std::FILE* file) = 0;
    // 64-bit positioning; seek answers true on success, tell -1 on failure.
    virtual bool seek(std::FILE* file, std::int64_t offset, int origin) = 0;
    virtual std::int64_t tell(std::FILE* file) = 0;
    virtual std::size_t read(std::FILE* file, void* buffer, std::size_t size) = 0;
};

// The plain C runtime.
FileLayer& c_file_layer();

}  // namespace vespari
