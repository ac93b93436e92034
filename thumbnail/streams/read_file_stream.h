// A drawing file opened for the library to read, through a cache of eight
// 8192-byte blocks: the library's many small reads and back-and-forth seeks
// over the header and preview section cost few reads of the file, and a seek
// inside the current block touches no file at all.
#pragma once

#include <array>
#include <cstdio>
#include <memory>

#include "thumbnail/drawing_library/od_stream_buf.h"
#include "thumbnail/streams/file_layer.h"

namespace vespari {

class ReadFileStream : public OdStreamBuf {
public:
    static constexpr std::size_t kBlockSize = 8192;
    static constexpr int kBlockCount = 8;
    static constexpr std::int64_t kNoOffset = -1;

    explicit ReadFileStream(FileLayer& files = c_file_layer());
    ~ReadFileStream() override;

    // Opens "r+b" when the share mode is 16 or 32, else "rb"; raises
    // OdError_CantOpenFile when the file cannot be opened.
    void open(const OdString& name, std::uint32_t share_mode);

    OdString fileName() override { return name_; }
    bool isEof() override;
    std::uint64_t tell() override { return static_cast<std::uint64_t>(position_); }
    std::uint64_t length() override { return static_cast<std::uint64_t>(length_); }
    std::uint64_t seek(std::int64_t offset, SeekOrigin from) override;
    std::uint8_t getByte() override;
    void getBytes(void* buffer, std::uint32_t count) override;

private:
    struct Block {
        std::int64_t offset = kNoOffset;
        std::size_t count = 0;
        std::int64_t stamp = 0;
        std::uint8_t* bytes = nullptr;
    };

    // Makes the block holding `position` current; false when it cannot be read.
    bool load_block(std::int64_t position);
    int block_to_replace() const;
    // Points the read pointer at position_ inside the current block.
    void place_in_current_block();
    void close();

    FileLayer& files_;
    std::FILE* file_ = nullptr;
    OdString name_;
    std::int64_t length_ = 0;
    std::int64_t position_ = 0;
    std::int64_t file_position_ = kNoOffset;  // where the C stream stands, to skip needless seeks
    std::unique_ptr<std::uint8_t[]> storage_;
    std::array<Block, kBlockCount> blocks_{};
    std::int64_t use_counter_ = 0;
    int current_ = -1;
    const std::uint8_t* read_pointer_ = nullptr;
    std::size_t left_ = 0;  // bytes left in the current block after the read pointer
};

}  // namespace vespari
