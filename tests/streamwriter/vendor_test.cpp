// Vendor commands: the fixed commands' attributes and data, the table of indexed
// commands, and the attributes that each level of the table adds.
#include <gtest/gtest.h>

#include <functional>

#include "support/write_cases.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::CapturedStream;
using testing::expectWrites;

// Checks vendor commands byte for byte: a command is called on a stream and its output is held
// against bytes spelled out here. In those bytes a value comes before the 0xF8 token that names
// its attribute, and 0x46 follows the last attribute. For the indexed commands the expected bytes
// are joined from fragments with operator+, one fragment per group of attributes. The last tests
// cover calls that must leave the stream empty.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::uint8_t data[] = {0xAA, 0xBB, 0xCC};

// Multi-byte values are little-endian, so 0x7A762002 appears as 02 20 76 7A after its 0xC2 tag.
// Argument order does not fix the attribute: 1001 and 1002 put the 5 under 0x93 and 0x1234 under
// 0x94, while 1003 swaps the two. With no data, 1003 still writes a four-byte length of zero under
// 0x92.
TEST(VendorCommand, FixedCommandsWriteTheirIdentifierAttributesAndData) {
    expectWrites({
        {"2002", [](Stream* s) { vendorCommand2002(s, 5); },
         bytesOf({0xC2, 0x02, 0x20, 0x76, 0x7A, 0xF8, 0x91, 0xC0, 0x05, 0xF8, 0x93, 0x46})},
        {"2001", [](Stream* s) { vendorCommand2001(s, 5, 6); },
         bytesOf({0xC2, 0x01, 0x20, 0x76, 0x7A, 0xF8, 0x91, 0xC0, 0x05, 0xF8, 0x93, 0xC0, 0x06, 0xF8, 0x94, 0x46})},
        {"1001", [](Stream* s) { vendorCommand1001(s, 5, 0x1234); },
         bytesOf({0xC2, 0x01, 0x10, 0x76, 0x7A, 0xF8, 0x91, 0xC0, 0x05, 0xF8, 0x93, 0xC1, 0x34, 0x12, 0xF8, 0x94, 0x46})},
        {"1002", [](Stream* s) { vendorCommand1002(s, 5, 0x1234); },
         bytesOf({0xC2, 0x02, 0x10, 0x76, 0x7A, 0xF8, 0x91, 0xC0, 0x05, 0xF8, 0x93, 0xC1, 0x34, 0x12, 0xF8, 0x94, 0x46})},
        {"1003 without data", [](Stream* s) { vendorCommand1003(s, 5, 0x1234, 0, nullptr); },
         bytesOf({0xC2, 0x03, 0x10, 0x76, 0x7A, 0xF8, 0x91, 0xC0, 0x05, 0xF8, 0x94, 0xC1, 0x34, 0x12, 0xF8, 0x93, 0xC2,
                  0x00, 0x00, 0x00, 0x00, 0xF8, 0x92, 0x46})},
        {"1003 with data", [](Stream* s) { vendorCommand1003(s, 5, 0x1234, 3, data); },
         bytesOf({0xC2, 0x03, 0x10, 0x76, 0x7A, 0xF8, 0x91, 0xC0, 0x05, 0xF8, 0x94, 0xC1, 0x34, 0x12, 0xF8, 0x93, 0xC2,
                  0x03, 0x00, 0x00, 0x00, 0xF8, 0x92, 0x46, 0xAA, 0xBB, 0xCC})},
    });
}

TEST(VendorCommand, DataOf1003FollowsTheOperatorsFlush) {
    CapturedStream s;
    vendorCommand1003(s, 5, 0x1234, 3, data);
    // An assertion that stops the test, because the next line indexes the first piece.
    ASSERT_EQ(s.capture().pieces.size(), 1u);
    EXPECT_EQ(s.capture().pieces[0].back(), 0x46);
    // The three data bytes are still in the buffer: the flush reset the fill count to 0, and they
    // were added afterwards.
    EXPECT_EQ(s.get()->fillCount, 3);
}

