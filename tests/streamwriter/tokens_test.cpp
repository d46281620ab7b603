// Token encoding: value tokens of every shape and type, array counts at the most a count
// token carries and one more, attribute and operator tokens with their validity tables,
// data lengths, embedded data, and descriptor-driven operators.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "support/unit_rule.h"
#include "support/write_cases.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::CapturedStream;
using testing::expectWrites;

// Pins down the byte encoding of tokens: a tag followed by a little-endian payload, an attribute
// or operator code, or a length followed by raw data. Most tests run a writer on a captured stream
// and compare the bytes, the pieces flushed and the recorded error. The small arrays here feed the
// encoding tables, and the larger ones further down reach the array count limit. Later tests drive
// whole operators from descriptors, where values and attribute ids come first and the operator
// code ends and flushes the group.
const std::uint16_t u16s[] = {1, 2};
// Stored as 16-bit elements but written as bytes: only the low half goes out, so 0x0141 becomes
// 0x41.
const std::uint16_t from16[] = {0x0141, 0x00FF};
const std::uint32_t u32s[] = {0x01020304};
const std::int16_t s16s[] = {-2};
const std::int32_t s32s[] = {-2};
const float r32s[] = {1.0f, 150.0f};
const std::uint8_t abc[] = {0x41, 0x42, 0x43};

