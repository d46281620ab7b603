// Scan-line records: the bytes of a single record, and the buffer that gathers records
// into one group, through its states (unusable, empty, holding) and its limits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/capture.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::CapturedStream;
using H = ScanLineHeader;
using Words = std::vector<std::uint16_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RecordCase {
    const char* name;
    std::uint16_t value1;
    std::uint16_t value2;
    Words values;
    Bytes expected;
};

// Behind the leading 0x03 come value2, value1 and the pair count, low byte first, then the size
// code and the values. The byte after 0xFB is the data length: 1 + 7 + 4 = 12 for four one-byte
// values. A single 0x100 changes the code from 0 to 2 and widens the whole record, so there two
// values take those 4 bytes.
TEST(ScanLine, WritesOneRecordWithValuesAsBytesOnlyWhenAllFit) {
    const RecordCase cases[] = {
        {"all values fit a byte", 0x0102, 0x0304, {1, 2, 0xFE, 0xFF},
         bytesOf({0xB9, 0xFB, 0x0C, 0x03, 0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 0x00, 0x01, 0x02, 0xFE, 0xFF})},
        {"one value of 256", 0x0102, 0x0304, {1, 0x100},
         bytesOf({0xB9, 0xFB, 0x0C, 0x03, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00, 0x02, 0x01, 0x00, 0x00, 0x01})},
        {"no pairs", 7, 8, {}, bytesOf({0xB9, 0xFB, 0x08, 0x03, 0x08, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        CapturedStream s;
        writeScanLine(s, c.value1, c.value2, c.values.data(), static_cast<std::uint16_t>(c.values.size() / 2));
        EXPECT_EQ(s.written(), c.expected) << c.name;
    }
}

TEST(ScanLine, LongRecordTakesTheLongDataLength) {
    const Words values(248, 9);  // 124 pairs: 8 + 248 = 256 bytes of data
    CapturedStream s;
    writeScanLine(s, 1, 2, values.data(), 124);
    const Bytes out = s.written();
    // One operator byte, 0xFA with its four length bytes, and the data. A length of 256 no longer
    // fits the single byte that follows 0xFB.
    ASSERT_EQ(out.size(), 1u + 5u + 256u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 13),
              bytesOf({0xB9, 0xFA, 0x00, 0x01, 0x00, 0x00, 0x03, 0x02, 0x00, 0x01, 0x00, 0x7C, 0x00}));
}

Words freshBuffer(std::size_t words) {
    // The filler differs from the header values the tests expect, so both a word that init failed
    // to set and a word it should have left alone show up.
    Words buffer(words, 0xEEEE);
    return buffer;
}

void expectHeader(const Words& buffer, std::uint16_t capacity, std::uint16_t fillIndex, std::uint16_t dataBytes,
                  std::uint16_t recordCount) {
    EXPECT_EQ(buffer[H::capacity], capacity);
    EXPECT_EQ(buffer[H::fillIndex], fillIndex);
    EXPECT_EQ(buffer[H::firstRecord], 5);
    EXPECT_EQ(buffer[H::dataBytes], dataBytes);
    EXPECT_EQ(buffer[H::recordCount], recordCount);
}

const Words pairA = {5, 6};
// Group framing around the 0xB9 bytes of one record of value1 1, value2 2 and pairA.
const Bytes recordA = bytesOf({0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x05, 0x06});
// Reads recordA during its own initialization, which works because recordA is defined earlier in
// the same file; keep that order. The length 0x0A is the 0x03 byte plus the 9 bytes of recordA.
const Bytes groupA = bytesOf({0xB6, 0xB9, 0xFB, 0x0A, 0x03}) + recordA + bytesOf({0xB8});

TEST(ScanLineBuffer, NineWordsIsUnusableAndWritesEveryRecordAtOnce) {
    Words buffer = freshBuffer(9);
    CapturedStream s;
    // The header takes 5 words and the smallest record, one without pairs, takes 4. A record must
    // leave one word to spare, so 10 words is the smallest usable size. Below that, init stores
    // capacity 0 and touches nothing else, and each record added goes out as its own group.
    initScanLineBuffer(s, buffer.data(), 9);
    EXPECT_EQ(buffer[H::capacity], 0);
    for (std::size_t i = 1; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEEEE) << "word " << i;
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.data());
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.data());
    EXPECT_EQ(s.written(), groupA + groupA);
    flushScanLineBuffer(s, buffer.data());
    EXPECT_EQ(s.written(), groupA + groupA);
    EXPECT_EQ(buffer[H::capacity], 0);
}

