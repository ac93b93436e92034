// Reading a profile file line by line.
//
// A profile file is the registry editor's text export: either 8-bit text in
// the ANSI code page or UTF-16 little-endian behind a byte-order mark. Lines
// are read whole whatever their length and keep their own line ends, so that
// writing them back in order reproduces the file.
#pragma once

#include "profile_manager/core/ansi_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostavel {

enum class ProfileFileEncoding { Ansi, Utf16 };

// Conversions between the ANSI code page and UTF-16, and the code page's
// two-byte characters. The Windows program passes the system's; native tests
// and the fuzzer use Latin-1 (and a two-byte code page where that matters).
struct TextCodec {
    std::function<std::u16string(std::string_view)> to_utf16;
    std::function<std::string(std::u16string_view)> to_ansi;
    LeadBytes is_lead_byte;

    static TextCodec Latin1();
};

// Where the bytes of a profile file come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `capacity` bytes; 0 means the end (or an error).
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t capacity) = 0;
};

class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(std::FILE* file) : file_(file) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override;

private:
    std::FILE* file_;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override;

private:
    std::string_view bytes_;
};

// Where rewritten bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

class StringByteSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Remembers a failed write; the caller checks `failed()` once at the end.
class FileByteSink final : public ByteSink {
public:
    explicit FileByteSink(std::FILE* file) : file_(file) {}
    void Write(std::string_view bytes) override {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    }
    bool failed() const { return failed_; }

private:
    std::FILE* file_;
    bool failed_ = false;
};

class ProfileLineReader {
public:
    // Looks at the first bytes to tell the encoding: a UTF-16 file starts with
    // the byte-order mark FF FE, which the reader then skips.
    explicit ProfileLineReader(ByteSource& source);

    ProfileFileEncoding encoding() const { return encoding_; }

    // The next line with its line end; false at the end of the file.
    // NextAnsiLine serves ANSI files, NextUtf16Line UTF-16 ones.
    bool NextAnsiLine(std::string& line);
    bool NextUtf16Line(std::u16string& line);

    // A UTF-16 file of odd length ends in a lone byte that is no character;
    // it is handed back so that a rewrite keeps it.
    bool has_trailing_byte() const { return trailing_byte_ >= 0; }
    std::uint8_t trailing_byte() const { return static_cast<std::uint8_t>(trailing_byte_); }

private:
    bool Fill();
    int NextByte();

    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool exhausted_ = false;
    ProfileFileEncoding encoding_ = ProfileFileEncoding::Ansi;
    int trailing_byte_ = -1;
};

// Opens a file untranslated; the owner closes it.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};

}  // namespace ostavel
