/*
 * Tests ReadFileStream through a CountingFileLayer, which counts the file reads and seeks the
 * stream makes and records the last open mode. Each test builds a scratch file whose bytes follow
 * expected_byte, opens a stream on it through the fixture's layer, and then compares the bytes
 * read with that pattern and the counts with what the block cache should cost. The tests cover the
 * end-of-file rules, eight cached blocks with least-recently-used replacement, reads across block
 * edges without file seeks, seek range checks and open modes. A last test checks WriteFileStream's
 * length, overwrites, seek refusals and write errors.
 */
#include "thumbnail/streams/read_file_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "thumbnail/drawing_library/od_database.h"
#include "thumbnail/streams/write_file_stream.h"
#include "thumbnail/tests/counting_file_layer.h"
#include "drawing_preview/tests/drawing_fixtures.h"

namespace vespari {
namespace {

// File lengths and offsets below are given in blocks of the stream's cache, so each test can say
// which blocks a read touches.
constexpr std::int64_t kBlock = ReadFileStream::kBlockSize;

// A scratch file whose byte i is (i * 7 + i / 8192) & 0xFF, so that a byte tells where it came from.
std::uint8_t expected_byte(std::int64_t i) { return static_cast<std::uint8_t>((i * 7 + i / kBlock) & 0xFF); }

// Owns the counting layer that every stream in a test reads through, and the scratch files that
// TearDown deletes after each test.
class ReadFileStreamTest : public ::testing::Test {
protected:
    // The process id and the length go into the path, so parallel test processes and files of
    // different lengths within one test never share a file. Two files of the same length in one
    // test would overwrite each other.
    std::string make_file(std::int64_t length) {
        const std::string path = "/tmp/vespari-stream-" + std::to_string(getpid()) + "-" + std::to_string(length);
        testing::Bytes bytes(static_cast<std::size_t>(length));
        for (std::int64_t i = 0; i < length; ++i) bytes[static_cast<std::size_t>(i)] = expected_byte(i);
        // EXPECT rather than ASSERT: a failed write still returns the path, and the later open
        // then fails on it.
        EXPECT_TRUE(testing::write_file(path, bytes));
        paths_.push_back(path);
        return path;
    }
    void TearDown() override {
        // Errors from remove are ignored, since a missing file needs no cleanup.
        for (const std::string& p : paths_) std::remove(p.c_str());
    }
    testing::CountingFileLayer files_;
    std::vector<std::string> paths_;
};

// Runs the action and returns the code of the OdError it throws, or eOk when nothing is thrown.
// Any other exception passes through and fails the test.
LibraryResult error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

TEST_F(ReadFileStreamTest, vespari_ShortLastBlockThenErrorOneBytePastTheEnd) {
    // Three whole blocks plus 100 bytes, so the last block is short and holds only 100 bytes.
    const std::int64_t length = 3 * kBlock + 100;
    ReadFileStream stream(files_);
    stream.open(make_file(length).c_str(), file_modes::kShareDenyNo);
    // The deny-nothing share mode opens the file read-only.
    EXPECT_EQ(files_.last_mode, "rb");
    EXPECT_EQ(stream.length(), static_cast<std::uint64_t>(length));

    // The ten bytes before the end all lie in the short last block, so one read of that block
    // serves all of them.
    stream.seek(length - 10, kSeekFromStart);
    std::uint8_t tail[10];
    stream.getBytes(tail, sizeof tail);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(tail[i], expected_byte(length - 10 + i));
    EXPECT_EQ(files_.reads, 1);  // one short block of 100 bytes
    EXPECT_TRUE(stream.isEof());
    EXPECT_EQ(error_of([&] { stream.getByte(); }), eEndOfFile);
    // Seeking exactly to the end is allowed (see EndsAndEmptyFiles), but one byte past it is
    // refused.
    EXPECT_EQ(error_of([&] { stream.seek(length + 1, kSeekFromStart); }), eEndOfFile);
    // A request longer than what is left fails whole and does not move the position.
    stream.seek(-5, kSeekFromEnd);
    std::uint8_t six[6];
    EXPECT_EQ(error_of([&] { stream.getBytes(six, 6); }), eEndOfFile);
    EXPECT_EQ(stream.tell(), static_cast<std::uint64_t>(length - 5));
    // The refused six-byte request left the position at length - 5, so this byte is still the
    // first of the last five.
    EXPECT_EQ(stream.getByte(), expected_byte(length - 5));
}

TEST_F(ReadFileStreamTest, vespari_ThreeFarApartPositionsStayCached) {
    ReadFileStream stream(files_);
    stream.open(make_file(40 * kBlock).c_str(), file_modes::kShareDenyNo);
    // Counts from open are cleared, so only the reads made by the seeks and getByte calls below
    // are checked.
    files_.reset_counts();
    // The places lie in blocks 0, 17 and 39, far enough apart that no single block holds two of
    // them.
    const std::int64_t places[] = {5, 17 * kBlock + 3, 39 * kBlock + 8000};
    for (int round = 0; round < 20; ++round)
        for (std::int64_t p : places) {
            stream.seek(p, kSeekFromStart);
            ASSERT_EQ(stream.getByte(), expected_byte(p));
        }
    // 60 reads asked for, 3 reached the file.
    EXPECT_EQ(files_.reads, 3);
}

// After blocks 0 to 7 are read (8 reads) and block 0 is used again, block 1 is the oldest. Block
// 10 then takes block 1's place (9 reads), blocks 0 and 2 still hit, and block 1 has to be read
// again (10 reads). The cache therefore holds eight blocks.
TEST_F(ReadFileStreamTest, vespari_NinthBlockReplacesTheLeastRecentlyUsed) {
    ReadFileStream stream(files_);
    stream.open(make_file(20 * kBlock).c_str(), file_modes::kShareDenyNo);
    files_.reset_counts();
    for (int b = 0; b < 8; ++b) stream.seek(b * kBlock, kSeekFromStart), stream.getByte();
    EXPECT_EQ(files_.reads, 8);
    stream.seek(0, kSeekFromStart), stream.getByte();  // block 0 used again: block 1 is now the oldest
    EXPECT_EQ(files_.reads, 8);
    stream.seek(10 * kBlock, kSeekFromStart), stream.getByte();  // replaces block 1
    EXPECT_EQ(files_.reads, 9);
    stream.seek(0, kSeekFromStart), stream.getByte();
    stream.seek(2 * kBlock, kSeekFromStart), stream.getByte();
    EXPECT_EQ(files_.reads, 9);
    stream.seek(1 * kBlock, kSeekFromStart), stream.getByte();  // it was the one replaced
    EXPECT_EQ(files_.reads, 10);
}

TEST_F(ReadFileStreamTest, vespari_SeeksInsideTheCurrentBlockAndSequentialBlocksCostNoExtraCalls) {
    ReadFileStream stream(files_);
    stream.open(make_file(4 * kBlock).c_str(), file_modes::kShareDenyNo);
    files_.reset_counts();
    // Seeking alone reads nothing: 100 and then +50 land at 150 in block 0, which getByte reads
    // once.
    stream.seek(100, kSeekFromStart);
    stream.seek(50, kSeekFromCurrent);
    EXPECT_EQ(stream.getByte(), expected_byte(150));
    stream.seek(4000, kSeekFromStart);
    // Offset 4000 is still inside block 0, so the seek there costs no read.
    EXPECT_EQ(files_.reads, 1);
    // Reading on across three blocks: the file already stands where each next block starts.
    std::vector<std::uint8_t> bytes(3 * kBlock);
    // The 3 * kBlock bytes from 4000 take the rest of the cached block 0 and then read blocks 1, 2
    // and 3, one read each. That makes 4 reads in all, and the position ends at 4000 + 3 * kBlock.
    stream.getBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // A stride of 997 samples bytes from every block, including the bytes on either side of each
    // block edge.
    for (std::size_t i = 0; i < bytes.size(); i += 997) ASSERT_EQ(bytes[i], expected_byte(4000 + static_cast<std::int64_t>(i)));
    EXPECT_EQ(files_.reads, 4);
    EXPECT_EQ(files_.seeks, 0);
    EXPECT_EQ(stream.tell(), static_cast<std::uint64_t>(4000 + 3 * kBlock));
}

TEST_F(ReadFileStreamTest, vespari_EndsAndEmptyFiles) {
    ReadFileStream stream(files_);
    // An empty file is at its end at once, its end is offset 0, and any byte read fails.
    stream.open(make_file(0).c_str(), file_modes::kShareDenyNo);
    EXPECT_TRUE(stream.isEof());
    EXPECT_EQ(stream.seek(0, kSeekFromEnd), 0u);
    EXPECT_EQ(error_of([&] { stream.getByte(); }), eEndOfFile);

    ReadFileStream whole(files_);
    whole.open(make_file(2 * kBlock).c_str(), file_modes::kShareDenyNo);
    // seek returns the new position, here the file's length.
    EXPECT_EQ(whole.seek(0, kSeekFromEnd), static_cast<std::uint64_t>(2 * kBlock));
    EXPECT_TRUE(whole.isEof());
    EXPECT_EQ(error_of([&] { whole.seek(-1, kSeekFromStart); }), eEndOfFile);
    whole.seek(-1, kSeekFromEnd);
    EXPECT_FALSE(whole.isEof());
    EXPECT_EQ(whole.getByte(), expected_byte(2 * kBlock - 1));
    // rewind goes back to offset 0 from anywhere, even after the reads above.
    whole.rewind();
    EXPECT_EQ(whole.tell(), 0u);

    // Offsets at the ends of the 64-bit range are refused, and the position stays.
    whole.seek(5, kSeekFromStart);
    // From every origin, the two extreme offsets would land below zero or past the end. Each is
    // refused with eEndOfFile, and the position set to 5 beforehand is checked to be unchanged.
    for (SeekOrigin from : {kSeekFromStart, kSeekFromCurrent, kSeekFromEnd}) {
        EXPECT_EQ(error_of([&] { whole.seek(INT64_MIN, from); }), eEndOfFile) << from;
        EXPECT_EQ(error_of([&] { whole.seek(INT64_MAX, from); }), eEndOfFile) << from;
    }
    EXPECT_EQ(whole.tell(), 5u);
}

// The share modes that deny writing to others (deny-read-write and deny-write) open the file
// "r+b", and the others open it "rb". One stream object is reopened on a new file each time.
TEST_F(ReadFileStreamTest, vespari_OpenModesAndMissingFiles) {
    ReadFileStream stream(files_);
    stream.open(make_file(10).c_str(), file_modes::kShareDenyReadWrite);
    EXPECT_EQ(files_.last_mode, "r+b");
    stream.open(make_file(11).c_str(), file_modes::kShareDenyWrite);
    EXPECT_EQ(files_.last_mode, "r+b");
    stream.open(make_file(12).c_str(), file_modes::kShareDenyRead);
    EXPECT_EQ(files_.last_mode, "rb");
    try {
        stream.open("/nonexistent/drawing.dwg", file_modes::kShareDenyNo);
        FAIL() << "opened a missing file";
    } catch (const OdError& e) {
        // A missing file raises eCantOpenFile, and its description names the path as it was given.
        EXPECT_EQ(e.code(), eCantOpenFile);
        EXPECT_EQ(e.description().str(), "Can't open file: /nonexistent/drawing.dwg");
    }
}

// Overwriting byte 2 after seeking back leaves the length at the largest position written, 6,
// while tell shows 3. The file is read only after the stream's scope has closed.
TEST(vespari_write_file_stream, LengthIsTheLargestPositionAndShortWritesRaise) {
    const std::string path = "/tmp/vespari-write-" + std::to_string(getpid());
    {
        WriteFileStream stream;
        stream.open(path.c_str());
        stream.putBytes("abcdef", 6);
        stream.seek(2, kSeekFromStart);
        stream.putByte('X');
        EXPECT_EQ(stream.tell(), 3u);
        EXPECT_EQ(stream.length(), 6u);
    }
    EXPECT_EQ(testing::read_file(path), (testing::Bytes{'a', 'b', 'X', 'd', 'e', 'f'}));
    {
        // Offsets that would take the position below zero or past the 64-bit range are refused.
        WriteFileStream stream;
        stream.open(path.c_str());
        stream.putBytes("abc", 3);
        // The write stream refuses these seeks with eInvalidInput, where the read stream gives
        // eEndOfFile. The position written so far, 3, stays.
        EXPECT_EQ(error_of([&] { stream.seek(INT64_MIN, kSeekFromCurrent); }), eInvalidInput);
        EXPECT_EQ(error_of([&] { stream.seek(INT64_MAX, kSeekFromEnd); }), eInvalidInput);
        EXPECT_EQ(stream.tell(), 3u);
    }
    std::remove(path.c_str());

    WriteFileStream full;
    full.open("/dev/full");
    // Four buffers' worth of data is more than the stream can hold back, so putBytes itself has to
    // write to the device, and the device's refusal surfaces as eFileWriteError from that call.
    std::vector<std::uint8_t> big(4 * WriteFileStream::kBufferSize, 1);
    EXPECT_EQ(error_of([&] { full.putBytes(big.data(), static_cast<std::uint32_t>(big.size())); }), eFileWriteError);
}

}  // namespace
}  // namespace vespari