TEST(ScanLineBuffer, UnusableBufferOfOneWordIsNeverReadPastItsEnd) {
    // A heap array of exactly one word, so that a read past it is caught by the sanitizer.
    auto buffer = std::make_unique<std::uint16_t[]>(1);
    CapturedStream s;
    initScanLineBuffer(s, buffer.get(), 1);
    EXPECT_EQ(buffer[0], 0);
    flushScanLineBuffer(s, buffer.get());
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.get());
    EXPECT_EQ(s.written(), groupA);
}

TEST(ScanLineBuffer, OneRecordIsHeldThenFlushedWithoutARecordCount) {
    Words buffer = freshBuffer(32);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 32);
    expectHeader(buffer, 32, 5, 1, 0);
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.data());
    EXPECT_TRUE(s.written().empty());
    // A one-pair record moves the fill index by 6 words, from 5 to 11. The byte count starts at 1
    // for the leading 0x03 and grows by 7 + 2, the size as written, not the size held in words.
    expectHeader(buffer, 32, 11, 10, 1);
    // Held order: value2, value1, pair count, size code, then the values. Each takes a full word,
    // even values that later go out as single bytes.
    EXPECT_EQ(Words(buffer.begin() + 5, buffer.begin() + 11), (Words{2, 1, 1, 0, 5, 6}));
    flushScanLineBuffer(s, buffer.data());
    EXPECT_EQ(s.written(), groupA);
    expectHeader(buffer, 32, 5, 1, 0);
}

TEST(ScanLineBuffer, GroupOfOneHasTheSameRecordAsASingleScanLine) {
    Words buffer = freshBuffer(32);
    CapturedStream grouped;
    initScanLineBuffer(grouped, buffer.data(), 32);
    addScanLine(grouped, 1, 2, pairA.data(), 1, buffer.data());
    flushScanLineBuffer(grouped, buffer.data());
    CapturedStream single;
    writeScanLine(single, 1, 2, pairA.data(), 1);
    EXPECT_EQ(grouped.written(), bytesOf({0xB6}) + single.written() + bytesOf({0xB8}));
}

TEST(ScanLineBuffer, TwoRecordsCarryTheirCountUnder0x73AndTheirOwnSizeCodes) {
    const Words wide = {0x100, 7};
    Words buffer = freshBuffer(32);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 32);
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.data());
    addScanLine(s, 3, 4, wide.data(), 1, buffer.data());
    EXPECT_TRUE(s.written().empty());
    // The 0x100 makes the second record two bytes per value, so it adds 7 + 4 = 11 bytes against 9
    // for the first. The sum, 21, is the 0x15 in the output below.
    expectHeader(buffer, 32, 17, 1 + 9 + 11, 2);
    flushScanLineBuffer(s, buffer.data());
    // The record count goes out as a 16-bit value ahead of 0xB9, and a group of one leaves it out.
    // Both records then share one 0xB9, one length and one leading 0x03.
    EXPECT_EQ(s.written(), bytesOf({0xB6, 0xC1, 0x02, 0x00, 0xF8, 0x73, 0xB9, 0xFB, 0x15, 0x03}) + recordA +
                               bytesOf({0x04, 0x00, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x07, 0x00, 0xB8}));
    expectHeader(buffer, 32, 5, 1, 0);
}

TEST(ScanLineBuffer, SizeCodeIsTwoAsSoonAsOneValueExceeds255) {
    const Words small = {255, 0, 255, 1};
    const Words large = {255, 0, 256, 1};
    Words buffer = freshBuffer(32);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 32);
    addScanLine(s, 0, 0, small.data(), 2, buffer.data());
    EXPECT_EQ(buffer[5 + 3], 0);
    EXPECT_EQ(buffer[H::dataBytes], 1 + 7 + 2 * 2);
    // The first record took 4 + 4 words, so this one starts at word 13, with its size code at 13 +
    // 3 and its values from word 17. The first record keeps its own code 0.
    addScanLine(s, 0, 0, large.data(), 2, buffer.data());
    EXPECT_EQ(buffer[13 + 3], 2);
    EXPECT_EQ(Words(buffer.begin() + 17, buffer.begin() + 21), large);
    EXPECT_EQ(buffer[H::dataBytes], 1 + 7 + 2 * 2 + 7 + 4 * 2);
}

