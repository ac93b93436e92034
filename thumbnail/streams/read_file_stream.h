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
    static constexpr OdInt64 kNoOffset = -1;

    explicit ReadFileStream(FileLayer& files = c_file_layer());
    ~ReadFileStream() override;

    // Opens "r+b" when the share mode is 16 or 32, else "rb"; raises
    // OdError_CantOpenFile when the file cannot be opened.
    void open(const OdString& name, OdUInt32 share_mode);

    OdString fileName() override { return name_; }
    bool isEof() override;
    OdUInt64 tell() override { return static_cast<OdUInt64>(position_); }
    OdUInt64 length() override { return static_cast<OdUInt64>(length_); }
    OdUInt64 seek(OdInt64 offset, OdSeekType from) override;
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;

private:
    struct Block {
        OdInt64 offset = kNoOffset;
        std::size_t count = 0;
        OdInt64 stamp = 0;
        std::uint8_t* bytes = nullptr;
    };

    // Makes the block holding `position` current; false when it cannot be read.
    bool load_block(OdInt64 position);
    int block_to_replace() const;
    // Points the read pointer at position_ inside the current block.
    void place_in_current_block();
    void close();

    FileLayer& files_;
    std::FILE* file_ = nullptr;
    OdString name_;
    OdInt64 length_ = 0;
    OdInt64 position_ = 0;
    OdInt64 file_position_ = kNoOffset;  // where the C stream stands, to skip needless seeks
    std::unique_ptr<std::uint8_t[]> storage_;
    std::array<Block, kBlockCount> blocks_{};
    OdInt64 use_counter_ = 0;
    int current_ = -1;
    const std::uint8_t* read_pointer_ = nullptr;
    std::size_t left_ = 0;  // bytes left in the current block after the read pointer
};

}  // namespace vespari