TEST(VendorCommandTable, HoldsTheThirtyCommandsAndTheirLevels) {
    struct Row {
        std::uint16_t command;
        std::uint8_t level;
    };
    // Position matters here: a row's place is the index passed to vendorCommand, so index 4 is
    // 0x3001 and index 29 is 0x301A.
    const Row expected[] = {
        {0x301B, 5}, {0x301C, 5}, {0x301D, 5}, {0x301E, 5}, {0x3001, 4}, {0x3002, 4}, {0x3003, 4}, {0x3004, 4},
        {0x3005, 4}, {0x3006, 4}, {0x3007, 4}, {0x3008, 4}, {0x3009, 3}, {0x300A, 2}, {0x300B, 3}, {0x300C, 1},
        {0x300D, 2}, {0x300E, 1}, {0x300F, 1}, {0x3010, 3}, {0x3011, 3}, {0x3012, 3}, {0x3013, 3}, {0x3014, 3},
        {0x3015, 3}, {0x3016, 3}, {0x3017, 3}, {0x3018, 3}, {0x3019, 3}, {0x301A, 5},
    };
    // Must stop the test on a mismatch, or the loop could read past a shorter table.
    ASSERT_EQ(vendorCommandTable.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(vendorCommandTable[i].identifier, 0x7A760000u + expected[i].command) << "row " << i;
        EXPECT_EQ(vendorCommandTable[i].level, expected[i].level) << "row " << i;
    }
}

// Arguments with a distinct byte pattern each, so that a value under the wrong attribute
// or in the wrong order shows in the bytes.
void indexed(Stream* s, std::uint8_t index) {
    // The expected bytes hold these values in another order: 0x06000066 comes first under 0x97,
    // then 0x5505 down to 0x2202 under 0x96 to 0x93.
    vendorCommand(s, index, 0x2202, 0x3303, 0x4404, 0x5505, 0x06000066, 0x07, 1.0f, 0.5f, 0x0A0B);
}

// Splits the command into low and high byte, so 0x301B gives 1B 30 ahead of the fixed upper half
// 76 7A.
Bytes identifier(int command) { return bytesOf({0xC2, command & 0xFF, command >> 8, 0x76, 0x7A, 0xF8, 0x91}); }
// Has to stay above level3, which copies it during initialization in order of definition.
const Bytes level4 = bytesOf({0xC2, 0x66, 0x00, 0x00, 0x06, 0xF8, 0x97});
const Bytes level3 = level4 + bytesOf({0xC1, 0x05, 0x55, 0xF8, 0x96, 0xC1, 0x04, 0x44, 0xF8, 0x95,  //
                                      0xC1, 0x03, 0x33, 0xF8, 0x94, 0xC1, 0x02, 0x22, 0xF8, 0x93});
const Bytes byteB7 = bytesOf({0xC0, 0x07, 0xF8, 0x98});
const Bytes op = bytesOf({0x46});

// A lower level number means more attributes, but the levels do not simply nest: level 2 ends with
// 0x9B, while level 1 has 0x9A and 0x99 in its place.
TEST(VendorCommand, EachLevelAddsItsAttributes) {
    expectWrites({
        {"index 0, level 5", [](Stream* s) { indexed(s, 0); }, identifier(0x301B) + op},
        {"index 29, level 5", [](Stream* s) { indexed(s, 29); }, identifier(0x301A) + op},
        {"index 4, level 4", [](Stream* s) { indexed(s, 4); }, identifier(0x3001) + level4 + op},
        {"index 12, level 3", [](Stream* s) { indexed(s, 12); }, identifier(0x3009) + level3 + op},
        {"index 13, level 2", [](Stream* s) { indexed(s, 13); },
         identifier(0x300A) + level3 + byteB7 + bytesOf({0xC1, 0x0B, 0x0A, 0xF8, 0x9B}) + op},
        {"index 15, level 1", [](Stream* s) { indexed(s, 15); },
         identifier(0x300C) + level3 + byteB7 +
             bytesOf({0xC5, 0x00, 0x00, 0x00, 0x3F, 0xF8, 0x9A, 0xC5, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0x99}) + op},
    });
}

TEST(VendorCommand, IndexPastTheTableWritesNothing) {
    // 30 is the first index past the thirty rows, and 255 is the largest the parameter can hold.
    for (const std::uint8_t index : {30, 31, 255}) {
        CapturedStream s;
        indexed(s, index);
        EXPECT_TRUE(s.written().empty()) << int{index};
        EXPECT_TRUE(s.capture().pieces.empty()) << int{index};
        // An index out of range is ignored without putting the stream into an error state.
        EXPECT_EQ(s.get()->errorCode, EStreamNoError);
    }
}

TEST(VendorCommand, FailedStreamGetsNoByteNotEvenTheData) {
    CapturedStream s;
    writeOperator(s, 0x45);  // undefined: silences the stream
    vendorCommand1003(s, 5, 0x1234, 3, data);
    indexed(s, 15);
    vendorCommand2002(s, 5);
    EXPECT_TRUE(s.written().empty());
    // Not implied by the check above: a flush of zero bytes would add an empty piece and still
    // leave written() empty.
    EXPECT_TRUE(s.capture().pieces.empty());
}

}  // namespace
}  // namespace tovan