// A record of value1 1, value2 2 and one pair (5, 6) takes 6 words. After a record of no
// pairs (4 words) a buffer of 15 words has 6 words free, one of 16 words has 7.
TEST(ScanLineBuffer, RecordThatFillsTheFreeWordsExactlyStartsANewGroup) {
    const Bytes emptyRecordGroup =
        bytesOf({0xB6, 0xB9, 0xFB, 0x08, 0x03, 0x09, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0xB8});
    Words buffer = freshBuffer(16);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 15);
    addScanLine(s, 8, 9, nullptr, 0, buffer.data());
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.data());
    // An exact fit is not accepted: the second record needs 6 words and 15 - 9 = 6 are free. The
    // held group goes out first and the new record starts the emptied buffer.
    EXPECT_EQ(s.written(), emptyRecordGroup);
    expectHeader(buffer, 15, 11, 10, 1);
    flushScanLineBuffer(s, buffer.data());
    EXPECT_EQ(s.written(), emptyRecordGroup + groupA);
}

TEST(ScanLineBuffer, RecordWithOneWordToSpareIsAppended) {
    Words buffer = freshBuffer(16);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 16);
    addScanLine(s, 8, 9, nullptr, 0, buffer.data());
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.data());
    EXPECT_TRUE(s.written().empty());
    expectHeader(buffer, 16, 15, 1 + 7 + 9, 2);
}

TEST(ScanLineBuffer, RecordTooLargeForTheBufferFlushesItThenGoesOutAsItsOwnGroup) {
    const Words three = {1, 2, 3, 4, 5, 6};  // 10 words: more than a 12-word buffer can ever spare
    Words buffer = freshBuffer(12);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 12);
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.data());
    // Even when empty, a 12-word buffer has only 7 free words, so these 10 can never be held. The
    // held record has to be flushed first, or the records would leave in a different order from
    // the one they were added in.
    addScanLine(s, 3, 4, three.data(), 3, buffer.data());
    EXPECT_EQ(s.written(), groupA + bytesOf({0xB6, 0xB9, 0xFB, 0x0E, 0x03, 0x04, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00,
                                             1, 2, 3, 4, 5, 6, 0xB8}));
    expectHeader(buffer, 12, 5, 1, 0);
}

TEST(ScanLineBuffer, FlushOfAnEmptyBufferWritesNothing) {
    Words buffer = freshBuffer(10);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 10);
    flushScanLineBuffer(s, buffer.data());
    EXPECT_TRUE(s.written().empty());
    EXPECT_TRUE(s.capture().pieces.empty());
    expectHeader(buffer, 10, 5, 1, 0);
}

TEST(ScanLineBuffer, FailedStreamDropsTheHeldRecords) {
    Words buffer = freshBuffer(32);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 32);
    addScanLine(s, 1, 2, pairA.data(), 1, buffer.data());
    writeOperator(s, 0x45);  // undefined: silences the stream
    flushScanLineBuffer(s, buffer.data());
    EXPECT_TRUE(s.written().empty());
    // Flushing empties the buffer whether or not the stream took the bytes, so a later flush
    // cannot bring these records back.
    expectHeader(buffer, 32, 5, 1, 0);
}

TEST(ScanLineBuffer, LargerBufferIsCappedSoItsDataByteCountCannotOverflow) {
    Words buffer = freshBuffer(65535);
    CapturedStream s;
    initScanLineBuffer(s, buffer.data(), 65535);
    // At two bytes per word, an uncapped buffer of 65535 words could gather about 131,000 data
    // bytes, more than the 16-bit dataBytes word can count.
    expectHeader(buffer, 32767, 5, 1, 0);
    // The largest record the capped buffer takes: 4 + 2n words with one to spare, every
    // value two bytes wide: close to two data bytes per word.
    const std::uint16_t pairs = (32767 - 5 - 4 - 1) / 2;
    // Here pairs is 32757 / 2 = 16378, so the record takes 4 + 32756 = 32760 of the 32762 free
    // words. One more pair would need all of them and be refused.
    Words values(2u * pairs, 0x0101);
    addScanLine(s, 1, 2, values.data(), pairs, buffer.data());
    EXPECT_TRUE(s.written().empty());
    // Comes to 8 + 4 * 16378 = 65520, 15 below the 16-bit maximum, and appears as F0 FF 00 00
    // after 0xFA in the output.
    const std::uint32_t dataBytes = 1 + 7 + 4u * pairs;
    ASSERT_LT(dataBytes, 65536u);
    expectHeader(buffer, 32767, static_cast<std::uint16_t>(5 + 4 + 2 * pairs), static_cast<std::uint16_t>(dataBytes), 1);
    flushScanLineBuffer(s, buffer.data());
    const Bytes out = s.written();
    ASSERT_EQ(out.size(), 2u + 5u + dataBytes + 1u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 7),
              bytesOf({0xB6, 0xB9, 0xFA, 0xF0, 0xFF, 0x00, 0x00}));
}

}  // namespace
}  // namespace tovan
