// Source detection by content, the gzip reading behind it, Windows-metafile
// bytes made ready for the platform, and the facts read from page metafiles.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "emf_xml/core/gzip_source.h"
#include "emf_xml/core/page_metafile.h"
#include "emf_xml/core/source_kind.h"
#include "emf_xml/core/windows_metafile.h"
#include "emf_xml/tests/metafile_builder.h"

namespace tessik::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A file in memory that remembers how much was asked of it.
class MemoryReader : public SourceReader {
public:
    // Owns its copy of the bytes; `at_` starts at zero and only moves forward, so each test case
    // needs a fresh reader.
    explicit MemoryReader(Bytes bytes) : bytes_(std::move(bytes)) {}
    // Hands out up to `count` bytes from the current position and advances past them. Near the end
    // it returns fewer; after that it returns zero. `consumed()` then tells a test exactly how
    // many bytes detection pulled.
    std::size_t Read(std::uint8_t* out, std::size_t count) override {
        // `at_` only grows by amounts already capped this way, so it never passes the size and
        // this subtraction cannot wrap.
        const std::size_t n = std::min(count, bytes_.size() - at_);
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    std::size_t consumed() const { return at_; }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
};

// Writes each word at the next 4-byte offset in the machine's byte order into a zero-filled buffer
// of exactly `size` bytes. A word that would not fit wholly is skipped but still advances the
// offset, so Words({kPlaceableKey}, 3) is three zero bytes.
Bytes Words(std::initializer_list<std::uint32_t> words, std::size_t size) {
    Bytes bytes(size, 0);
    std::size_t at = 0;
    for (std::uint32_t w : words) {
        if (at + 4 <= size) std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

// The first word is 1 and the second 108, with the " EMF" signature at byte 40 when there is room.
// Below 44 bytes the signature is left out, which gives a header cut short before it.
Bytes EmfHead(std::size_t size) {
    Bytes bytes = Words({1, 108}, size);
    if (size >= 44) std::memcpy(bytes.data() + 40, " EMF", 4);
    return bytes;
}

// A standard Windows-metafile header (type 1, version 0x0300) and records.
Bytes WindowsMetafile(std::initializer_list<Bytes> records, bool end = true) {
    // Eighteen header bytes. As 16-bit fields they are type 1, header size 9 words and version
    // 0x0300. The size and largest-record fields stay zero; the preparation tests show those
    // fields are recomputed.
    Bytes bytes = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const Bytes& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    // A three-word record with function zero, used here as the closing record; `end = false`
    // builds a file without it.
    if (end) bytes.insert(bytes.end(), {3, 0, 0, 0, 0, 0});
    return bytes;
}
// SETMAPMODE (0x0103) with one parameter: 4 words.
const Bytes kSetMapMode = {4, 0, 0, 0, 0x03, 0x01, 8, 0};

// Lays out 22 bytes: the key at byte 0, the signed box at byte 6 and the units per inch at byte
// 14. Every other byte stays zero.
Bytes Placeable(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint16_t inch) {
    Bytes bytes(22, 0);
    const std::uint32_t key = kPlaceableKey;
    std::memcpy(bytes.data(), &key, 4);
    const std::int16_t box[4] = {left, top, right, bottom};
    std::memcpy(bytes.data() + 6, box, 8);
    std::memcpy(bytes.data() + 14, &inch, 2);
    return bytes;
}

// Each case records the kind returned and how far the reader was drawn. Files shorter than what a
// kind needs are read to their end and rejected. Twenty-two bytes settle placeable,
// Windows-metafile, gzip and text inputs. Enhanced headers, and inputs that begin with word 1 as
// they do, are read to 108 bytes and no further, even in a 4000-byte file.
TEST(SourceDetection, ContentTestsReadNoMoreThanTheyNeed) {
    const Bytes gzip_magic = {0x1F, 0x8B, 0x08, 0x00};
    Bytes gzip = Words({}, 22);
    std::copy(gzip_magic.begin(), gzip_magic.end(), gzip.begin());
    Bytes gzip_reserved = gzip;
    // Sets bit 5 of the gzip flag byte, one of the bits that gzip reserves. The magic still
    // matches, but the result must be none.
    gzip_reserved[3] = 0x20;
    // Read as 16-bit fields this is type 1, a zero header size and version 0x0300 at byte 4, with
    // no signature at byte 40. Detection reads 108 bytes before settling on a Windows metafile.
    Bytes one_wmf_version = Words({1, 0x0300}, 300);
    Bytes wmf = WindowsMetafile({kSetMapMode});
    const struct {
        const char* name;
        Bytes file;
        std::uint32_t kind;
        std::size_t consumed;
    } cases[] = {
        {"21 bytes", Words({kPlaceableKey}, 21), kSourceNone, 21},
        {"22-byte placeable header", Words({kPlaceableKey}, 22), kSourceWindowsMetafile, 22},
        {"enhanced header of 107 bytes", EmfHead(107), kSourceNone, 107},
        {"enhanced header of 108 bytes", EmfHead(108), kSourceEnhancedMetafile, 108},
        {"enhanced metafile, large", EmfHead(4000), kSourceEnhancedMetafile, 108},
        {"1 without signature, version 0x0300", one_wmf_version, kSourceWindowsMetafile, 108},
        {"windows metafile", wmf, kSourceWindowsMetafile, 22},
        {"gzip with reserved flags", gzip_reserved, kSourceNone, 22},
        {"text", Bytes(500, 'a'), kSourceNone, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader reader(c.file);
        // The content callback is null, so nothing behind a gzip header is examined here.
        EXPECT_EQ(DetectSourceContent(reader, nullptr), c.kind);
        EXPECT_EQ(reader.consumed(), c.consumed);
    }
}

TEST(SourceDetection, GzipContentDecidesBetweenKindsSixAndSeven) {
    // Puts the same four bytes as `gzip_magic` above at the start on a little-endian machine,
    // followed by zeros.
    Bytes gzip = Words({0x00088B1F}, 40);
    const struct {
        const char* name;
        std::optional<Bytes> content;
        std::uint32_t kind;
    } cases[] = {
        {"enhanced metafile", EmfHead(108), kSourceGzipEnhancedMetafile},
        {"placeable", Words({kPlaceableKey}, 108), kSourceGzipWindowsMetafile},
        {"windows metafile", WindowsMetafile({kSetMapMode}), kSourceGzipWindowsMetafile},
        {"1 without signature, version 0x0100", Words({1, 0x0100}, 108), kSourceGzipWindowsMetafile},
        {"1 without signature, other version", Words({1, 0x0200}, 108), kSourceNone},
        {"enhanced header cut at 100 bytes", EmfHead(100), kSourceNone},
        {"garbage", Bytes(108, 0x55), kSourceNone},
        {"read error", std::nullopt, kSourceNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader reader(gzip);
        std::size_t asked = 0;
        // Detection asks the callback for the uncompressed head, and the callback's result stands
        // in for that head. Each time the request must be exactly kSourceSniffSize bytes. The
        // cases show that version 0x0100 is accepted without a signature while 0x0200 is not, and
        // that a missing head (nullopt) gives none.
        const std::uint32_t kind = DetectSourceContent(reader, [&](std::size_t count) {
            asked = count;
            return c.content;
        });
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(asked, kSourceSniffSize);
    }
}

// Writes test files into the system temp directory, either gzip-compressed through zlib or raw.
// Each path is kept so that TearDown removes it after the test.
class GzipFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& content, bool compress = true) {
        // The prefix keeps these files apart from others; writing the same name twice overwrites
        // the earlier file.
        const std::string path = (std::filesystem::temp_directory_path() / ("tessik-test-" + name)).string();
        if (compress) {
            gzFile file = gzopen(path.c_str(), "wb");
            // gzwrite takes an unsigned length, so content is passed with that cast; the sizes
            // used here are well within it.
            gzwrite(file, content.data(), static_cast<unsigned>(content.size()));
            gzclose(file);
        } else {
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()), content.size());
        }
        paths_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const auto& p : paths_) std::remove(p.c_str());
    }
    std::vector<std::string> paths_;
};