// The high digit of the tag gives the shape (C for one value or an array, D for a pair, E for a
// box) and the low digit the type. Unsigned 16-bit values, for example, use C1 alone, C9 as an
// array, D1 as a pair and E1 as a box. An array's count is itself a C1 token, so three bytes 41 42
// 43 become C8 C1 03 00 41 42 43. A count of zero leaves just those four header bytes, and a null
// pointer is then accepted.
TEST(ValueTokens, EachShapeAndTypeHasItsTagAndLittleEndianPayload) {
    expectWrites({
        {"UByte", [](Stream* s) { writeUByte(s, 0x7F); }, bytesOf({0xC0, 0x7F})},
        {"UInt16", [](Stream* s) { writeUInt16(s, 0x1234); }, bytesOf({0xC1, 0x34, 0x12})},
        {"UInt32", [](Stream* s) { writeUInt32(s, 0x01020304); }, bytesOf({0xC2, 4, 3, 2, 1})},
        {"SInt16", [](Stream* s) { writeSInt16(s, -2); }, bytesOf({0xC3, 0xFE, 0xFF})},
        {"SInt32", [](Stream* s) { writeSInt32(s, -2); }, bytesOf({0xC4, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"Real32", [](Stream* s) { writeReal32(s, 0.5f); }, bytesOf({0xC5, 0, 0, 0, 0x3F})},
        {"Real32 150", [](Stream* s) { writeReal32(s, 150.0f); }, bytesOf({0xC5, 0, 0, 0x16, 0x43})},
        {"UByteArray", [](Stream* s) { writeUByteArray(s, abc, 3); }, bytesOf({0xC8, 0xC1, 3, 0, 0x41, 0x42, 0x43})},
        {"UByteArrayC7", [](Stream* s) { writeUByteArrayC7(s, abc, 3); }, bytesOf({0xC7, 0xC1, 3, 0, 0x41, 0x42, 0x43})},
        {"UByteArrayFrom16", [](Stream* s) { writeUByteArrayFrom16(s, from16, 2); },
         bytesOf({0xC8, 0xC1, 2, 0, 0x41, 0xFF})},
        {"UInt16Array", [](Stream* s) { writeUInt16Array(s, u16s, 2); }, bytesOf({0xC9, 0xC1, 2, 0, 1, 0, 2, 0})},
        {"UInt16Array empty", [](Stream* s) { writeUInt16Array(s, u16s, 0); }, bytesOf({0xC9, 0xC1, 0, 0})},
        {"UByteArray of no elements at all", [](Stream* s) { writeUByteArray(s, nullptr, 0); },
         bytesOf({0xC8, 0xC1, 0, 0})},
        {"Real32Array of no elements at all", [](Stream* s) { writeReal32Array(s, nullptr, 0); },
         bytesOf({0xCD, 0xC1, 0, 0})},
        {"UInt32Array", [](Stream* s) { writeUInt32Array(s, u32s, 1); }, bytesOf({0xCA, 0xC1, 1, 0, 4, 3, 2, 1})},
        {"SInt16Array", [](Stream* s) { writeSInt16Array(s, s16s, 1); }, bytesOf({0xCB, 0xC1, 1, 0, 0xFE, 0xFF})},
        {"SInt32Array", [](Stream* s) { writeSInt32Array(s, s32s, 1); },
         bytesOf({0xCC, 0xC1, 1, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"Real32Array", [](Stream* s) { writeReal32Array(s, r32s, 2); },
         bytesOf({0xCD, 0xC1, 2, 0, 0, 0, 0x80, 0x3F, 0, 0, 0x16, 0x43})},
        {"UByteXY", [](Stream* s) { writeUByteXY(s, 1, 2); }, bytesOf({0xD0, 1, 2})},
        {"UInt16XY", [](Stream* s) { writeUInt16XY(s, 600, 600); }, bytesOf({0xD1, 0x58, 2, 0x58, 2})},
        {"UInt32XY", [](Stream* s) { writeUInt32XY(s, 1, 0x10000); }, bytesOf({0xD2, 1, 0, 0, 0, 0, 0, 1, 0})},
        {"SInt16XY", [](Stream* s) { writeSInt16XY(s, -1, 1); }, bytesOf({0xD3, 0xFF, 0xFF, 1, 0})},
        {"SInt32XY", [](Stream* s) { writeSInt32XY(s, 70000, -70000); },
         bytesOf({0xD4, 0x70, 0x11, 0x01, 0x00, 0x90, 0xEE, 0xFE, 0xFF})},
        {"Real32XY", [](Stream* s) { writeReal32XY(s, 1.0f, 0.5f); }, bytesOf({0xD5, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F})},
        {"UByteBox", [](Stream* s) { writeUByteBox(s, 1, 2, 3, 4); }, bytesOf({0xE0, 1, 2, 3, 4})},
        {"UInt16Box", [](Stream* s) { writeUInt16Box(s, 1, 2, 3, 4); }, bytesOf({0xE1, 1, 0, 2, 0, 3, 0, 4, 0})},
        {"UInt32Box", [](Stream* s) { writeUInt32Box(s, 1, 2, 3, 4); },
         bytesOf({0xE2, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0})},
        {"SInt16Box", [](Stream* s) { writeSInt16Box(s, 893, 1186, 901, 5206); },
         bytesOf({0xE3, 0x7D, 0x03, 0xA2, 0x04, 0x85, 0x03, 0x56, 0x14})},
        {"SInt32Box", [](Stream* s) { writeSInt32Box(s, -1, 0, 1, 2); },
         bytesOf({0xE4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0})},
        {"Real32Box", [](Stream* s) { writeReal32Box(s, 1.0f, 0.5f, 0.0f, 150.0f); },
         bytesOf({0xE5, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0x16, 0x43})},
    });
}

// 255 still fits the one-byte form, FB FF, while 256 needs the four-byte form, FA 00 01 00 00. The
// 32-bit writer and the embedded writers use the long form even for small lengths. An embedded
// length counts bytes and not elements, so a single 16-bit value is announced as 2. The big-endian
// variants swap only the data; the length stays little-endian.
TEST(LengthTokens, ChooseTheShortFormOnlyBelow256) {
    static const std::uint16_t one[] = {0x1234};
    static const std::uint32_t oneLong[] = {0x01020304};
    static const float oneReal[] = {1.0f};
    expectWrites({
        {"0", [](Stream* s) { writeDataLength(s, 0); }, bytesOf({0xFB, 0})},
        {"255", [](Stream* s) { writeDataLength(s, 255); }, bytesOf({0xFB, 0xFF})},
        {"256", [](Stream* s) { writeDataLength(s, 256); }, bytesOf({0xFA, 0, 1, 0, 0})},
        {"32-bit 5", [](Stream* s) { writeDataLength32(s, 5); }, bytesOf({0xFA, 5, 0, 0, 0})},
        {"embedded bytes", [](Stream* s) { writeEmbeddedBytes(s, abc, 3); }, bytesOf({0xFA, 3, 0, 0, 0, 0x41, 0x42, 0x43})},
        {"embedded u16 LE", [](Stream* s) { writeEmbeddedUInt16LE(s, one, 1); }, bytesOf({0xFA, 2, 0, 0, 0, 0x34, 0x12})},
        {"embedded u16 BE", [](Stream* s) { writeEmbeddedUInt16BE(s, one, 1); }, bytesOf({0xFA, 2, 0, 0, 0, 0x12, 0x34})},
        {"embedded u32 LE", [](Stream* s) { writeEmbeddedUInt32LE(s, oneLong, 1); }, bytesOf({0xFA, 4, 0, 0, 0, 4, 3, 2, 1})},
        {"embedded u32 BE", [](Stream* s) { writeEmbeddedUInt32BE(s, oneLong, 1); }, bytesOf({0xFA, 4, 0, 0, 0, 1, 2, 3, 4})},
        {"embedded r32 LE", [](Stream* s) { writeEmbeddedReal32LE(s, oneReal, 1); },
         bytesOf({0xFA, 4, 0, 0, 0, 0, 0, 0x80, 0x3F})},
        {"embedded r32 BE", [](Stream* s) { writeEmbeddedReal32BE(s, oneReal, 1); },
         bytesOf({0xFA, 4, 0, 0, 0, 0x3F, 0x80, 0, 0})},
    });
}

// The defined codes as the language lists them, in decimal.
std::set<unsigned> listed(std::initializer_list<std::pair<unsigned, unsigned>> ranges) {
    // Both ends of a range are included, so {65, 68} adds four codes and {145, 145} adds one.
    std::set<unsigned> out;
    for (const auto& [first, last] : ranges)
        for (unsigned c = first; c <= last; ++c) out.insert(c);
    return out;
}

TEST(ValidityTables, DefineExactlyTheListedOperatorsAndAttributes) {
    const auto ops = listed({{65, 68}, {70, 76}, {79, 86}, {91, 130}, {132, 134}, {145, 145}, {147, 147}, {149, 153},
                             {155, 155}, {157, 163}, {168, 170}, {176, 182}, {184, 184}, {185, 185}, {191, 191}});
    const auto attrs = listed({{1, 15}, {17, 28}, {33, 45}, {47, 54}, {65, 84}, {97, 105}, {107, 115}, {129, 129},
                               {130, 130}, {134, 134}, {136, 140}, {143, 143}, {145, 177}});
    // The totals guard the lists themselves: a mistyped range would change the count before any
    // table entry is compared.
    ASSERT_EQ(ops.size(), 90u);
    ASSERT_EQ(attrs.size(), 128u);
    for (unsigned code = 0; code < 256; ++code) {
        // A defined entry holds its own code and an undefined one holds 0, so operatorTable[65] is
        // 65 and operatorTable[69] is 0. Writers can thus test an entry against zero, which works
        // because code 0 is in neither list.
        EXPECT_EQ(operatorTable[code], ops.count(code) ? code : 0u) << "operator " << code;
        EXPECT_EQ(attributeTable[code], attrs.count(code) ? code : 0u) << "attribute " << code;
    }
}

TEST(AttributeToken, DefinedIdIsWrittenUndefinedIdRecordsAnErrorAndWritesNothing) {
    // Going past 255 shows that an id is not cut to its low byte: 299 would become 43, which is a
    // defined attribute.
    for (unsigned id = 0; id < 300; ++id) {
        CapturedStream s;
        writeAttribute(s, static_cast<std::uint16_t>(id));
        // The range test must come first, since the table has entries only for codes below 256.
        if (id < 256 && attributeTable[id] != 0) {
            EXPECT_EQ(s.written(), bytesOf({0xF8, static_cast<int>(id)})) << id;
            EXPECT_EQ(s.get()->errorCode, EStreamNoError);
        } else {
            // The id is looked up before the F8 tag goes in, so a refused attribute leaves no
            // stray tag behind.
            EXPECT_TRUE(s.written().empty()) << id;
            EXPECT_EQ(s.get()->errorCode, EStreamUndefinedAttribute) << id;
            EXPECT_EQ(s.get()->errorCount, 1) << id;
        }
    }
}

TEST(OperatorToken, DefinedCodeIsWrittenAndFlushedUndefinedCodeIsNeither) {
    for (unsigned code = 0; code < 300; ++code) {
        CapturedStream s;
        // A token already in the buffer shows that an operator sends what is held together with
        // its own byte, in a single piece.
        writeUByte(s, 9);
        writeOperator(s, static_cast<std::uint16_t>(code));
        if (code < 256 && operatorTable[code] != 0) {
            ASSERT_EQ(s.capture().pieces.size(), 1u) << code;
            EXPECT_EQ(s.capture().pieces[0], bytesOf({0xC0, 9, static_cast<int>(code)})) << code;
            // The flush comes after the operator byte is stored, so nothing is left for the next
            // operator.
            EXPECT_EQ(s.get()->fillCount, 0);
        } else {
            EXPECT_TRUE(s.capture().pieces.empty()) << code;
            // An undefined code leaves the earlier token in the buffer, neither flushed nor
            // dropped.
            EXPECT_EQ(s.written(), bytesOf({0xC0, 9})) << code;
            EXPECT_EQ(s.get()->errorCode, EStreamUndefinedOperator) << code;
        }
    }
}

TEST(SmallBuffers, AUInt32AfterOneHeldByteFlushesTheTagAndKeepsTheValueWhole) {
    CapturedStream s(4);
    writeRawByte(s, 0xAA);
    // The tag and the value are separate units. C2 fits after AA, but the four value bytes do not
    // fit in the two places left, so AA C2 goes out and the value starts the emptied buffer.
    writeUInt32(s, 0x01020304);
    ASSERT_EQ(s.capture().pieces.size(), 1u);
    EXPECT_EQ(s.capture().pieces[0], bytesOf({0xAA, 0xC2}));
    EXPECT_EQ(Bytes(s.get()->buffer, s.get()->buffer + s.get()->fillCount), bytesOf({4, 3, 2, 1}));
}

TEST(SmallBuffers, EveryBufferSizeGivesTheSameBytesAndPiecesEndAtOperatorsOrFullBuffers) {
    // Two operators with their values and attributes, then embedded data with no operator after
    // it: 12 + 11 + 8 = 31 bytes. The last 8 have no operator to flush them, so in a large buffer
    // they stay held.
    const auto writeOperatorWithData = [](Stream* s) {
        writeSInt16Box(s, 893, 1186, 901, 5206);
        writeAttribute(s, 0x42);
        writeOperator(s, 0xA0);
        writeUInt16Array(s, u16s, 2);
        writeAttribute(s, 0xA8);
        writeOperator(s, 0x52);
        writeEmbeddedBytes(s, abc, 3);
    };
    CapturedStream reference;
    writeOperatorWithData(reference);
    const Bytes expected = reference.written();
    // Sizes run from the smallest accepted buffer to one larger than the whole 31-byte sequence.
    for (std::int32_t size = 4; size <= 40; ++size) {
        CapturedStream s(size);
        writeOperatorWithData(s);
        EXPECT_EQ(s.written(), expected) << size;
        // Only a full buffer or an operator byte may end a piece.
        for (const auto& piece : s.capture().pieces) {
            // This must stop the test, because back() on an empty piece is undefined behaviour.
            ASSERT_FALSE(piece.empty());
            const bool endsAtOperator = piece.back() == 0xA0 || piece.back() == 0x52;
            // A flush for lack of space means the next unit, at most 4 bytes, did not fit, so more
            // than size - 4 bytes were held. With a buffer of 10, such a piece has at least 7
            // bytes.
            EXPECT_TRUE(endsAtOperator || static_cast<std::int32_t>(piece.size()) > size - 4) << size;
        }
    }
}

// A token put into the buffer at once when it fits, and unit by unit when it does not,
// is cut exactly where placing its units one by one would cut it.
TEST(SmallBuffers, EveryTokenIsCutWhereItsUnitsPlacedOneByOneWouldBe) {
    // Five elements make the arrays long enough to cross small buffers at several points, and
    // 0x300 has a zero low byte with a nonzero high one.
    static const std::uint16_t fiveU16[] = {1, 2, 0x300, 4, 5};
    static const float threeReals[] = {1.0f, 0.5f, 150.0f};
    // The expected bytes are left empty because this test compares where the pieces are cut, and
    // takes the bytes from an undisturbed run of the same writer.
    const testing::WriteCase cases[] = {
        {"UInt32", [](Stream* s) { writeUInt32(s, 0x01020304); }, {}},
        {"SInt16Box", [](Stream* s) { writeSInt16Box(s, 893, 1186, 901, 5206); }, {}},
        {"Real32Box", [](Stream* s) { writeReal32Box(s, 1.0f, 0.5f, 0.0f, 150.0f); }, {}},
        {"Real32XY", [](Stream* s) { writeReal32XY(s, 1.0f, 0.5f); }, {}},
        {"UByteArray", [](Stream* s) { writeUByteArray(s, abc, 3); }, {}},
        {"UByteArrayFrom16", [](Stream* s) { writeUByteArrayFrom16(s, fiveU16, 5); }, {}},
        {"UInt16Array", [](Stream* s) { writeUInt16Array(s, fiveU16, 5); }, {}},
        {"Real32Array", [](Stream* s) { writeReal32Array(s, threeReals, 3); }, {}},
        {"attribute", [](Stream* s) { writeAttribute(s, 0x42); }, {}},
        {"box, attribute, operator", [](Stream* s) {
             writeSInt16Box(s, 1, 2, 3, 4);
             writeAttribute(s, 0x42);
             writeOperator(s, 0xA0);
         }, {}},
    };
    for (const auto& c : cases) {
        // The default-size stream supplies the token's complete bytes, which are then cut again by
        // the unit rule for each buffer size.
        CapturedStream whole;
        c.write(whole);
        const Bytes bytes = whole.written();
        // The bytes already held matter as much as the size, since they decide whether the token
        // fits at once or must be placed unit by unit. Both paths have to give identical pieces.
        testing::forEachBufferAndHeldBytes([&](std::int32_t size, const Bytes& held) {
            EXPECT_TRUE(testing::cutByWriter(held, c.write, size) ==
                        testing::cutByUnits(held, bytes, static_cast<std::size_t>(size)))
                << c.name << ", buffer of " << size << " holding " << held.size();
        });
    }
}

// Elements for arrays one longer than a count token carries.
constexpr std::uint32_t tooMany = maximumArrayCount + 1;
// These hold real elements for the full 65,536, so a writer that read its input would stay within
// the array. They are at namespace scope so that the lambdas in the table below can use them
// without capturing.
const std::vector<std::uint8_t> many8(tooMany, 0x41);
const std::vector<std::uint16_t> many16(tooMany, 0x1234);
const std::vector<std::uint32_t> many32(tooMany, 0x12345678);
const std::vector<std::int16_t> manyS16(tooMany, -2);
const std::vector<std::int32_t> manyS32(tooMany, -2);
const std::vector<float> manyR32(tooMany, 1.0f);

// Every array writer: 65,535 elements go out under the count FF FF; 65,536 write nothing and
// silence the stream with EStreamArrayTooLong, the bytes before them kept.
TEST(ArrayTokens, CarryUpTo65535ElementsAndRefuseMoreWritingNothing) {
    const struct {
        const char* name;
        std::uint8_t tag;
        // Bytes per element in the output, not in the source: writeUByteArrayFrom16 reads 16-bit
        // elements but has a width of 1.
        std::size_t width;
        // A plain function pointer is enough because a lambda that captures nothing converts to
        // one.
        void (*write)(Stream*, std::uint32_t);
    } cases[] = {
        {"writeUByteArray", 0xC8, 1, [](Stream* s, std::uint32_t n) { writeUByteArray(s, many8.data(), n); }},
        {"writeUByteArrayC7", 0xC7, 1, [](Stream* s, std::uint32_t n) { writeUByteArrayC7(s, many8.data(), n); }},
        {"writeUByteArrayFrom16", 0xC8, 1, [](Stream* s, std::uint32_t n) { writeUByteArrayFrom16(s, many16.data(), n); }},
        {"writeUInt16Array", 0xC9, 2, [](Stream* s, std::uint32_t n) { writeUInt16Array(s, many16.data(), n); }},
        {"writeUInt32Array", 0xCA, 4, [](Stream* s, std::uint32_t n) { writeUInt32Array(s, many32.data(), n); }},
        {"writeSInt16Array", 0xCB, 2, [](Stream* s, std::uint32_t n) { writeSInt16Array(s, manyS16.data(), n); }},
        {"writeSInt32Array", 0xCC, 4, [](Stream* s, std::uint32_t n) { writeSInt32Array(s, manyS32.data(), n); }},
        {"writeReal32Array", 0xCD, 4, [](Stream* s, std::uint32_t n) { writeReal32Array(s, manyR32.data(), n); }},
    };
    for (const auto& c : cases) {
        CapturedStream most;
        c.write(most, maximumArrayCount);
        const Bytes written = most.written();
        EXPECT_EQ(most.get()->errorCode, EStreamNoError) << c.name;
        // Four header bytes come before the elements: the tag, C1 and the two count bytes. For a
        // 4-byte type that makes 4 + 4 * 65,535 = 262,144 bytes.
        ASSERT_EQ(written.size(), 4 + c.width * maximumArrayCount) << c.name;
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), bytesOf({c.tag, 0xC1, 0xFF, 0xFF})) << c.name;

        CapturedStream more;
        // This earlier token must survive the refusal, which shows that the writer leaves held
        // bytes alone.
        writeUByte(more, 7);
        // 65,536 is 0x10000, whose low 16 bits are zero. Cutting the count to fit would announce
        // an empty array and let the elements be read as tokens, so the call is refused before the
        // tag is written.
        c.write(more, tooMany);
        EXPECT_EQ(more.written(), bytesOf({0xC0, 0x07})) << c.name;
        EXPECT_EQ(more.get()->errorCode, EStreamArrayTooLong) << c.name;
        EXPECT_EQ(more.get()->errorCount, 1) << c.name;
        EXPECT_TRUE(more.capture().pieces.empty()) << c.name;
    }
}

TEST(WriteOperatorWithAttributes, WritesEachDescribedValueAndIdThenTheOperator) {
    AttributeDescriptor box{};
    box.id = 0x42;
    // The type is the value tag, and it decides which member of value is read and how many
    // entries: E3 takes four from sint16.
    box.type = 0xE3;
    box.value.sint16[0] = 10;
    box.value.sint16[1] = 20;
    box.value.sint16[2] = 30;
    box.value.sint16[3] = 40;
    CapturedStream s;
    // The null pointer ends the descriptor list. Each descriptor gives its value token, then F8
    // and its id, and the operator code comes last.
    writeOperatorWithAttributes(s, 0xA0, &box, nullptr);
    EXPECT_EQ(s.written(), bytesOf({0xE3, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00, 0xF8, 0x42, 0xA0}));
    // The attributes cause no flush of their own; the single piece comes from the operator at the
    // end.
    EXPECT_EQ(s.capture().pieces.size(), 1u);
}

TEST(WriteOperatorWithAttributes, CoversEveryShapeAndLeavesTagsWithoutAWriterBare) {
    AttributeDescriptor single{}, array{}, pair{}, c7{}, d8{};
    single.id = 0xAA;
    single.type = 0xC1;
    // 277 is 0x0115, so the payload is 15 01 after the C1 tag.
    single.value.uint16[0] = 277;
    static const float reals[] = {1.0f};
    array.id = 0x12;
    array.type = 0xCD;
    // For array types count is the number of elements, and value.array points to them instead of
    // holding the data.
    array.count = 1;
    array.value.array = reals;
    pair.id = 0x2B;
    pair.type = 0xD5;
    pair.value.real32[0] = 0.5f;
    pair.value.real32[1] = 1.0f;
    c7.id = 0x01;
    // Descriptors of type C7 or D8 get no value token, only F8 and the id. C7 does so even though
    // writeUByteArrayC7 can write such an array when called directly.
    c7.type = 0xC7;
    d8.id = 0x02;
    d8.type = 0xD8;
    CapturedStream s;
    writeOperatorWithAttributes(s, 0x6F, &single, &array, &pair, &c7, &d8, nullptr);
    // The bytes fall into one group per descriptor in argument order, closed by 6F: the single
    // value with AA, the array with 12, the pair with 2B, then the bare ids 01 and 02.
    EXPECT_EQ(s.written(), bytesOf({0xC1, 0x15, 0x01, 0xF8, 0xAA,                                  //
                                    0xCD, 0xC1, 1, 0, 0, 0, 0x80, 0x3F, 0xF8, 0x12,                 //
                                    0xD5, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F, 0xF8, 0x2B,              //
                                    0xF8, 0x01, 0xF8, 0x02, 0x6F}));
}

// Ids and the code are looked up before anything is written: an undefined one refuses the
// whole operator, with the error of the first undefined one in the operator's order.
TEST(WriteOperatorWithAttributes, AnUndefinedIdOrCodeWritesNothingOfTheOperator) {
    AttributeDescriptor bad{}, good{};
    // 0x10 is 16, a gap between the defined attributes 15 and 17. The value type is an ordinary
    // C0, so the id alone is at fault.
    bad.id = 0x10;
    bad.type = 0xC0;
    bad.value.ubyte[0] = 7;
    good.id = 0x42;
    good.type = 0xC0;
    good.value.ubyte[0] = 8;
    struct Case {
        const char* name;
        unsigned code;
        const AttributeDescriptor* first;
        const AttributeDescriptor* second;
        std::int16_t error;
    };
    // Attributes come before the code in the operator's order. In the last case the bad id is
    // therefore reported, although the code 0x07 is undefined as well.
    const Case cases[] = {
        {"undefined id first", 0xA0, &bad, &good, EStreamUndefinedAttribute},
        {"undefined id after a defined one", 0xA0, &good, &bad, EStreamUndefinedAttribute},
        {"undefined code", 0x07, &good, &good, EStreamUndefinedOperator},
        {"undefined id and code", 0x07, &good, &bad, EStreamUndefinedAttribute},
    };
    for (const Case& c : cases) {
        CapturedStream s;
        writeOperatorWithAttributes(s, c.code, c.first, c.second, nullptr);
        // The second case matters most here: its first attribute is good, yet not even that one
        // may reach the buffer.
        EXPECT_TRUE(s.written().empty()) << c.name;
        EXPECT_TRUE(s.capture().pieces.empty()) << c.name;
        EXPECT_EQ(s.get()->errorCode, c.error) << c.name;
        // One refused operator counts as one error, even when both an id and the code are
        // undefined.
        EXPECT_EQ(s.get()->errorCount, 1) << c.name;
    }
}

// The operator is measured whole first: an array too long for its count token refuses it
// before the attributes ahead of the array are written.
TEST(WriteOperatorWithAttributes, AnArrayTooLongForItsCountRefusesTheWholeOperator) {
    AttributeDescriptor first{}, text{};
    first.id = 0x03;
    first.type = 0xC0;
    first.value.ubyte[0] = 9;
    text.id = 0xAB;
    text.type = 0xC8;
    text.value.array = many8.data();
    // The same descriptors are used at the limit and one past it, so the count alone decides
    // between success and refusal.
    for (const std::uint32_t count : {maximumArrayCount, tooMany}) {
        text.count = count;
        CapturedStream s;
        writeOperatorWithAttributes(s, 0xA8, &first, &text, nullptr);
        const Bytes written = s.written();
        if (count == tooMany) {
            // The one-byte value ahead of the array is absent too. Writing as it went would have
            // left C0 09 F8 03 in the stream with no operator to follow.
            EXPECT_TRUE(written.empty());
            EXPECT_TRUE(s.capture().pieces.empty());
            EXPECT_EQ(s.get()->errorCode, EStreamArrayTooLong);
            EXPECT_EQ(s.get()->errorCount, 1);
            continue;
        }
        EXPECT_EQ(s.get()->errorCode, EStreamNoError);
        // The terms follow the output: 4 for the first value and its id, 4 for the array header,
        // 65,535 elements, 2 for the array's id and 1 for the operator, 65,546 in all.
        ASSERT_EQ(written.size(), 4 + 4 + maximumArrayCount + 2 + 1);
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), bytesOf({0xC0, 9, 0xF8, 0x03, 0xC8, 0xC1, 0xFF, 0xFF}));
        EXPECT_EQ(Bytes(written.end() - 3, written.end()), bytesOf({0xF8, 0xAB, 0xA8}));
    }
}

TEST(WriteOperatorWithAttributes, ACodeBeyond16BitsIsUndefinedNotCutToItsLowBits) {
    CapturedStream s;
    // Cut to 16 bits this code would be 0x00A0, a defined operator, so the range has to be checked
    // on the full value. The empty attribute list leaves the code as the only possible cause of
    // the error.
    writeOperatorWithAttributes(s, 0x100A0u, nullptr);
    EXPECT_TRUE(s.written().empty());
    EXPECT_EQ(s.get()->errorCode, EStreamUndefinedOperator);
}

}  // namespace
}  // namespace tovan
