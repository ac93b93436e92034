/*
 * Supplies the Latin-1 codec, the two byte sources and the line reader, which pulls bytes from its
 * source in 64 KiB chunks. The constructor fills the first chunk and looks for the FF FE mark
 * there. NextAnsiLine scans the buffer for '\n', while NextUtf16Line builds little-endian units
 * two bytes at a time through NextByte. Both keep appending across refills, so a line may span any
 * number of chunks.
 */
#include "profile_manager/core/profile_lines.h"

#include <algorithm>
#include <cstring>

namespace ostavel {
namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
}

TextCodec TextCodec::Latin1() {
    TextCodec codec;
    codec.to_utf16 = [](std::string_view text) {
        std::u16string out;
        out.reserve(text.size());
        // Each byte becomes the code point of the same number, so 0xE9 becomes U+00E9.
        for (char c : text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        return out;
    };
    codec.to_ansi = [](std::u16string_view text) {
        std::string out;
        out.reserve(text.size());
        // Anything above U+00FF has no Latin-1 byte and becomes '?'; U+20AC, for example, is
        // written as '?'.
        for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        return out;
    };
    return codec;
}

std::size_t FileByteSource::Read(std::uint8_t* buffer, std::size_t capacity) {
    // With no file the source reads as empty at once.
    return file_ ? std::fread(buffer, 1, capacity, file_) : 0;
}

std::size_t MemoryByteSource::Read(std::uint8_t* buffer, std::size_t capacity) {
    std::size_t count = std::min(capacity, bytes_.size());
    if (count) std::memcpy(buffer, bytes_.data(), count);
    // Dropping what was handed out makes the next call continue after it.
    bytes_.remove_prefix(count);
    return count;
}

ProfileLineReader::ProfileLineReader(ByteSource& source) : source_(source), buffer_(kReadChunk) {
    Fill();
    if (end_ >= 2 && buffer_[0] == 0xFF && buffer_[1] == 0xFE) {
        encoding_ = ProfileFileEncoding::Utf16;
        position_ = 2;
    }
}

bool ProfileLineReader::Fill() {
    // After a read of 0 the source is never asked again.
    if (exhausted_) return false;
    end_ = source_.Read(buffer_.data(), buffer_.size());
    position_ = 0;
    if (end_ == 0) exhausted_ = true;
    return end_ != 0;
}

int ProfileLineReader::NextByte() {
    if (position_ == end_ && !Fill()) return -1;
    return buffer_[position_++];
}

bool ProfileLineReader::NextAnsiLine(std::string& line) {
    line.clear();
    for (;;) {
        // At the end a last line without '\n' still counts; the following call then returns false
        // with an empty line.
        if (position_ == end_ && !Fill()) return !line.empty();
        const std::uint8_t* start = buffer_.data() + position_;
        const void* newline = std::memchr(start, '\n', end_ - position_);
        // The count includes the '\n', so the line keeps its own end, and a "\r\n" keeps both
        // bytes.
        std::size_t count = newline ? static_cast<const std::uint8_t*>(newline) - start + 1 : end_ - position_;
        line.append(reinterpret_cast<const char*>(start), count);
        position_ += count;
        if (newline) return true;
    }
}

bool ProfileLineReader::NextUtf16Line(std::u16string& line) {
    line.clear();
    for (;;) {
        int low = NextByte();
        if (low < 0) return !line.empty();
        int high = NextByte();
        if (high < 0) {
            // A lone last byte is kept for the rewrite, not turned into a unit.
            trailing_byte_ = low;
            return !line.empty();
        }
        // Little-endian: the bytes 0A 00 give u'\n'. The test on the whole unit keeps a unit such
        // as U+0A0D from ending the line.
        char16_t unit = static_cast<char16_t>(low | (high << 8));
        line.push_back(unit);
        if (unit == u'\n') return true;
    }
}

}  // namespace ostavel