TEST_F(GzipFiles, HeadAndWholeContent) {
    // 200000 bytes, so that reading the whole file needs many reads and exceeds the 100000 limit
    // below.
    Bytes content = EmfHead(200000);
    // Fills the body with `i * 7` truncated to a byte, so a misplaced chunk would show up as a
    // mismatch.
    for (std::size_t i = 108; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path = Write("whole.emz", content);
    const auto head = ReadGzipHead(path, 108);
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, Bytes(content.begin(), content.begin() + 108));
    Bytes whole;
    EXPECT_EQ(ReadGzipFile(path, whole), GzipStatus::kComplete);
    EXPECT_EQ(whole, content);
    // Over the limit the result is kTooLarge and the output is emptied. The next call shows that a
    // limit equal to the content size still completes, so the limit is inclusive.
    EXPECT_EQ(ReadGzipFile(path, whole, 100000), GzipStatus::kTooLarge);
    EXPECT_TRUE(whole.empty());
    EXPECT_EQ(ReadGzipFile(path, whole, content.size()), GzipStatus::kComplete);
}

TEST_F(GzipFiles, DamagedAndMissingStreams) {
    Bytes content(100000, 'x');
    const std::string good = Write("good.gz", content);
    std::ifstream in(good, std::ios::binary);
    // Reads back the compressed file byte for byte, so it can be cut or damaged below.
    std::string compressed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the first half of the compressed stream and writes it uncompressed, so the stream ends
    // early; the read must report kReadError.
    const std::string cut = Write("cut.gz", Bytes(compressed.begin(), compressed.begin() + compressed.size() / 2), false);
    Bytes garbage(compressed.begin(), compressed.end());
    // Leaves the first 12 bytes as they were and overwrites everything after them. The file still
    // starts like gzip, but its compressed data cannot be inflated.
    for (std::size_t i = 12; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 31);
    const std::string damaged = Write("garbage.gz", garbage, false);
    Bytes whole;
    EXPECT_EQ(ReadGzipFile(cut, whole), GzipStatus::kReadError);
    EXPECT_EQ(ReadGzipFile(damaged, whole), GzipStatus::kReadError);
    EXPECT_EQ(ReadGzipFile("/no/such/file.gz", whole), GzipStatus::kOpenFailed);
    // ReadGzipHead gives an empty result both for a file that will not open and for one that opens
    // but cannot be inflated.
    EXPECT_FALSE(ReadGzipHead("/no/such/file.gz", 108));
    EXPECT_FALSE(ReadGzipHead(damaged, 108));
}

