// The walk over a metafile's records: the document frame, dispatch, the record
// log and its flushing, and how damaged data ends the walk.
#include <gtest/gtest.h>

#include "emf_xml/core/emf_format.h"
#include "emf_xml/tests/conversion_helpers.h"

namespace tessik::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kFrame = std::string(kHeaderBlock) + std::string(kEofBlock);

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(DocumentFrame, HeaderAndEofOnly) {
    const Converted converted = Convert(Metafile({}));
    EXPECT_EQ(converted.result, kWalkComplete);
    EXPECT_EQ(converted.text, kFrame);
    EXPECT_TRUE(converted.zero_terminated);
    EXPECT_FALSE(converted.log_written);
}

TEST(DocumentFrame, BoundsComeFromTheHeader) {
    const Converted converted = Convert(Concat({HeaderRecord(-5, 7, 2147483647, -2147483647 - 1), EofRecord()}));
    EXPECT_EQ(converted.text,
              "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<document>\n"
              "<bounds left=\"-5\" top=\"7\" right=\"2147483647\" bottom=\"-2147483648\" />\n<!-- HEADER -->\n\n" +
                  std::string(kEofBlock));
}

TEST(DocumentFrame, BytesAfterEofAreNotRecords) {
    Bytes bytes = Metafile({});
    const Bytes trailing = Concat({RecordBytes(27).Ints({1, 2}).Finish(), {1, 2, 3}});
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());
    const Converted converted = Convert(bytes);
    EXPECT_EQ(converted.result, kWalkComplete);
    EXPECT_EQ(converted.text, kFrame);
}

TEST(DocumentFrame, WithoutEofTheWalkGoesToTheEnd) {
    const Converted converted = Convert(Metafile({RecordBytes(17).U32(1).Finish()}, false));
    EXPECT_EQ(converted.result, kWalkComplete);
    EXPECT_EQ(converted.text, std::string(kHeaderBlock) + "<!-- SETMAPMODE -->\n\n");
}

TEST(UnreadableHeader, NothingIsWritten) {
    Bytes good = Metafile({});
    auto with = [&](std::size_t offset, std::uint32_t value) {
        Bytes bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"87 bytes", Bytes(good.begin(), good.begin() + 87)},
        {"first record not a header", with(0, 2)},
        {"header shorter than 88", with(4, 84)},
        {"no signature", with(40, 0x464D4521)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = Convert(c.bytes);
        EXPECT_EQ(converted.result, kWalkNoHeader);
        EXPECT_TRUE(converted.returned_null);
        EXPECT_FALSE(converted.log_written);
    }
}

