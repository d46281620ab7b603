// The stream record: creation, the buffer rule and its flush points, the sticky
// error, closing, and the raw writers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/capture.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::Capture;
using testing::CapturedStream;

// Exercises a stream that gathers bytes in a buffer and hands them to a flush callback in pieces.
// The tests write through small or default buffers, then compare the stream's own counters with
// the pieces the callback received. A unit goes in whole, so one that does not fit first sends out
// what is held, and a buffer that is exactly full waits for the next write. The first error
// silences later writes, but closing still delivers the bytes held before it.
TEST(CreateStream, RefusesNoCallbackAndBuffersTooSmallForAFourByteUnit) {
    Capture capture;
    for (const std::int32_t size : {0, 1, 3, -1, -4096}) {
        EXPECT_EQ(createStream(size, &Capture::flush, &capture), nullptr) << size;
    }
    // The size is valid here, so the refusal can come only from the absent callback.
    EXPECT_EQ(createStream(4096, nullptr, &capture), nullptr);
    Stream* smallest = createStream(4, &Capture::flush, &capture);
    ASSERT_NE(smallest, nullptr);
    EXPECT_EQ(smallest->bufferSize, 4);
    EXPECT_EQ(smallest->fillCount, 0);
    EXPECT_EQ(smallest->totalBytes, 0);
    EXPECT_EQ(smallest->errorCode, EStreamNoError);
    EXPECT_EQ(smallest->errorCount, 0);
    EXPECT_EQ(smallest->userData, &capture);
    // Closing returns the byte total, which is 0 for a stream that was never written to.
    EXPECT_EQ(closeStream(smallest), 0);
}

TEST(BufferRule, AFourByteUnitThatDoesNotFitFlushesWhatIsHeldAndStartsTheEmptiedBuffer) {
    CapturedStream s(4);
    writeRawBytes(s, bytesOf({1, 2, 3}).data(), 3);
    // Three of the four places are taken, so the value cannot fit: the three held bytes go out as
    // a short piece and the value then fills the buffer exactly.
    writeRawUInt32LE(s, 0x0A0B0C0D);
    ASSERT_EQ(s.capture().pieces.size(), 1u);
    EXPECT_EQ(s.capture().pieces[0], bytesOf({1, 2, 3}));
    EXPECT_EQ(s.get()->fillCount, 4);
    EXPECT_EQ(Bytes(s.get()->buffer, s.get()->buffer + 4), bytesOf({0x0D, 0x0C, 0x0B, 0x0A}));
    // The total counts bytes still in the buffer as well as those flushed: 3 sent plus 4 held.
    EXPECT_EQ(s.get()->totalBytes, 7);
}