TEST(GzipGrowth, GeometricAndBounded) {
    // A source that never ends stops at the limit instead of growing forever.
    std::size_t calls = 0;
    Bytes content;
    // Every call fills the whole buffer it is given and never reports an end.
    const auto endless = [&](std::uint8_t* out, unsigned count) {
        ++calls;
        std::memset(out, 1, count);
        return static_cast<int>(count);
    };
    // With a limit of ten reads, the loop must give up within 12 calls and leave the output empty.
    EXPECT_EQ(ReadAllChunks(endless, content, 10 * kGzipReadSize), GzipStatus::kTooLarge);
    EXPECT_LE(calls, 12u);
    EXPECT_TRUE(content.empty());
    // A content of many reads is taken whole; the buffer grows by doubling.
    std::size_t left = 100 * kGzipReadSize + 5;
    std::size_t largest = 0;
    const auto finite = [&](std::uint8_t* out, unsigned count) {
        const std::size_t n = std::min<std::size_t>(count, left);
        std::memset(out, 2, n);
        left -= n;
        // Samples the capacity during reading, to bound how far the buffer overshoots.
        largest = std::max(largest, content.capacity());
        return static_cast<int>(n);
    };
    EXPECT_EQ(ReadAllChunks(finite, content, kGzipContentLimit), GzipStatus::kComplete);
    EXPECT_EQ(content.size(), 100 * kGzipReadSize + 5);
    // The capacity may reach at most twice the final size plus four reads, which allows growth by
    // doubling but no more.
    EXPECT_LE(largest, 2 * content.size() + 4 * kGzipReadSize);
    const auto failing = [](std::uint8_t*, unsigned) { return -1; };
    // A negative return from the source gives kReadError.
    EXPECT_EQ(ReadAllChunks(failing, content, kGzipContentLimit), GzipStatus::kReadError);
}

TEST(WindowsMetafiles, PlaceableHeaderGivesThePictureSize) {
    // A box of 1440 by 720 units at 1440 per inch is 1 by 0.5 inches, which is 2540 by 1270 in
    // hundredths of a millimetre.
    const auto picture = PlaceablePicture(Placeable(0, 0, 1440, 720, 1440));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->mapping_mode, 8);
    EXPECT_EQ(picture->width, 2540);
    EXPECT_EQ(picture->height, 1270);
    // Zero units per inch yields no picture rather than a division by zero.
    EXPECT_FALSE(PlaceablePicture(Placeable(0, 0, 1440, 720, 0)));
    // Signed 16-bit coordinates and rounding half away from zero.
    const auto flipped = PlaceablePicture(Placeable(100, -50, -100, 50, 1000));
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->width, -508);
    EXPECT_EQ(flipped->height, 254);
    // 1 × 3 / 2 is 1.5 and rounds to 2; -1.5 rounds to -2. A zero divisor gives -1.
    EXPECT_EQ(MulDivRounded(1, 3, 2), 2);
    EXPECT_EQ(MulDivRounded(-1, 3, 2), -2);
    EXPECT_EQ(MulDivRounded(5, 5, 0), -1);
}