TEST(DamagedRecords, EndTheWalkKeepingTheTextSoFar) {
    const Bytes moveto = RecordBytes(27).Ints({1, 2}).Finish();
    const std::string moveto_block = "<moveto>\n\t<point x=\"1\" y=\"2\" />\n</moveto>\n<!-- MOVETOEX -->\n\n";
    const struct {
        const char* name;
        Bytes damaged;
    } cases[] = {
        {"size below 8", RecordBytes(17).U32(1).Finish(4)},
        {"size 0", RecordBytes(17).U32(1).Finish(0xFFFFFFFF) /* replaced below */},
        {"size not a multiple of 4", RecordBytes(17).U32(1).Finish(10)},
        {"size past the end", RecordBytes(17).U32(1).Finish(16)},
        {"fewer than 8 bytes left", Bytes{17, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = c.damaged;
        if (std::string_view(c.name) == "size 0") std::memset(damaged.data() + 4, 0, 4);
        const Converted converted = Convert(Concat({HeaderRecord(), moveto, damaged}));
        EXPECT_EQ(converted.result, kWalkStopped);
        EXPECT_EQ(converted.text, std::string(kHeaderBlock) + moveto_block);
    }
}

// A document that cannot grow stops the walk like a damaged record does, but the
// result tells the two apart.
TEST(DamagedRecords, RunningOutOfMemoryIsNotTakenForDamage) {
    const Bytes moveto = RecordBytes(27).Ints({1, 2}).Finish();
    const Bytes bytes = Metafile({moveto, moveto});
    const std::string moveto_block = "<moveto>\n\t<point x=\"1\" y=\"2\" />\n</moveto>\n<!-- MOVETOEX -->\n\n";
    const Converted cut = Convert(bytes, kHeaderBlock.size() + moveto_block.size() + 10);
    EXPECT_EQ(cut.result, kWalkStopped);
    EXPECT_TRUE(cut.out_of_memory);
    EXPECT_EQ(cut.text, std::string(kHeaderBlock) + moveto_block);

    const Converted damaged = Convert(Concat({HeaderRecord(), moveto, RecordBytes(17).U32(1).Finish(4)}));
    EXPECT_EQ(damaged.result, kWalkStopped);
    EXPECT_FALSE(damaged.out_of_memory);
    EXPECT_FALSE(Convert(bytes).out_of_memory);
}

TEST(DamagedRecords, HeaderRecordLongerThanTheDataWritesNothing) {
    Bytes bytes = HeaderRecord();
    const std::uint32_t size = 92;
    std::memcpy(bytes.data() + 4, &size, 4);
    const Converted converted = Convert(bytes);
    EXPECT_EQ(converted.result, kWalkStopped);
    EXPECT_TRUE(converted.returned_null);
}

// A record whose counts or offsets reach outside it gets a log line instead of XML.
TEST(IncompleteRecords, AreLoggedInsteadOfTranslated) {
    const struct {
        const char* name;
        Bytes record;
        const char* log_line;
    } cases[] = {
        {"polyline count past the record", RecordBytes(4).Ints({0, 0, 1, 1}).U32(3).Ints({1, 2, 3, 4}).Finish(),
         "R0002: [004] EMR_POLYLINE\t(s=44)\n"},
        {"polyline count overflowing", RecordBytes(4).Ints({0, 0, 1, 1}).U32(0x20000001).Ints({1, 2}).Finish(),
         "R0002: [004] EMR_POLYLINE\t(s=36)\n"},
        {"polylineto without points", RecordBytes(6).Ints({0, 0, 1, 1}).U32(0).Finish(), "R0002: [006] EMR_POLYLINETO\t(s=28)\n"},
        {"polypolygon16 counts beyond the points",
         RecordBytes(91).Ints({0, 0, 9, 9}).U32(2).U32(3).U32(2).U32(2).Shorts({1, 2, 3, 4, 5, 6}).Finish(),
         "R0002: [091] EMR_POLYPOLYGON16\t(s=52)\n"},
        {"polydraw without its types", RecordBytes(56).Ints({0, 0, 9, 9}).U32(1).Ints({3, 4}).Finish(),
         "R0002: [056] EMR_POLYDRAW\t(s=36)\n"},
        {"moveto without its point", RecordBytes(27).I32(1).Finish(), "R0002: [027] EMR_MOVETOEX\t(s=12)\n"},
        {"text string outside", RecordBytes(84).Ints({0, 0, 1, 1}).I32(1).F32(1).F32(1).Ints({0, 0}).U32(3).U32(76).U32(0).Ints({0, 0, 0, 0}).U32(0).Utf16(u"a").Finish(),
         "R0002: [084] EMR_EXTTEXTOUTW\t(s=80)\n"},
        {"text spacing outside", RecordBytes(83).Ints({0, 0, 1, 1}).I32(1).F32(1).F32(1).Ints({0, 0}).U32(2).U32(76).U32(0).Ints({0, 0, 0, 0}).U32(80).Ascii("ab").Finish(),
         "R0002: [083] EMR_EXTTEXTOUTA\t(s=80)\n"},
        {"text fixed part cut", RecordBytes(84).Ints({0, 0, 1, 1}).Finish(), "R0002: [084] EMR_EXTTEXTOUTW\t(s=24)\n"},
        {"small text characters outside", RecordBytes(108).Ints({3, 4}).U32(9).U32(0x100).U32(1).F32(1).F32(1).Utf16(u"Hi").Finish(),
         "R0002: [108] EMR_SMALLTEXTOUT\t(s=40)\n"},
        {"font without its face name", RecordBytes(82).U32(1).Zeros(40).Finish(), "R0002: [082] EMR_EXTCREATEFONTINDIRECTW\t(s=52)\n"},
        {"bitblt without its colour", RecordBytes(76).Ints({0, 0, 9, 9}).Ints({1, 2, 4, 4}).Finish(), "R0002: [076] EMR_BITBLT\t(s=40)\n"},
        {"second header", HeaderRecord(), "R0002: [001] EMR_HEADER\t(s=88)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = Convert(Metafile({c.record}));
        EXPECT_EQ(converted.result, kWalkComplete);
        EXPECT_EQ(converted.text, kFrame);
        EXPECT_EQ(converted.log, c.log_line);
    }
}

TEST(RecordLog, LinesOfUnhandledAndEscapeRecords) {
    const Converted converted = Convert(Metafile({
        RecordBytes(0).Finish(), RecordBytes(69).U32(0).Finish(), RecordBytes(121).Finish(), RecordBytes(123).Finish(),
        RecordBytes(-5).Finish(), RecordBytes(33).Finish(), RecordBytes(59).Finish(), RecordBytes(117).Finish(),
        RecordBytes(105).Finish(), RecordBytes(106).Finish(), RecordBytes(110).Finish(),
    }));
    EXPECT_EQ(converted.text, kFrame);
    EXPECT_EQ(converted.log,
              "R0002: [000] error\t(s=8)\n"
              "R0003: [069] error\t(s=12)\n"
              "R0004: [121] EMR_COLORMATCHTOTARGETW\t(s=8)\n"
              "R0005: [123] EMR_UNKNOWN\t(s=8)\n"
              "R0006: [-05] EMR_UNKNOWN\t(s=8)\n"
              "R0007: [033] EMR_SAVEDC\t(s=8)\n"
              "R0008: [059] EMR_BEGINPATH\t(s=8)\n"
              "R0009: [117] EMR_TRANSPARENTDIB\t(s=8)\n"
              "R0010: [105] EMR_DRAWESCAPE\t(s=8)\t{<!-- DRAWESCAPE -->\n}\n"
              "R0011: [106] EMR_EXTESCAPE\t(s=8)\t{<!-- DRAWESCAPE -->\n}\n"
              "R0012: [110] EMR_NAMEDESCAPE\t(s=8)\t{<!-- NAMEDESCAPE -->\n}\n");
}

TEST(RecordLog, EveryUnhandledTypeHasNoBlock) {
    for (std::int32_t type : {23, 28, 33, 52, 59, 60, 61, 65, 66, 68, 107, 109, 117, 119, 120, 0, 69, 121, 123, 1000}) {
        SCOPED_TRACE(type);
        const Converted converted = Convert(Metafile({RecordBytes(type).Finish()}));
        EXPECT_EQ(converted.text, kFrame);
        EXPECT_TRUE(converted.log_written);
    }
}

TEST(RecordLog, FlushEveryHundredRecordsKeepsOnlyTheLastLines) {
    // Header is record 1; records 2 to 150 are unhandled; EOF is 151.
    std::vector<std::uint8_t> bytes = HeaderRecord();
    for (int i = 2; i <= 150; ++i) {
        auto record = RecordBytes(33).Finish();
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    auto eof = EofRecord();
    bytes.insert(bytes.end(), eof.begin(), eof.end());
    const Converted converted = Convert(bytes);
    EXPECT_EQ(converted.text, kFrame);
    std::string expected;
    for (int i = 101; i <= 150; ++i) expected += "R0" + std::to_string(i) + ": [033] EMR_SAVEDC\t(s=8)\n";
    EXPECT_EQ(converted.log, expected);
}

TEST(RecordLog, NotWrittenWhenEmptyAfterTheLastFlush) {
    std::vector<std::uint8_t> bytes = HeaderRecord();
    for (int i = 2; i <= 100; ++i) {
        auto record = RecordBytes(33).Finish();
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    auto eof = EofRecord();
    bytes.insert(bytes.end(), eof.begin(), eof.end());
    EXPECT_FALSE(Convert(bytes).log_written);
}

// A walker of our own shows the dispatch rules and the walker's defaults.
class CountingSink : public WalkProgressSink {
public:
    std::int32_t OnProgress(std::int32_t counter) override { return progress.push_back(counter), 1; }
    std::int32_t OnBegin(std::int32_t total) override { return begun.push_back(total), begin_answer; }
    std::int32_t OnFlush(std::int32_t, std::string_view) override { return 1; }
    std::vector<std::int32_t> progress, begun;
    std::int32_t begin_answer = 1;
};

class TracingWalker : public EmfRecordWalker {
public:
    explicit TracingWalker(std::unique_ptr<CountingSink> sink) : EmfRecordWalker(std::move(sink)) {}
    std::int32_t OnFirst() { return trace += "first;", 0; }
    std::int32_t OnSecond() { return trace += "second;", 0; }
    std::int32_t OnStop() { return trace += "stop;", 1; }
    std::int32_t OnAbort() { return trace += "abort;", Abort(), 0; }
    std::int32_t OnUnhandledRecord(std::int32_t type) override {
        trace += "unhandled " + std::to_string(type) + ";";
        return 0;
    }
    const RecordMap* GetRecordMap() const override { return &kMap; }
    std::string trace;

private:
    static const RecordMapEntry kEntries[];
    static const RecordMap kMap;
};

const RecordMapEntry TracingWalker::kEntries[] = {
    {27, static_cast<RecordHandler>(&TracingWalker::OnFirst)},
    {27, static_cast<RecordHandler>(&TracingWalker::OnSecond)},  // the first entry for a type wins
    {54, static_cast<RecordHandler>(&TracingWalker::OnStop)},
    {55, static_cast<RecordHandler>(&TracingWalker::OnAbort)},
    {-1, nullptr},
};
const RecordMap TracingWalker::kMap = {&EmfRecordWalker::kRecordMap, TracingWalker::kEntries};

TEST(Dispatch, FirstEntryWinsAndUnmappedTypesAreUnhandled) {
    auto sink = std::make_unique<CountingSink>();
    CountingSink* seen = sink.get();
    TracingWalker walker(std::move(sink));
    const Bytes bytes = Metafile({RecordBytes(27).Ints({0, 0}).Finish(), RecordBytes(200).Finish()});
    EXPECT_EQ(walker.Walk(bytes), kWalkComplete);
    EXPECT_EQ(walker.trace, "first;unhandled 200;unhandled 14;");
    EXPECT_EQ(seen->begun, std::vector<std::int32_t>{2});  // the header's record count
    EXPECT_EQ(seen->progress, std::vector<std::int32_t>{4});  // the default EndWalk
    EXPECT_EQ(walker.record_counter(), 4);
    EXPECT_EQ(walker.handle_count(), 1u);
    // The table is built once and serves a second walk of the same object.
    walker.trace.clear();
    EXPECT_EQ(walker.Walk(bytes), kWalkComplete);
    EXPECT_EQ(walker.trace, "first;unhandled 200;unhandled 14;");
}

TEST(Dispatch, AHandlerThatStopsEndsTheWalk) {
    TracingWalker walker(std::make_unique<CountingSink>());
    EXPECT_EQ(walker.Walk(Metafile({RecordBytes(54).Ints({0, 0}).Finish(), RecordBytes(27).Ints({0, 0}).Finish()})),
              kWalkStopped);
    EXPECT_EQ(walker.trace, "stop;");
    EXPECT_EQ(walker.last_status(), kWalkStopped);
}

TEST(Dispatch, ASinkThatRefusesTheHeaderStopsTheWalk) {
    auto sink = std::make_unique<CountingSink>();
    sink->begin_answer = 0;
    TracingWalker walker(std::move(sink));
    EXPECT_EQ(walker.Walk(Metafile({RecordBytes(27).Ints({0, 0}).Finish()})), kWalkStopped);
    EXPECT_EQ(walker.trace, "");
}

TEST(Dispatch, AnAbortedWalkStops) {
    auto sink = std::make_unique<CountingSink>();
    CountingSink* seen = sink.get();
    TracingWalker walker(std::move(sink));
    // A handler aborts: the next record is not visited, the walk stops, and the
    // default EndWalk reports no progress.
    const Bytes bytes = Metafile({RecordBytes(27).Ints({0, 0}).Finish(), RecordBytes(55).Finish(),
                                  RecordBytes(27).Ints({0, 0}).Finish()});
    EXPECT_EQ(walker.Walk(bytes), kWalkStopped);
    EXPECT_EQ(walker.trace, "first;abort;");
    EXPECT_EQ(walker.last_status(), kWalkStopped);
    EXPECT_EQ(walker.record_counter(), 3);
    EXPECT_TRUE(seen->progress.empty());
    // BeginWalk clears the flag of an earlier walk.
    walker.trace.clear();
    walker.Abort();
    EXPECT_EQ(walker.Walk(Metafile({})), kWalkComplete);
    EXPECT_EQ(walker.trace, "unhandled 14;");
}

}  // namespace
}  // namespace tessik::testing