TEST(BufferRule, ASingleByteIntoAFullBufferFlushesTheWholeBufferFirst) {
    CapturedStream s(8);
    // The eighth byte fills the buffer without flushing it. The ninth finds no room, sends all
    // eight and becomes the only byte held.
    for (int i = 0; i < 9; ++i) writeRawByte(s, static_cast<std::uint8_t>(i));
    ASSERT_EQ(s.capture().pieces.size(), 1u);
    EXPECT_EQ(s.capture().pieces[0], bytesOf({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.get()->fillCount, 1);
}

TEST(BufferRule, ALongRunOfBytesIsCutExactlyWhereSingleBytesWouldBe) {
    Bytes run(13);
    for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<std::uint8_t>(0x10 + i);
    CapturedStream bulk(5), single(5);
    // Two bytes held beforehand put the start of the run off the buffer boundary, so the bulk
    // writer has to top up a partly filled buffer before it can copy full ones.
    for (CapturedStream* s : {&bulk, &single}) writeRawBytes(*s, bytesOf({1, 2}).data(), 2);
    writeRawBytes(bulk, run.data(), static_cast<std::uint32_t>(run.size()));
    for (const std::uint8_t byte : run) writeRawByte(single, byte);
    EXPECT_EQ(bulk.capture().pieces, single.capture().pieces);
    // 2 + 13 bytes through a buffer of 5 make two flushed pieces and a last five bytes, 0x18 to
    // 0x1C, that fill the buffer and stay there.
    ASSERT_EQ(bulk.capture().pieces.size(), 2u);
    EXPECT_EQ(bulk.capture().pieces[0], bytesOf({1, 2, 0x10, 0x11, 0x12}));
    EXPECT_EQ(bulk.written(), single.written());
    EXPECT_EQ(bulk.get()->fillCount, 5);
    EXPECT_EQ(bulk.get()->totalBytes, 15);
}

TEST(BufferRule, ASixteenBitUnitIsNeverSplitAcrossFlushes) {
    CapturedStream s(5);
    writeRawBytes(s, bytesOf({1, 2, 3, 4}).data(), 4);
    // One byte is free, which would take 0x12 alone. The unit stays together, so the piece ends at
    // four bytes although the buffer holds five.
    writeRawUInt16BE(s, 0x1234);
    ASSERT_EQ(s.capture().pieces.size(), 1u);
    EXPECT_EQ(s.capture().pieces[0], bytesOf({1, 2, 3, 4}));
    EXPECT_EQ(s.written(), bytesOf({1, 2, 3, 4, 0x12, 0x34}));
}

TEST(BufferRule, WriterResetsTheFillCountAfterASpaceFlushWhateverTheCallbackDid) {
    struct Lazy {
        int calls = 0;
        // This callback only counts its calls and leaves the stream untouched, so a fill count
        // that returns to zero must be the writer's doing.
        static void flush(Stream*, void* user, const std::uint8_t*, std::int32_t) { ++static_cast<Lazy*>(user)->calls; }
    } lazy;
    Stream* s = createStream(4, &Lazy::flush, &lazy);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 5; ++i) writeRawByte(s, 1);
    EXPECT_EQ(lazy.calls, 1);
    // The fifth byte caused the flush and was stored at the start; without the reset it would have
    // been placed beyond the four-byte buffer.
    EXPECT_EQ(s->fillCount, 1);
    closeStream(s);
}

TEST(StickyError, AfterAnUndefinedOperatorNothingIsWrittenOrFlushedUntilClose) {
    CapturedStream s(16);
    writeRawBytes(s, bytesOf({0xAA, 0xBB}).data(), 2);
    // 0x45 is 69, a gap in the defined operators between 68 and 70.
    writeOperator(s, 0x45);
    EXPECT_EQ(s.get()->errorCode, EStreamUndefinedOperator);
    EXPECT_EQ(s.get()->errorCount, 1);

    // Valid and undefined codes are mixed on purpose: 0x42 and 0xA0 would be written on a healthy
    // stream, while 0x10 and 0x45 would raise an error of their own.
    const std::function<void(Stream*)> laterWrites[] = {
        [](Stream* st) { writeRawByte(st, 1); },
        [](Stream* st) { writeRawUInt32BE(st, 7); },
        [](Stream* st) { writeUInt16(st, 7); },
        [](Stream* st) { writeAttribute(st, 0x42); },
        [](Stream* st) { writeAttribute(st, 0x10); },
        [](Stream* st) { writeOperator(st, 0xA0); },
        [](Stream* st) { writeOperator(st, 0x45); },
        [](Stream* st) {
            const std::uint8_t bytes[] = {1, 2, 3};
            writeStreamHeader(st, 2, 0, bytes, 3);
        },
        [](Stream* st) { writeEmbeddedBytes(st, nullptr, 0); },
    };
    for (const auto& write : laterWrites) write(s);
    EXPECT_EQ(s.get()->fillCount, 2);
    EXPECT_EQ(s.get()->totalBytes, 2);
    // The error check comes before the code lookup, so later undefined codes neither raise the
    // count nor replace the first error.
    EXPECT_EQ(s.get()->errorCount, 1);
    EXPECT_TRUE(s.capture().pieces.empty());

    // The two bytes written before the error are still delivered, and they are all that the total
    // counts.
    EXPECT_EQ(s.close(), 2);
    ASSERT_EQ(s.capture().pieces.size(), 1u);
    EXPECT_EQ(s.capture().pieces[0], bytesOf({0xAA, 0xBB}));
}

TEST(CloseStream, FlushesEvenAnEmptyBufferAndReturnsTheTotalOfEveryByte) {
    CapturedStream s(4);
    for (int i = 0; i < 10; ++i) writeRawByte(s, static_cast<std::uint8_t>(i));
    // Ten bytes through a buffer of 4 have sent two full pieces; this sends the remaining 8 and 9,
    // so three pieces exist before the close.
    flushStream(s);
    ASSERT_EQ(s.get()->fillCount, 0);
    const std::size_t before = s.capture().pieces.size();
    EXPECT_EQ(s.close(), 10);
    // Closing calls the callback once more even with nothing held, so a callback must accept a
    // length of zero.
    ASSERT_EQ(s.capture().pieces.size(), before + 1);
    EXPECT_TRUE(s.capture().pieces.back().empty());
    EXPECT_EQ(s.capture().bytes(), bytesOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(StreamErrorText, GivesEveryErrorCodeItsOwnTextAndOtherCodesTheDefault) {
    const std::pair<std::int16_t, std::string> cases[] = {
        {EStreamNoError, "Tovan Library: No Errors Detected"},
        {EStreamInitFailed, "Tovan Library: Initialization Failed"},
        {EStreamUndefinedOperator, "Tovan Library: Operator Number Undefined"},
        {EStreamUndefinedAttribute, "Tovan Library: Attribute Number Undefined"},
        {EStreamOutOfMemory, "Tovan Library: Out of Memory"},
        {EStreamZeroBufferSize, "Tovan Library: A Stream Buffer Size of Zero Was Requested"},
        {EStreamBufferOverflow, "Tovan Library: Stream Output Buffer Overflowed"},
        {EStreamFlushFailed, "Tovan Library: Attempt to Flush Output Buffer Failed"},
        {EStreamNoFlushCallback, "Tovan Library: No Flush Callback Was Given"},
        {EStreamArrayTooLong, "Tovan Library: Array Element Count Exceeds 65535"},
        {-10, "Tovan Library: Number of Error Reported is Undefined"},
        {5, "Tovan Library: Number of Error Reported is Undefined"},
    };
    // The expected text is a std::string, so the comparison is by content and not by pointer.
    for (const auto& [code, text] : cases) EXPECT_EQ(streamErrorText(code), text) << code;
}

TEST(FloatBits, IsTheSinglePrecisionPattern) {
    EXPECT_EQ(floatBits(1.0f), 0x3F800000u);
    EXPECT_EQ(floatBits(0.5f), 0x3F000000u);
    // 150 is 1.171875 times 2 to the 7th: the biased exponent is 134 and the fraction bits are
    // 0x160000, which together give 0x43160000.
    EXPECT_EQ(floatBits(150.0f), 0x43160000u);
    // Negative zero equals zero as a number, so only the bit pattern shows that the sign is kept.
    EXPECT_EQ(floatBits(-0.0f), 0x80000000u);
}

// One writer call with the exact bytes it must produce; the name labels a failure.
struct RawCase {
    const char* name;
    std::function<void(Stream*)> write;
    Bytes expected;
};

TEST(RawWriters, WriteTheirBytesWithNoTag) {
    // Each 16-bit element gives only its low byte, so 0x0141 goes out as 0x41. The arrays are
    // static because the lambdas below capture nothing.
    static const std::uint16_t from16[] = {0x0141, 0x00FF};
    static const std::uint16_t words[] = {0x1234, 0xABCD};
    static const std::uint32_t longs[] = {0x01020304};
    static const float reals[] = {1.0f, 0.5f};
    const RawCase cases[] = {
        {"byte", [](Stream* s) { writeRawByte(s, 0x41); }, bytesOf({0x41})},
        {"u16 LE", [](Stream* s) { writeRawUInt16LE(s, 0x1234); }, bytesOf({0x34, 0x12})},
        {"u16 BE", [](Stream* s) { writeRawUInt16BE(s, 0x1234); }, bytesOf({0x12, 0x34})},
        {"u32 LE", [](Stream* s) { writeRawUInt32LE(s, 0x01020304); }, bytesOf({4, 3, 2, 1})},
        {"u32 BE", [](Stream* s) { writeRawUInt32BE(s, 0x01020304); }, bytesOf({1, 2, 3, 4})},
        {"r32 LE", [](Stream* s) { writeRawReal32LE(s, 1.0f); }, bytesOf({0, 0, 0x80, 0x3F})},
        {"r32 BE", [](Stream* s) { writeRawReal32BE(s, 1.0f); }, bytesOf({0x3F, 0x80, 0, 0})},
        {"bytes", [](Stream* s) { writeRawBytes(s, bytesOf({0, 9, 0}).data(), 3); }, bytesOf({0, 9, 0})},
        {"bytes from 16", [](Stream* s) { writeRawBytesFrom16(s, from16, 2); }, bytesOf({0x41, 0xFF})},
        {"u16 array LE", [](Stream* s) { writeRawUInt16ArrayLE(s, words, 2); }, bytesOf({0x34, 0x12, 0xCD, 0xAB})},
        {"u16 array BE", [](Stream* s) { writeRawUInt16ArrayBE(s, words, 2); }, bytesOf({0x12, 0x34, 0xAB, 0xCD})},
        {"u32 array LE", [](Stream* s) { writeRawUInt32ArrayLE(s, longs, 1); }, bytesOf({4, 3, 2, 1})},
        {"u32 array BE", [](Stream* s) { writeRawUInt32ArrayBE(s, longs, 1); }, bytesOf({1, 2, 3, 4})},
        {"r32 array LE", [](Stream* s) { writeRawReal32ArrayLE(s, reals, 2); }, bytesOf({0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F})},
        {"r32 array BE", [](Stream* s) { writeRawReal32ArrayBE(s, reals, 2); }, bytesOf({0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        // A fresh stream for each case keeps one writer's bytes and totals out of the next.
        CapturedStream s;
        c.write(s);
        EXPECT_EQ(s.written(), c.expected) << c.name;
        EXPECT_EQ(s.get()->totalBytes, static_cast<std::int32_t>(c.expected.size())) << c.name;
        EXPECT_TRUE(s.capture().pieces.empty()) << c.name << ": raw writers add no flush of their own";
    }
}

}  // namespace
}  // namespace tovan