TEST(WindowsMetafiles, BytesAreCheckedAndMendedBeforeConversion) {
    const Bytes plain = WindowsMetafile({kSetMapMode});
    Bytes placeable = Placeable(0, 0, 1440, 720, 1440);
    placeable.insert(placeable.end(), plain.begin(), plain.end());
    Bytes trailing = plain;
    // Five bytes after the closing record are dropped, so the output equals the plain file.
    trailing.insert(trailing.end(), {9, 9, 9, 9, 9});
    // A file without a closing record still converts, with its size unchanged.
    Bytes no_end = WindowsMetafile({kSetMapMode}, false);
    // This record claims 40 words, far more than the file holds, so the whole file is rejected.
    Bytes record_past_end = WindowsMetafile({{40, 0, 0, 0, 0x03, 0x01, 8, 0}});
    // A 2-word record is shorter than the 3-word size-and-function head, so the file is rejected.
    Bytes record_too_small = WindowsMetafile({{2, 0, 0, 0, 0x03, 0x01}});
    Bytes bad_header = plain;
    // The header-size field at byte 2 becomes 8 instead of 9 words, so the file is rejected.
    bad_header[2] = 8;
    const struct {
        const char* name;
        Bytes file;
        bool converts;
        std::size_t size;
        bool picture;
    } cases[] = {
        {"plain", plain, true, plain.size(), false},
        {"placeable", placeable, true, plain.size(), true},
        {"bytes after the end record", trailing, true, plain.size(), false},
        {"no end record", no_end, true, no_end.size(), false},
        {"record past the end", record_past_end, false, 0, false},
        {"record smaller than its head", record_too_small, false, 0, false},
        {"header size not 9 words", bad_header, false, 0, false},
        {"header only", Bytes(plain.begin(), plain.begin() + 18), false, 0, false},
        {"placeable key alone", Words({kPlaceableKey}, 10), false, 0, false},
        {"empty", {}, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bits = PrepareWindowsMetafile(c.file);
        ASSERT_EQ(bits.has_value(), c.converts);
        if (!bits) continue;
        // A placeable input loses its 22-byte prefix and keeps the remaining bytes; only then does
        // `picture` hold a value.
        EXPECT_EQ(bits->bytes.size(), c.size);
        EXPECT_EQ(bits->picture.has_value(), c.picture);
        // The size field tells the truth about the bytes handed on.
        std::uint32_t words = 0, largest = 0;
        // The size field at byte 6 counts 16-bit words of the whole output. The largest-record
        // field at byte 12 is 4 here, the SETMAPMODE record being larger than the 3-word closing
        // record.
        std::memcpy(&words, bits->bytes.data() + 6, 4);
        std::memcpy(&largest, bits->bytes.data() + 12, 4);
        EXPECT_EQ(words * 2, bits->bytes.size());
        EXPECT_EQ(largest, 4u);
    }
}

// STRETCHDIB of a 4 x 4 bitmap at 4 bits: 28 bytes before the bitmap, a 40-byte
// header, `colors` palette entries and 16 bytes of pixels.
Bytes StretchDib(std::uint32_t declared_colors, std::size_t stored_colors) {
    // The 28-byte record head. Its word count is filled in at the end, once the full length is
    // known.
    Bytes record(28, 0);
    record[4] = 0x43, record[5] = 0x0F;
    record[6] = 0x20, record[7] = 0x00, record[8] = 0xCC;  // SRCCOPY
    Bytes header(40, 0);
    // Header size 40, width 4 and height 4; then one plane at byte 12 and 4 bits per pixel at byte
    // 14. The colour count at byte 32 is set to `declared_colors`.
    const std::int32_t fields[] = {40, 4, 4};
    std::memcpy(header.data(), fields, 12);
    header[12] = 1, header[14] = 4;
    std::memcpy(header.data() + 32, &declared_colors, 4);
    record.insert(record.end(), header.begin(), header.end());
    // Four bytes per stored palette entry, then the pixels. Each 4-pixel row of 4-bit pixels takes
    // 2 bytes and is padded to 4, which gives 16 bytes for 4 rows.
    record.insert(record.end(), stored_colors * 4 + 16, 0x11);
    const std::uint32_t words = static_cast<std::uint32_t>(record.size() / 2);
    std::memcpy(record.data(), &words, 4);
    return record;
}

TEST(WindowsMetafiles, RecordBitmapsMustFitTheirRecords) {
    // An implied colour count is written out; a bitmap longer than its record is left out.
    const auto implied = PrepareWindowsMetafile(WindowsMetafile({StretchDib(0, 16), kSetMapMode}));
    ASSERT_TRUE(implied);
    std::uint32_t colors = 0;
    // The colour field sits 18 (metafile header) + 28 (record head) + 32 bytes into the output,
    // and is now written out as 16.
    std::memcpy(&colors, implied->bytes.data() + 18 + 28 + 32, 4);
    EXPECT_EQ(colors, 16u);
    EXPECT_EQ(implied->bytes.size(), 18 + StretchDib(0, 16).size() + kSetMapMode.size() + 6);
    // Only 8 entries are stored while 16 are implied, so the bitmap runs past its record. The
    // record is dropped and the output matches a file that never had it.
    const auto short_palette = PrepareWindowsMetafile(WindowsMetafile({StretchDib(0, 8), kSetMapMode}));
    ASSERT_TRUE(short_palette);
    const Bytes without = WindowsMetafile({kSetMapMode});
    EXPECT_EQ(Bytes(short_palette->bytes.begin() + 18, short_palette->bytes.end()), Bytes(without.begin() + 18, without.end()));
    // Eight declared and eight stored match exactly, so the record is kept at its full size.
    const auto exact = PrepareWindowsMetafile(WindowsMetafile({StretchDib(8, 8)}));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->bytes.size(), 18 + StretchDib(8, 8).size() + 6);
}

// CREATEPENINDIRECT of a solid pen of the given colour: 8 words.
Bytes Pen(std::uint8_t red, std::uint8_t blue) { return {8, 0, 0, 0, 0xFA, 0x02, 0, 0, 1, 0, 0, 0, red, 0, blue, 0}; }

// Each damaged object record is replaced by a default object of the same kind rather than dropped.
// The pens on either side must come out unchanged, so the objects after it keep their places.
TEST(WindowsMetafiles, DamagedObjectRecordsKeepTheirSlots) {
    const Bytes null_pen = {8, 0, 0, 0, 0xFA, 0x02, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes hollow_brush = {7, 0, 0, 0, 0xFC, 0x02, 1, 0, 0, 0, 0, 0, 0, 0};
    Bytes default_font(56, 0);
    default_font[0] = 28, default_font[4] = 0xFB, default_font[5] = 0x02;
    const Bytes black_palette = {7, 0, 0, 0, 0xF7, 0x00, 0x00, 0x03, 1, 0, 0, 0, 0, 0};
    // DIBCREATEPATTERNBRUSH of a 4 x 4 bitmap at 4 bits whose pixels are cut off.
    Bytes dib_brush = {0, 0, 0, 0, 0x42, 0x01, 5, 0, 0, 0};
    const Bytes dib_header = StretchDib(16, 16);
    // Takes the bitmap header and palette from StretchDib minus its last 20 bytes. That removes
    // all 16 pixel bytes and the last 4-byte palette entry.
    dib_brush.insert(dib_brush.end(), dib_header.begin() + 28, dib_header.end() - 20);
    // The word count is written after the bytes are assembled; at 55 words it fits in the low
    // byte.
    dib_brush[0] = static_cast<std::uint8_t>(dib_brush.size() / 2);
    // CREATEPATTERNBRUSH of an 8 x 8 bitmap at 1 bit: 32 bytes of head and 16 of bits, 8 of them here.
    Bytes pattern_brush = {23, 0, 0, 0, 0xF9, 0x01, 0, 0, 8, 0, 8, 0, 2, 0, 1, 1};
    pattern_brush.resize(46, 0);
    const struct {
        const char* name;
        Bytes record;
        Bytes handed_on;
    } cases[] = {
        {"pen without its colour", {5, 0, 0, 0, 0xFA, 0x02, 0, 0, 1, 0}, null_pen},
        {"brush without its hatch", {5, 0, 0, 0, 0xFC, 0x02, 0, 0, 0, 0}, hollow_brush},
        {"DIB pattern brush past its record", dib_brush, hollow_brush},
        {"pattern brush past its record", pattern_brush, hollow_brush},
        {"font without its weight", {6, 0, 0, 0, 0xFB, 0x02, 0, 0, 0, 0, 0, 0}, default_font},
        {"empty palette", {5, 0, 0, 0, 0xF7, 0x00, 0x00, 0x03, 0, 0}, black_palette},
        {"palette of more entries than it holds", {7, 0, 0, 0, 0xF7, 0x00, 0x00, 0x03, 3, 0, 1, 2, 3, 0}, black_palette},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bits = PrepareWindowsMetafile(WindowsMetafile({Pen(255, 0), c.record, Pen(0, 255)}));
        ASSERT_TRUE(bits);
        Bytes expected = WindowsMetafile({Pen(255, 0), c.handed_on, Pen(0, 255)});
        const std::uint32_t words = static_cast<std::uint32_t>(expected.size() / 2);
        // Preparation rewrites the header's total size and largest record to fit the replacement.
        // The pens are 8 words, so the largest is at least 8.
        const std::uint32_t largest = std::max<std::uint32_t>(8, static_cast<std::uint32_t>(c.handed_on.size() / 2));
        std::memcpy(expected.data() + 6, &words, 4);
        std::memcpy(expected.data() + 12, &largest, 4);
        EXPECT_EQ(bits->bytes, expected);
    }
    // A face name cut short by the record's end is padded to its full length.
    const Bytes short_face = {14, 0, 0, 0, 0xFB, 0x02, 0xF4, 0xFF, 0, 0, 0, 0, 0, 0, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                              'A', 'r', 'i', 'a'};
    const auto padded = PrepareWindowsMetafile(WindowsMetafile({short_face}));
    ASSERT_TRUE(padded);
    // The font record grows to 28 words (56 bytes) between the 18-byte header and the 6-byte
    // closing record.
    ASSERT_EQ(padded->bytes.size(), 18u + 56 + 6);
    EXPECT_EQ(padded->bytes[18], 28);
    // Everything after the size word, up to the original record's end, is copied unchanged; the
    // remaining 28 bytes are zeros.
    EXPECT_EQ(Bytes(padded->bytes.begin() + 20, padded->bytes.begin() + 18 + 28), Bytes(short_face.begin() + 2, short_face.end()));
    EXPECT_EQ(Bytes(padded->bytes.begin() + 18 + 28, padded->bytes.begin() + 18 + 56), Bytes(28, 0));
}

TEST(PageMetafiles, EmfPlusVariantFromTheFirstComment) {
    // Builds a metafile whose first comment holds one record. The `flags` value lands in the upper
    // half of the third word: 1 must give the dual variant and 0 the plus-only variant.
    auto with_comment = [](std::uint16_t flags) {
        return Metafile({RecordBytes(70).U32(28).U32(0x2B464D45).U32(0x4001 | (flags << 16)).U32(28).U32(16)
                             .U32(0xDBC01002).U32(0).Finish()});
    };
    EXPECT_EQ(EmfPlusVariant(with_comment(1)), static_cast<std::uint32_t>(kVariantEmfPlusDual));
    EXPECT_EQ(EmfPlusVariant(with_comment(0)), static_cast<std::uint32_t>(kVariantEmfPlusOnly));
    // A comment with a different identifier, a metafile with no records and 10 bare bytes all give
    // 0.
    EXPECT_EQ(EmfPlusVariant(Metafile({RecordBytes(70).U32(4).U32(0x43494447).Finish()})), 0u);
    EXPECT_EQ(EmfPlusVariant(Metafile({})), 0u);
    EXPECT_EQ(EmfPlusVariant(Bytes(10, 0)), 0u);
}

TEST(PageMetafiles, ReferenceDeviceSizeIsRewritten) {
    Bytes metafile = Metafile({});
    // The four values must land in order as 32-bit fields starting at byte 72 of the metafile.
    ASSERT_TRUE(SetReferenceDeviceSize(metafile, 794, 1123, 210, 297));
    std::int32_t fields[4];
    std::memcpy(fields, metafile.data() + 72, 16);
    EXPECT_EQ(fields[0], 794);
    EXPECT_EQ(fields[1], 1123);
    EXPECT_EQ(fields[2], 210);
    EXPECT_EQ(fields[3], 297);
    Bytes nothing(20, 0);
    // Twenty bytes cannot hold those fields, so the call reports failure.
    EXPECT_FALSE(SetReferenceDeviceSize(nothing, 1, 1, 1, 1));
}

}  // namespace
}  // namespace tessik::testing
