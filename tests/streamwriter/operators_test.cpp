// Operator functions: the bytes of each family and type variant, written out by hand,
// and a sweep over every function for its operator byte, its single flush and its
// silence on a stream that already carries an error.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "support/capture.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::CapturedStream;

// Joins hand-written pieces into one expected byte string.
Bytes cat(std::initializer_list<Bytes> pieces) {
    // Starts empty and grows by appending, so an empty list or an empty piece simply adds nothing.
    // The hand-written cases use this to set a named real between raw tokens: 0xC5, then the 4
    // bytes of half, then 0xF8 0x49 0x73 gives the 8 bytes expected of op73_r32(0.5).
    Bytes all;
    // Appending at the end keeps the pieces in argument order. That order is the order on the
    // wire, so a piece moved in a case changes what the case demands.
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

// Appends the same piece a number of times, for arrays whose elements are all equal. repeat(6,
// one) gives 24 bytes, the elements alone: the array tag and the length that stand before them are
// written out by the caller. A count of zero or less gives an empty string.
Bytes repeat(int times, const Bytes& piece) {
    Bytes all;
    // The source is another vector than the one that grows, so a reallocation of the result can't
    // invalidate the iterators being read.
    for (int i = 0; i < times; ++i) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

// Real32 patterns, low byte first.
const Bytes one = bytesOf({0x00, 0x00, 0x80, 0x3F});      // 1.0
// 0.5 is 2 to the power -1: biased exponent 126 and no fraction, so the word is 0x3F000000. These
// constants are copied into the case tables below while the tables are initialized, and objects of
// one source file are initialized in the order they are defined, so they must stay above the
// tables.
const Bytes half = bytesOf({0x00, 0x00, 0x00, 0x3F});     // 0.5
// 2 to the power 1 has biased exponent 128, which makes the word 0x40000000. The set bit lands in
// the last byte, so a real written high byte first would not match.
const Bytes two = bytesOf({0x00, 0x00, 0x00, 0x40});      // 2.0
// 1.5 times 2: the exponent of 2.0 plus the top fraction bit, so 0x40400000.
const Bytes three = bytesOf({0x00, 0x00, 0x40, 0x40});    // 3.0
// 2 to the power 2 has biased exponent 129, whose lowest bit falls into the top of the third byte:
// 0x40800000.
const Bytes four = bytesOf({0x00, 0x00, 0x80, 0x40});     // 4.0
// 1.25 times 8: biased exponent 130 gives 0x41000000 and the quarter adds 0x00200000.
const Bytes ten = bytesOf({0x00, 0x00, 0x20, 0x41});      // 10.0
// 1.5 times 8: the same exponent as 10.0, with the half adding 0x00400000 instead.
const Bytes twelve = bytesOf({0x00, 0x00, 0x40, 0x41});   // 12.0
// The pattern of 1.0 with the sign bit set, 0x3F800000 becoming 0xBF800000, so it differs from one
// in its last byte alone.
const Bytes minusOne = bytesOf({0x00, 0x00, 0x80, 0xBF}); // -1.0
// Positive zero. Negative zero compares equal as a number but carries the sign bit, so its last
// byte would be 0x80 and a byte comparison would tell the two apart.
const Bytes zero = bytesOf({0x00, 0x00, 0x00, 0x00});     // 0.0
// 1.171875 times 128: biased exponent 134 gives 0x43000000 and the fraction 11/64 adds 0x00160000.
// Two of its bytes are zero and the other two differ, so a wrong byte order shows.
const Bytes r150 = bytesOf({0x00, 0x00, 0x16, 0x43});     // 150.0

// Passed with lengths from 1 to 3, so a case with a shorter length also shows that the given
// length decides how much is written, not the size of the array. A length above 3 would read past
// its end.
const UByte abc[] = {0x41, 0x42, 0x43};
// One value has its low byte zero and the other its high byte, so swapped bytes can't go
// unnoticed: the right output is 00 4E 41 00, the swapped one 4E 00 00 41.
const UInt16 wide[] = {0x4E00, 0x0041};
// The four real arrays go to op6A_11, which takes bare pointers and no lengths. Its expected bytes
// hold 6, 2, 6 and 6 elements, so an array given in the first, third or fourth place needs at
// least six. Each array repeats a value of its own, so arrays written under each other's
// attributes would fail the comparison.
const Real32 ones[] = {1, 1, 1, 1, 1, 1};
// Goes in the second place of op6A_11, where the expected array under 0x13 has two elements. The
// four further values must not appear in the output.
const Real32 halves[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
// Expected as six elements under 0x14, 24 bytes of data after the tag and the length.
const Real32 twos[] = {2, 2, 2, 2, 2, 2};
// Expected as six elements under 0x15, the last attribute before the operator byte 0x6A. The
// negative value brings the sign bit into the check as well.
const Real32 minusOnes[] = {-1, -1, -1, -1, -1, -1};

// One row of the byte tables: a call and the complete output it must give. The rows are
// brace-initialized by position, so the order of the fields is part of every row. Both tables are
// run twice, once by expectCases with the default buffer and once by SmallBufferGivesTheSameBytes
// with a 4-byte one.
struct OperatorCase {
    // Printed when a check fails, to tell which row it was. It is free text and need not be
    // unique; some rows add what is special about the case after the function's name.
    const char* name;
    // Makes one call with fixed arguments on the stream it is given. It must write exactly one
    // operator and do so last, because expectCases demands a single piece and no test flushes on
    // its behalf.
    std::function<void(Stream*)> write;
    // The whole output, operator byte included. It must not be empty: the small-buffer test takes
    // its last byte with back(), which is undefined on an empty vector.
    Bytes expected;
};

// clang-format off
const std::vector<OperatorCase> operatorCases = {
    // Operator token only.
    {"endSession", [](Stream* s) { endSession(s); }, bytesOf({0x42})},
    {"endPage", [](Stream* s) { endPage(s); }, bytesOf({0x44})},
    {"op49", [](Stream* s) { op49(s); }, bytesOf({0x49})},
    {"opB6", [](Stream* s) { opB6(s); }, bytesOf({0xB6})},
    {"opB8", [](Stream* s) { opB8(s); }, bytesOf({0xB8})},

    // One scalar.
    {"setVerticalRotation", [](Stream* s) { setVerticalRotation(s, 1); }, bytesOf({0xC0, 0x01, 0xF8, 0xAD, 0x56})},
    {"op48", [](Stream* s) { op48(s, 5); }, bytesOf({0xC0, 0x05, 0xF8, 0x88, 0x48})},
    {"endPage_26", [](Stream* s) { endPage_26(s, 2); }, bytesOf({0xC0, 0x02, 0xF8, 0x26, 0x44})},
    {"endPage_31", [](Stream* s) { endPage_31(s, 0x1234); }, bytesOf({0xC1, 0x34, 0x12, 0xF8, 0x31, 0x44})},
    {"writeFontHeaderData", [](Stream* s) { writeFontHeaderData(s, 300); }, bytesOf({0xC1, 0x2C, 0x01, 0xF8, 0xA7, 0x50})},
    {"op5C", [](Stream* s) { op5C(s, 0x01020304); }, bytesOf({0xC2, 0x04, 0x03, 0x02, 0x01, 0xF8, 0x8C, 0x5C})},
    {"op73_u16", [](Stream* s) { op73_u16(s, 7); }, bytesOf({0xC1, 0x07, 0x00, 0xF8, 0x49, 0x73})},
    {"op73_r32", [](Stream* s) { op73_r32(s, 0.5f); }, cat({bytesOf({0xC5}), half, bytesOf({0xF8, 0x49, 0x73})})},
    {"op64_s16", [](Stream* s) { op64_s16(s, -2); }, bytesOf({0xC3, 0xFE, 0xFF, 0xF8, 0xA1, 0x64})},
    {"op76_r32", [](Stream* s) { op76_r32(s, 1.0f); }, cat({bytesOf({0xC5}), one, bytesOf({0xF8, 0x29, 0x76})})},
    {"op7D", [](Stream* s) { op7D(s, 150.0f); }, cat({bytesOf({0xC5}), r150, bytesOf({0xF8, 0xB1, 0x7D})})},
    {"op63_09_u8", [](Stream* s) { op63_09_u8(s, 9); }, bytesOf({0xC0, 0x09, 0xF8, 0x09, 0x63})},
    {"op79_09_r32", [](Stream* s) { op79_09_r32(s, 2.0f); }, cat({bytesOf({0xC5}), two, bytesOf({0xF8, 0x09, 0x79})})},
    {"op63_08", [](Stream* s) { op63_08(s, -1); }, bytesOf({0xC3, 0xFF, 0xFF, 0xF8, 0x08, 0x63})},
    {"op63_04", [](Stream* s) { op63_04(s); }, bytesOf({0xC0, 0x00, 0xF8, 0x04, 0x63})},
    {"op79_05", [](Stream* s) { op79_05(s); }, bytesOf({0xC0, 0x00, 0xF8, 0x05, 0x79})},
    {"op70_4E", [](Stream* s) { op70_4E(s); }, bytesOf({0xC0, 0x00, 0xF8, 0x4E, 0x70})},

    // One XY.
    {"setPosition_s16", [](Stream* s) { setPosition_s16(s, -1, 300); }, bytesOf({0xD3, 0xFF, 0xFF, 0x2C, 0x01, 0xF8, 0x4C, 0x6B})},
    {"setPosition_u16", [](Stream* s) { setPosition_u16(s, 600, 600); }, bytesOf({0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x4C, 0x6B})},
    {"setPosition_s32", [](Stream* s) { setPosition_s32(s, 70000, -70000); },
     bytesOf({0xD4, 0x70, 0x11, 0x01, 0x00, 0x90, 0xEE, 0xFE, 0xFF, 0xF8, 0x4C, 0x6B})},
    {"setPosition_r32", [](Stream* s) { setPosition_r32(s, 1.0f, 0.5f); }, cat({bytesOf({0xD5}), one, half, bytesOf({0xF8, 0x4C, 0x6B})})},
    {"op6C_r32", [](Stream* s) { op6C_r32(s, 2.0f, 1.0f); }, cat({bytesOf({0xD5}), two, one, bytesOf({0xF8, 0x4C, 0x6C})})},
    {"setPageOrigin_s16", [](Stream* s) { setPageOrigin_s16(s, 100, 200); }, bytesOf({0xD3, 0x64, 0x00, 0xC8, 0x00, 0xF8, 0x2A, 0x75})},
    {"op9B_45_u16", [](Stream* s) { op9B_45_u16(s, 1, 2); }, bytesOf({0xD1, 0x01, 0x00, 0x02, 0x00, 0xF8, 0x45, 0x9B})},
    {"op9D_45_s32", [](Stream* s) { op9D_45_s32(s, 1, -1); },
     bytesOf({0xD4, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x45, 0x9D})},
    {"op66_s16", [](Stream* s) { op66_s16(s, 1, 2); }, bytesOf({0xD3, 0x01, 0x00, 0x02, 0x00, 0xF8, 0xA5, 0x66})},
    {"op66_r32", [](Stream* s) { op66_r32(s, 1.0f, 2.0f); }, cat({bytesOf({0xD5}), one, two, bytesOf({0xF8, 0xA5, 0x66})})},
    {"op65", [](Stream* s) { op65(s, 1.0f, 2.0f); }, cat({bytesOf({0xD5}), one, two, bytesOf({0xF8, 0xA4, 0x65})})},
    {"setPageScale", [](Stream* s) { setPageScale(s, 0.5f, 0.5f); }, cat({bytesOf({0xD5}), half, half, bytesOf({0xF8, 0x2B, 0x77})})},

    // One Box 0x42.
    {"drawBox_s16", [](Stream* s) { drawBox_s16(s, 893, 1186, 901, 5206); },
     bytesOf({0xE3, 0x7D, 0x03, 0xA2, 0x04, 0x85, 0x03, 0x56, 0x14, 0xF8, 0x42, 0xA0})},
    {"drawBox_u16", [](Stream* s) { drawBox_u16(s, 1, 2, 3, 4); },
     bytesOf({0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42, 0xA0})},
    {"drawBox_s32", [](Stream* s) { drawBox_s32(s, -1, 0, 1, 2); },
     bytesOf({0xE4, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xF8, 0x42, 0xA0})},
    {"drawBox_r32", [](Stream* s) { drawBox_r32(s, 1.0f, 0.5f, 0.0f, 150.0f); },
     cat({bytesOf({0xE5}), one, half, zero, r150, bytesOf({0xF8, 0x42, 0xA0})})},
    {"opA1_s16", [](Stream* s) { opA1_s16(s, 1, 2, 3, 4); },
     bytesOf({0xE3, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42, 0xA1})},
    {"op98_u16", [](Stream* s) { op98_u16(s, 1, 2, 3, 4); },
     bytesOf({0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42, 0x98})},
    {"op99_s16", [](Stream* s) { op99_s16(s, -1, -2, -3, -4); },
     bytesOf({0xE3, 0xFF, 0xFF, 0xFE, 0xFF, 0xFD, 0xFF, 0xFC, 0xFF, 0xF8, 0x42, 0x99})},

    // One array.
    {"beginCharacters", [](Stream* s) { beginCharacters(s, abc, 3); }, bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0xA8, 0x52})},
    {"op55", [](Stream* s) { op55(s, abc, 3); }, bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0xA8, 0x55})},
    {"op4B", [](Stream* s) { op4B(s, abc, 2); }, bytesOf({0xC8, 0xC1, 0x02, 0x00, 0x41, 0x42, 0xF8, 0x8A, 0x4B})},
    {"op5B", [](Stream* s) { op5B(s, abc, 1); }, bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0x8B, 0x5B})},
    {"op47", [](Stream* s) { op47(s, abc, 3); }, bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0x81, 0x47})},
    {"op47_str", [](Stream* s) { op47_str(s, "AB"); }, bytesOf({0xC8, 0xC1, 0x02, 0x00, 0x41, 0x42, 0xF8, 0x81, 0x47})},
    {"op47_str empty", [](Stream* s) { op47_str(s, ""); }, bytesOf({0xC8, 0xC1, 0x00, 0x00, 0xF8, 0x81, 0x47})},
    {"op4A", [](Stream* s) { op4A(s, abc, 3); }, bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0x81, 0x4A})},
    {"setVerticalSubstitution", [](Stream* s) { setVerticalSubstitution(s, abc, 2); },
     bytesOf({0xC8, 0xC1, 0x02, 0x00, 0x41, 0x42, 0xF8, 0xAC, 0x81})},
    {"op70_4A", [](Stream* s) { op70_4A(s, wide, 2); }, bytesOf({0xC9, 0xC1, 0x02, 0x00, 0x00, 0x4E, 0x41, 0x00, 0xF8, 0x4A, 0x70})},

    // Several attributes.
    {"beginSession", [](Stream* s) { beginSession(s, 600, 600, 0); },
     bytesOf({0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0x41})},
    {"beginSession_8F", [](Stream* s) { beginSession_8F(s, 600, 600, 0, 3); },
     bytesOf({0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8, 0x8F, 0x41})},
    {"beginPage", [](Stream* s) { beginPage(s, 1, 2); }, bytesOf({0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0x43})},
    {"beginPage_26", [](Stream* s) { beginPage_26(s, 1, 2, 3); },
     bytesOf({0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0xC0, 0x03, 0xF8, 0x26, 0x43})},
    {"beginPage_2F_30", [](Stream* s) { beginPage_2F_30(s, 1, 600, 700, 2); },
     bytesOf({0xC0, 0x01, 0xF8, 0x28, 0xD1, 0x58, 0x02, 0xBC, 0x02, 0xF8, 0x2F, 0xC0, 0x02, 0xF8, 0x30, 0x43})},
    {"beginPage_2F_30_26", [](Stream* s) { beginPage_2F_30_26(s, 1, 600, 700, 2, 3); },
     bytesOf({0xC0, 0x01, 0xF8, 0x28, 0xD1, 0x58, 0x02, 0xBC, 0x02, 0xF8, 0x2F, 0xC0, 0x02, 0xF8, 0x30, 0xC0, 0x03, 0xF8, 0x26, 0x43})},
    {"endPage_31_26", [](Stream* s) { endPage_31_26(s, 1, 2); }, bytesOf({0xC1, 0x01, 0x00, 0xF8, 0x31, 0xC0, 0x02, 0xF8, 0x26, 0x44})},
    {"op48_82", [](Stream* s) { op48_82(s, 0, 1); }, bytesOf({0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48})},
    {"beginFontHeader", [](Stream* s) { beginFontHeader(s, abc, 3, 1); },
     bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0xA8, 0xC0, 0x01, 0xF8, 0xA9, 0x4F})},
    {"writeCharacterData", [](Stream* s) { writeCharacterData(s, 0x4E00, 70000); },
     bytesOf({0xC1, 0x00, 0x4E, 0xF8, 0xA2, 0xC2, 0x70, 0x11, 0x01, 0x00, 0xF8, 0xA3, 0x53})},
    {"selectFont", [](Stream* s) { selectFont(s, abc, 3, 12.0f, 590); },
     cat({bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0xA8, 0xC5}), twelve,
          bytesOf({0xF8, 0xA6, 0xC1, 0x4E, 0x02, 0xF8, 0xAA, 0x6F})})},
    {"op63_0D_08", [](Stream* s) { op63_0D_08(s, 1, 2, -2); },
     bytesOf({0xD1, 0x01, 0x00, 0x02, 0x00, 0xF8, 0x0D, 0xC3, 0xFE, 0xFF, 0xF8, 0x08, 0x63})},
    {"op79_0D_08", [](Stream* s) { op79_0D_08(s, 1, 2, -2); },
     bytesOf({0xD1, 0x01, 0x00, 0x02, 0x00, 0xF8, 0x0D, 0xC3, 0xFE, 0xFF, 0xF8, 0x08, 0x79})},
    {"op63_0F_0E", [](Stream* s) { op63_0F_0E(s, 5, abc, 3); },
     bytesOf({0xC0, 0x05, 0xF8, 0x0F, 0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0x0E, 0x63})},
    {"op79_0F_0E", [](Stream* s) { op79_0F_0E(s, 5, abc, 1); }, bytesOf({0xC0, 0x05, 0xF8, 0x0F, 0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0x0E, 0x79})},
    {"op63_0B_r32", [](Stream* s) { op63_0B_r32(s, 1.0f, 0.5f, 2.0f); },
     cat({bytesOf({0xCD, 0xC1, 0x03, 0x00}), one, half, two, bytesOf({0xF8, 0x0B, 0x63})})},
    {"op79_0B_r32", [](Stream* s) { op79_0B_r32(s, 2.0f, 1.0f, 0.5f); },
     cat({bytesOf({0xCD, 0xC1, 0x03, 0x00}), two, one, half, bytesOf({0xF8, 0x0B, 0x79})})},
    {"op63_0B_u8", [](Stream* s) { op63_0B_u8(s, 1, 2, 3); }, bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x01, 0x02, 0x03, 0xF8, 0x0B, 0x63})},
    {"op79_0B_u8", [](Stream* s) { op79_0B_u8(s, 3, 2, 1); }, bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x03, 0x02, 0x01, 0xF8, 0x0B, 0x79})},
    {"op68_s16", [](Stream* s) { op68_s16(s, 1, 2, 3, 4, 5); },
     bytesOf({0xE3, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42, 0xC0, 0x05, 0xF8, 0x53, 0x68})},
    {"op68_u16", [](Stream* s) { op68_u16(s, 1, 2, 3, 4, 5); },
     bytesOf({0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42, 0xC0, 0x05, 0xF8, 0x53, 0x68})},
    {"op68_s32", [](Stream* s) { op68_s32(s, 1, 2, 3, -4, 5); },
     bytesOf({0xE4, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xFC, 0xFF, 0xFF, 0xFF,
              0xF8, 0x42, 0xC0, 0x05, 0xF8, 0x53, 0x68})},
    {"op68_r32", [](Stream* s) { op68_r32(s, 1.0f, 2.0f, 3.0f, 4.0f, 5); },
     cat({bytesOf({0xE5}), one, two, three, four, bytesOf({0xF8, 0x42, 0xC0, 0x05, 0xF8, 0x53, 0x68})})},
    {"op6A_02_06", [](Stream* s) { op6A_02_06(s, 1, 2, abc, 3); },
     bytesOf({0xC0, 0x01, 0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0x06, 0x6A})},
    {"op6A_11", [](Stream* s) { op6A_11(s, 7, ones, halves, twos, minusOnes); },
     cat({bytesOf({0xC0, 0x07, 0xF8, 0x11}),
          bytesOf({0xCD, 0xC1, 0x06, 0x00}), repeat(6, one), bytesOf({0xF8, 0x12}),
          bytesOf({0xCD, 0xC1, 0x02, 0x00}), repeat(2, half), bytesOf({0xF8, 0x13}),
          bytesOf({0xCD, 0xC1, 0x06, 0x00}), repeat(6, two), bytesOf({0xF8, 0x14}),
          bytesOf({0xCD, 0xC1, 0x06, 0x00}), repeat(6, minusOne), bytesOf({0xF8, 0x15, 0x6A})})},
    {"setPosition_86_89", [](Stream* s) { setPosition_86_89(s, 1, 1.0f, 0.5f); },
     cat({bytesOf({0xC0, 0x01, 0xF8, 0x86, 0xD5}), one, half, bytesOf({0xF8, 0x89, 0x6B})})},
    {"op6D_32", [](Stream* s) { op6D_32(s, 1, 2, 3, 4); },
     bytesOf({0xD1, 0x01, 0x00, 0x02, 0x00, 0xF8, 0x32, 0xC0, 0x03, 0xF8, 0x33, 0xC0, 0x04, 0xF8, 0x22, 0x6D})},
    {"op6D_32_23 takes 0x23 before 0x22 and writes it after", [](Stream* s) { op6D_32_23(s, 1, 2, 3, 4, 5, 6); },
     bytesOf({0xD1, 0x01, 0x00, 0x02, 0x00, 0xF8, 0x32, 0xC0, 0x03, 0xF8, 0x33, 0xC0, 0x06, 0xF8, 0x22,
              0xD1, 0x04, 0x00, 0x05, 0x00, 0xF8, 0x23, 0x6D})},
    {"op70_4A_43", [](Stream* s) { op70_4A_43(s, wide, 2, 0x0304); },
     bytesOf({0xC9, 0xC1, 0x02, 0x00, 0x00, 0x4E, 0x41, 0x00, 0xF8, 0x4A, 0xC1, 0x04, 0x03, 0xF8, 0x43, 0x70})},
    {"op93", [](Stream* s) { op93(s, 0x0102, 3); }, bytesOf({0xC1, 0x02, 0x01, 0xF8, 0x4D, 0xC0, 0x03, 0xF8, 0x50, 0x93})},
    {"op9D", [](Stream* s) { op9D(s, 0x0102, 3); }, bytesOf({0xC1, 0x02, 0x01, 0xF8, 0x4D, 0xC0, 0x03, 0xF8, 0x50, 0x9D})},
    {"op93_51_s16", [](Stream* s) { op93_51_s16(s, 1, 2, 3, 4, 5, -6); },
     bytesOf({0xD3, 0x01, 0x00, 0x02, 0x00, 0xF8, 0x51, 0xD3, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x52,
              0xD3, 0x05, 0x00, 0xFA, 0xFF, 0xF8, 0x45, 0x93})},
    {"op95_51_r32", [](Stream* s) { op95_51_r32(s, 1.0f, 0.5f, 2.0f, 1.0f, 0.5f, 2.0f); },
     cat({bytesOf({0xD5}), one, half, bytesOf({0xF8, 0x51, 0xD5}), two, one, bytesOf({0xF8, 0x52, 0xD5}), half, two,
          bytesOf({0xF8, 0x45, 0x95})})},
    {"op95_51_u16", [](Stream* s) { op95_51_u16(s, 1, 2, 3, 4, 5, 6); },
     bytesOf({0xD1, 0x01, 0x00, 0x02, 0x00, 0xF8, 0x51, 0xD1, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x52,
              0xD1, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x45, 0x95})},
    {"op93_51_s32", [](Stream* s) { op93_51_s32(s, 1, 2, 3, 4, 5, 6); },
     bytesOf({0xD4, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xF8, 0x51,
              0xD4, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xF8, 0x52,
              0xD4, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0xF8, 0x45, 0x93})},
    {"op96_s16", [](Stream* s) { op96_s16(s, 1, 2, 3, 4, 5, 6, 7, 8); },
     bytesOf({0xE3, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42,
              0xD3, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x4F, 0xD3, 0x07, 0x00, 0x08, 0x00, 0xF8, 0x45, 0x96})},
    {"op97_u16", [](Stream* s) { op97_u16(s, 1, 2, 3, 4, 5, 6, 7, 8); },
     bytesOf({0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42,
              0xD1, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x4F, 0xD1, 0x07, 0x00, 0x08, 0x00, 0xF8, 0x45, 0x97})},
    {"op9E_s32", [](Stream* s) { op9E_s32(s, 1, 2, 3, 4, 5, 6, 7, -8); },
     bytesOf({0xE4, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xF8, 0x42,
              0xD4, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0xF8, 0x4F,
              0xD4, 0x07, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xF8, 0x45, 0x9E})},
    {"op9F_r32", [](Stream* s) { op9F_r32(s, 1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 1.0f, 2.0f, 10.0f); },
     cat({bytesOf({0xE5}), one, two, three, four, bytesOf({0xF8, 0x42, 0xD5}), half, one, bytesOf({0xF8, 0x4F, 0xD5}), two, ten,
          bytesOf({0xF8, 0x45, 0x9F})})},
    {"op91_s16", [](Stream* s) { op91_s16(s, 1, 2, 3, 4, 5, 6, 7, 8, 9); },
     bytesOf({0xE3, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42,
              0xD3, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x4F, 0xD3, 0x07, 0x00, 0x08, 0x00, 0xF8, 0x45, 0xC0, 0x09, 0xF8, 0x41, 0x91})},
    {"op91_u16", [](Stream* s) { op91_u16(s, 1, 2, 3, 4, 5, 6, 7, 8, 9); },
     bytesOf({0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42,
              0xD1, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x4F, 0xD1, 0x07, 0x00, 0x08, 0x00, 0xF8, 0x45, 0xC0, 0x09, 0xF8, 0x41, 0x91})},
    {"op91_r32", [](Stream* s) { op91_r32(s, 1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 1.0f, 2.0f, 10.0f, 9); },
     cat({bytesOf({0xE5}), one, two, three, four, bytesOf({0xF8, 0x42, 0xD5}), half, one, bytesOf({0xF8, 0x4F, 0xD5}), two, ten,
          bytesOf({0xF8, 0x45, 0xC0, 0x09, 0xF8, 0x41, 0x91})})},
    {"opA2_s16 has a UInt16 pair", [](Stream* s) { opA2_s16(s, -1, -2, -3, -4, 5, 6); },
     bytesOf({0xE3, 0xFF, 0xFF, 0xFE, 0xFF, 0xFD, 0xFF, 0xFC, 0xFF, 0xF8, 0x42, 0xD1, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x44, 0xA2})},
    {"opA2_u16", [](Stream* s) { opA2_u16(s, 1, 2, 3, 4, 5, 6); },
     bytesOf({0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42, 0xD1, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x44, 0xA2})},
    {"opA2_s32 has a UInt32 pair", [](Stream* s) { opA2_s32(s, 1, 2, 3, 4, 0x01020304, 6); },
     bytesOf({0xE4, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xF8, 0x42,
              0xD2, 0x04, 0x03, 0x02, 0x01, 0x06, 0x00, 0x00, 0x00, 0xF8, 0x44, 0xA2})},
    {"opA2_r32", [](Stream* s) { opA2_r32(s, 1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 10.0f); },
     cat({bytesOf({0xE5}), one, two, three, four, bytesOf({0xF8, 0x42, 0xD5}), half, ten, bytesOf({0xF8, 0x44, 0xA2})})},
    {"opA3_s16 has a UInt16 pair", [](Stream* s) { opA3_s16(s, 1, 2, 3, 4, 5, 6); },
     bytesOf({0xE3, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42, 0xD1, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x44, 0xA3})},
    {"opA3_s32 has a SInt32 pair", [](Stream* s) { opA3_s32(s, 1, 2, 3, 4, -5, 6); },
     bytesOf({0xE4, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xF8, 0x42,
              0xD4, 0xFB, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x00, 0xF8, 0x44, 0xA3})},
    {"opA3_r32", [](Stream* s) { opA3_r32(s, 1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 10.0f); },
     cat({bytesOf({0xE5}), one, two, three, four, bytesOf({0xF8, 0x42, 0xD5}), half, ten, bytesOf({0xF8, 0x44, 0xA3})})},
    {"opB0_u16", [](Stream* s) { opB0_u16(s, 1, 2, 0x0304, 0x0506, 7, 8); },
     bytesOf({0xC0, 0x01, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0x04, 0x03, 0xF8, 0x6C, 0xC1, 0x06, 0x05, 0xF8, 0x6B,
              0xD1, 0x07, 0x00, 0x08, 0x00, 0xF8, 0x67, 0xB0})},
    {"opB0_u32 keeps a UInt16 pair", [](Stream* s) { opB0_u32(s, 1, 2, 0x01020304, 5, 7, 8); },
     bytesOf({0xC0, 0x01, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC2, 0x04, 0x03, 0x02, 0x01, 0xF8, 0x6C,
              0xC2, 0x05, 0x00, 0x00, 0x00, 0xF8, 0x6B, 0xD1, 0x07, 0x00, 0x08, 0x00, 0xF8, 0x67, 0xB0})},
    {"opB3_u16", [](Stream* s) { opB3_u16(s, 1, 2, 3, 4, 5, 6, -7, 8); },
     bytesOf({0xC0, 0x01, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0x03, 0x00, 0xF8, 0x6C, 0xC1, 0x04, 0x00, 0xF8, 0x6B,
              0xD1, 0x05, 0x00, 0x06, 0x00, 0xF8, 0x67, 0xC3, 0xF9, 0xFF, 0xF8, 0x69, 0xC0, 0x08, 0xF8, 0x68, 0xB3})},
    {"opB3_u32 has a UInt32 pair and no 0x68", [](Stream* s) { opB3_u32(s, 1, 2, 3, 4, 5, 6, -7); },
     bytesOf({0xC0, 0x01, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC2, 0x03, 0x00, 0x00, 0x00, 0xF8, 0x6C,
              0xC2, 0x04, 0x00, 0x00, 0x00, 0xF8, 0x6B, 0xD2, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0xF8, 0x67,
              0xC3, 0xF9, 0xFF, 0xF8, 0x69, 0xB3})},
    {"opB1_u16", [](Stream* s) { opB1_u16(s, 1, 2, 3); },
     bytesOf({0xC1, 0x01, 0x00, 0xF8, 0x6D, 0xC1, 0x02, 0x00, 0xF8, 0x63, 0xC0, 0x03, 0xF8, 0x65, 0xB1})},
    {"opB4_u32", [](Stream* s) { opB4_u32(s, 1, 2, 3); },
     bytesOf({0xC2, 0x01, 0x00, 0x00, 0x00, 0xF8, 0x6D, 0xC2, 0x02, 0x00, 0x00, 0x00, 0xF8, 0x63, 0xC0, 0x03, 0xF8, 0x65, 0xB4})},
    {"op7E has no attribute tokens", [](Stream* s) { op7E(s, -1, 2); }, bytesOf({0xC3, 0xFF, 0xFF, 0xC3, 0x02, 0x00, 0x7E})},
};
// clang-format on

const std::int16_t fitting[] = {217, 217, 217};
// The two ends of the range a byte can hold. They must still come out as the single bytes 00 and
// FF under the array tag 0xC8, so a range check that leaves out either bound would fail here.
const std::int16_t edges[] = {0, 255};
// 256 is the first value too large for a byte, and it stands last, so a choice made from the
// leading elements would be wrong. One such value moves the entire array to two bytes each: 0A 00
// 14 00 00 01 under the tag 0xCB.
const std::int16_t over[] = {10, 20, 256};
// A negative value comes first and a fitting one after it. Cut to a byte, -1 would read as 255, so
// testing the upper bound alone is not enough; the array must come out as FF FF 0A 00 under 0xCB.
const std::int16_t negative[] = {-1, 10};
// 300 is 0x012C, so it needs two bytes and comes out as 2C 01. As a single element it also covers
// the wide form with an array length of 1.
const std::int16_t wideAdvance[] = {300};

// The text forms: text under 0xab, then the advance arrays the name lists.
// clang-format off
const std::vector<OperatorCase> textCases = {
    {"drawText", [](Stream* s) { drawText(s, abc, 3); }, bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0xAB, 0xA8})},
    {"drawText_u16", [](Stream* s) { drawText_u16(s, wide, 2); },
     bytesOf({0xC9, 0xC1, 0x02, 0x00, 0x00, 0x4E, 0x41, 0x00, 0xF8, 0xAB, 0xA8})},
    {"opA9", [](Stream* s) { opA9(s, abc, 3); }, bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0xAB, 0xA9})},
    {"opA9_u16", [](Stream* s) { opA9_u16(s, wide, 1); }, bytesOf({0xC9, 0xC1, 0x01, 0x00, 0x00, 0x4E, 0xF8, 0xAB, 0xA9})},
    {"drawText_AF advances fitting bytes", [](Stream* s) { drawText_AF(s, abc, 3, fitting, 3); },
     bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0xAB, 0xC8, 0xC1, 0x03, 0x00, 0xD9, 0xD9, 0xD9, 0xF8, 0xAF, 0xA8})},
    {"drawText_AF advances 0 and 255 still bytes", [](Stream* s) { drawText_AF(s, abc, 1, edges, 2); },
     bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0xAB, 0xC8, 0xC1, 0x02, 0x00, 0x00, 0xFF, 0xF8, 0xAF, 0xA8})},
    {"drawText_AF a last advance of 256 makes all SInt16", [](Stream* s) { drawText_AF(s, abc, 1, over, 3); },
     bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0xAB, 0xCB, 0xC1, 0x03, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x00, 0x01, 0xF8, 0xAF, 0xA8})},
    {"drawText_AF a first advance of -1 makes all SInt16", [](Stream* s) { drawText_AF(s, abc, 1, negative, 2); },
     bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0xAB, 0xCB, 0xC1, 0x02, 0x00, 0xFF, 0xFF, 0x0A, 0x00, 0xF8, 0xAF, 0xA8})},
    {"drawText_AF no advances", [](Stream* s) { drawText_AF(s, abc, 3, fitting, 0); },
     bytesOf({0xC8, 0xC1, 0x03, 0x00, 0x41, 0x42, 0x43, 0xF8, 0xAB, 0xC8, 0xC1, 0x00, 0x00, 0xF8, 0xAF, 0xA8})},
    {"drawText_AF_u16", [](Stream* s) { drawText_AF_u16(s, wide, 1, wideAdvance, 1); },
     bytesOf({0xC9, 0xC1, 0x01, 0x00, 0x00, 0x4E, 0xF8, 0xAB, 0xCB, 0xC1, 0x01, 0x00, 0x2C, 0x01, 0xF8, 0xAF, 0xA8})},
    {"drawText_AF_u16 fitting", [](Stream* s) { drawText_AF_u16(s, wide, 2, fitting, 2); },
     bytesOf({0xC9, 0xC1, 0x02, 0x00, 0x00, 0x4E, 0x41, 0x00, 0xF8, 0xAB, 0xC8, 0xC1, 0x02, 0x00, 0xD9, 0xD9, 0xF8, 0xAF, 0xA8})},
    {"drawText_B0", [](Stream* s) { drawText_B0(s, abc, 1, edges, 2); },
     bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0xAB, 0xC8, 0xC1, 0x02, 0x00, 0x00, 0xFF, 0xF8, 0xB0, 0xA8})},
    {"drawText_B0_u16", [](Stream* s) { drawText_B0_u16(s, wide, 1, negative, 2); },
     bytesOf({0xC9, 0xC1, 0x01, 0x00, 0x00, 0x4E, 0xF8, 0xAB, 0xCB, 0xC1, 0x02, 0x00, 0xFF, 0xFF, 0x0A, 0x00, 0xF8, 0xB0, 0xA8})},
    {"drawText_AF_B0 always SInt16", [](Stream* s) { drawText_AF_B0(s, abc, 1, fitting, 2, edges, 2); },
     bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0xAB, 0xCB, 0xC1, 0x02, 0x00, 0xD9, 0x00, 0xD9, 0x00, 0xF8, 0xAF,
              0xCB, 0xC1, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xF8, 0xB0, 0xA8})},
    {"drawText_AF_B0_u16", [](Stream* s) { drawText_AF_B0_u16(s, wide, 1, fitting, 1, negative, 1); },
     bytesOf({0xC9, 0xC1, 0x01, 0x00, 0x00, 0x4E, 0xF8, 0xAB, 0xCB, 0xC1, 0x01, 0x00, 0xD9, 0x00, 0xF8, 0xAF,
              0xCB, 0xC1, 0x01, 0x00, 0xFF, 0xFF, 0xF8, 0xB0, 0xA8})},
    {"opA9_AF", [](Stream* s) { opA9_AF(s, abc, 1, fitting, 1); },
     bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0xAB, 0xC8, 0xC1, 0x01, 0x00, 0xD9, 0xF8, 0xAF, 0xA9})},
    {"opA9_AF_u16", [](Stream* s) { opA9_AF_u16(s, wide, 1, over, 3); },
     bytesOf({0xC9, 0xC1, 0x01, 0x00, 0x00, 0x4E, 0xF8, 0xAB, 0xCB, 0xC1, 0x03, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x00, 0x01, 0xF8, 0xAF, 0xA9})},
    {"opA9_B0", [](Stream* s) { opA9_B0(s, abc, 1, wideAdvance, 1); },
     bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0xAB, 0xCB, 0xC1, 0x01, 0x00, 0x2C, 0x01, 0xF8, 0xB0, 0xA9})},
    {"opA9_B0_u16", [](Stream* s) { opA9_B0_u16(s, wide, 1, fitting, 0); },
     bytesOf({0xC9, 0xC1, 0x01, 0x00, 0x00, 0x4E, 0xF8, 0xAB, 0xC8, 0xC1, 0x00, 0x00, 0xF8, 0xB0, 0xA9})},
    {"opA9_AF_B0", [](Stream* s) { opA9_AF_B0(s, abc, 1, edges, 1, fitting, 0); },
     bytesOf({0xC8, 0xC1, 0x01, 0x00, 0x41, 0xF8, 0xAB, 0xCB, 0xC1, 0x01, 0x00, 0x00, 0x00, 0xF8, 0xAF,
              0xCB, 0xC1, 0x00, 0x00, 0xF8, 0xB0, 0xA9})},
    {"opA9_AF_B0_u16", [](Stream* s) { opA9_AF_B0_u16(s, wide, 2, fitting, 1, fitting, 1); },
     bytesOf({0xC9, 0xC1, 0x02, 0x00, 0x00, 0x4E, 0x41, 0x00, 0xF8, 0xAB, 0xCB, 0xC1, 0x01, 0x00, 0xD9, 0x00, 0xF8, 0xAF,
              0xCB, 0xC1, 0x01, 0x00, 0xD9, 0x00, 0xF8, 0xB0, 0xA9})},
};
// clang-format on

// Checks each case's bytes, that the stream stays free of errors, and that the output
// reaches the sink as exactly one piece ending at the operator byte.
void expectCases(const std::vector<OperatorCase>& cases) {
    // The loop goes on after a failed EXPECT, so one run can report several rows. A failed ASSERT
    // returns from this function and leaves the later rows of the table unchecked.
    for (const auto& c : cases) {
        // A fresh stream for each row keeps bytes, pieces and error state from leaking into the
        // next one. The default buffer has to hold the longest row, op6A_11 with 109 bytes, or the
        // output would arrive in more than one piece.
        CapturedStream s;
        // Nothing here flushes after the call. Whatever reaches the sink does so because the
        // operator function itself flushed at its end.
        c.write(s);
        // This compares the bytes the stream has taken in, flushed or not: the last test of the
        // file sees bytes here while the sink has no piece. So this check alone would not notice a
        // missing flush, and the checks on the pieces below are needed too.
        EXPECT_EQ(s.written(), c.expected) << c.name;
        // Checked apart from the bytes, since an error raised after the last token would leave the
        // output looking right.
        EXPECT_EQ(s.get()->errorCode, EStreamNoError) << c.name;
        // Has to be an ASSERT, because the next line indexes the first piece and would read
        // outside the vector if nothing had been flushed. Two pieces would mean a flush in
        // mid-operator or a second one at the end.
        ASSERT_EQ(s.capture().pieces.size(), 1u) << c.name;
        // With the count already known to be one, equality here shows that the flush came after
        // the operator byte: a flush made before it would leave the piece one byte short.
        EXPECT_EQ(s.capture().pieces[0], c.expected) << c.name;
    }
}

// In these rows a value is a type tag followed by its bytes, low byte first, and 0xF8 with an id
// then names the attribute the value belongs to. drawBox_s16(893, 1186, 901, 5206) thus gives E3,
// then 7D 03, A2 04, 85 03 and 56 14, then F8 42 for the attribute, then the operator A0. op7E is
// the exception: its two values carry no attribute.
TEST(OperatorFunctions, EachFamilyAndTypeVariantWritesItsAttributesInOrderThenTheOperator) {
    // The order checked is the order on the wire, which is not always that of the arguments.
    // op6D_32_23 is given 4, 5 and then 6, yet 6 goes out first under 0x22 and the pair 4, 5
    // follows under 0x23.
    expectCases(operatorCases);
}

// An array is its element tag, 0xC1 with a 16-bit count, then the elements. With one advance array
// the tag is 0xC8 when all values lie in 0 to 255 and 0xCB otherwise; an array of no advances
// counts as fitting and gives C8 C1 00 00. The forms with both 0xAF and 0xB0 use 0xCB for both
// arrays whatever the values, even for an empty one.
TEST(OperatorFunctions, TextFormsWriteCompactAdvancesWhenEveryAdvanceFitsAByte) {
    // The rows for one array and for two must not be made alike: 217 comes out as the single byte
    // D9 from drawText_AF but as D9 00 from drawText_AF_B0.
    expectCases(textCases);
}

// A buffer of 4 bytes cuts every operator into many space flushes; the bytes stay the
// same and the last piece still ends at the operator byte.
TEST(OperatorFunctions, SmallBufferGivesTheSameBytes) {
    // The list holds pointers to the two tables, so neither vector is copied, nor the
    // std::function and byte string in each of its rows.
    for (const auto* cases : {&operatorCases, &textCases}) {
        for (const auto& c : *cases) {
            // Four bytes are fewer than many single values need. The box of drawBox_r32 alone has
            // 16 bytes of data, so a value must be able to run across several flushes without
            // losing, repeating or reordering a byte.
            CapturedStream s(4);
            c.write(s);
            // The same expected bytes as with the default buffer: where the output is cut must not
            // influence what is written.
            EXPECT_EQ(s.written(), c.expected) << c.name;
            // The number of pieces is left open here, since it depends on how the tokens fall into
            // the buffer. There must be at least one, as the next lines take the last of them.
            ASSERT_FALSE(s.capture().pieces.empty()) << c.name;
            // An empty last piece would make back() below undefined. It would also mean that a
            // flush was sent with nothing to deliver.
            ASSERT_FALSE(s.capture().pieces.back().empty()) << c.name;
            // Shows that the operator byte itself was delivered and not left waiting in the
            // buffer, which the comparison of the written bytes would not reveal.
            EXPECT_EQ(s.capture().pieces.back().back(), c.expected.back()) << c.name;
            // After the flush that ends the operator the fill count is back to 0, so the next
            // operator starts with an empty buffer. This holds too when earlier flushes were
            // forced by lack of space.
            EXPECT_EQ(s.get()->fillCount, 0) << c.name;
        }
    }
}

// Each of 0x17 to 0x1b carries its own argument exactly once, and nothing follows 0x1b:
// a repeat of the fifth value under 0x1a would override the fourth.
TEST(OperatorFunctions, Op6A_16WritesEachRealOnceUnderItsOwnAttribute) {
    // op6A_16 has no row in the byte tables, so its full output is compared here, with the default
    // buffer. The sweeps over all functions check its last byte and its flush but not the bytes
    // between.
    CapturedStream s;
    // The five reals are all different, so two values exchanged or one written twice changes the
    // bytes. With equal values, as the sweep table passes them, such a mistake would be invisible.
    op6A_16(s, 1, 1.0f, 2.0f, 3.0f, 4.0f, 10.0f);
    // Each 0xC5 that ends a piece is the tag of the real that follows it, while the 0xF8 pair
    // after a real names that same real. The total is 40 bytes: 4 for the first value and its
    // attribute, five times 7 for the reals and 1 for the operator.
    EXPECT_EQ(s.written(), cat({bytesOf({0xC0, 0x01, 0xF8, 0x16, 0xC5}), one, bytesOf({0xF8, 0x17, 0xC5}), two,
                                bytesOf({0xF8, 0x18, 0xC5}), three, bytesOf({0xF8, 0x19, 0xC5}), four,
                                bytesOf({0xF8, 0x1A, 0xC5}), ten, bytesOf({0xF8, 0x1B, 0x6A})}));
}

// Two functions with the same parameters must give the same output. They are compared with each
// other and not with fixed bytes; what opB0_u16 has to write is laid down by its row in
// operatorCases, and this test carries that over to opB0_u16b.
TEST(OperatorFunctions, OpB0_u16AndOpB0_u16bWriteTheSameBytes) {
    // The rows take in all zeros, the largest 16-bit value, and values such as 0x1234 whose two
    // bytes differ, so a difference in width or byte order between the two functions would show.
    const std::uint16_t values[][4] = {{0, 0, 0, 0}, {1, 65535, 300, 2}, {0x1234, 0x5678, 9, 10}};
    // Bound by reference, so v stays an array of four and is not turned into a pointer.
    for (const auto& v : values) {
        // Each function gets a stream of its own, so both outputs start from the same state and
        // can be compared whole.
        CapturedStream a;
        CapturedStream b;
        // 7 and 8 are the two one-byte arguments and stay fixed. The first two values of the row
        // go out as separate 16-bit values under 0x6C and 0x6B, the last two as one pair under
        // 0x67.
        opB0_u16(a, 7, 8, v[0], v[1], v[2], v[3]);
        opB0_u16b(b, 7, 8, v[0], v[1], v[2], v[3]);
        // Two empty outputs would pass this comparison too. That both functions do write something
        // is shown by the sweep further down, which has a row for each.
        EXPECT_EQ(a.written(), b.written());
    }
}

// Every public operator function with its operator code.
struct Call {
    // Must differ from row to row: the test that counts the functions collects the names in a set,
    // where a repeated one would be lost. It also labels the failures of the two sweeps.
    const char* name;
    // A plain function pointer, to which a lambda converts only if it captures nothing. The
    // arguments of a row must therefore be literals or the constants defined below.
    void (*write)(Stream*);
    // The byte the output has to end with. Functions that differ in their attributes or value
    // types may share it, as endPage and endPage_26 share 0x44.
    std::uint8_t code;
};

// Array arguments for the sweeps. Most rows pass them with a length of 1, because there the last
// byte and the flush matter and not the data. A row may use a length of up to 6.
const UByte bytes[] = {1, 2, 3, 4, 5, 6};
// The 16-bit counterpart, for the functions that take their text or codes as UInt16.
const UInt16 codes[] = {1, 2, 3, 4, 5, 6};
// Small positive values that fit a byte, so in the sweeps the forms with one advance array take
// the compact path. The wide path is left to textCases.
const std::int16_t advances[] = {1, 2, 3, 4, 5, 6};
// Passed for all four arrays of op6A_11, which come with no lengths. Up to six elements of an
// array are written, so this must not be made shorter.
const Real32 reals[] = {1, 2, 3, 4, 5, 6};

// clang-format off
const Call allFunctions[] = {
    {"endSession", [](Stream* s) { endSession(s); }, 0x42},
    {"endPage", [](Stream* s) { endPage(s); }, 0x44},
    {"op49", [](Stream* s) { op49(s); }, 0x49},
    {"endFontHeader", [](Stream* s) { endFontHeader(s); }, 0x51},
    {"endCharacters", [](Stream* s) { endCharacters(s); }, 0x54},
    {"op5D", [](Stream* s) { op5D(s); }, 0x5D},
    {"op60", [](Stream* s) { op60(s); }, 0x60},
    {"op61", [](Stream* s) { op61(s); }, 0x61},
    {"op69", [](Stream* s) { op69(s); }, 0x69},
    {"op74", [](Stream* s) { op74(s); }, 0x74},
    {"op80", [](Stream* s) { op80(s); }, 0x80},
    {"op84", [](Stream* s) { op84(s); }, 0x84},
    {"op85", [](Stream* s) { op85(s); }, 0x85},
    {"op86", [](Stream* s) { op86(s); }, 0x86},
    {"opB2", [](Stream* s) { opB2(s); }, 0xB2},
    {"opB5", [](Stream* s) { opB5(s); }, 0xB5},
    {"opB6", [](Stream* s) { opB6(s); }, 0xB6},
    {"opB8", [](Stream* s) { opB8(s); }, 0xB8},
    {"setVerticalRotation", [](Stream* s) { setVerticalRotation(s, 1); }, 0x56},
    {"op62", [](Stream* s) { op62(s, 1); }, 0x62},
    {"op67", [](Stream* s) { op67(s, 1); }, 0x67},
    {"op6E", [](Stream* s) { op6E(s, 1); }, 0x6E},
    {"op71", [](Stream* s) { op71(s, 1); }, 0x71},
    {"op72", [](Stream* s) { op72(s, 1); }, 0x72},
    {"op78", [](Stream* s) { op78(s, 1); }, 0x78},
    {"op7B", [](Stream* s) { op7B(s, 1); }, 0x7B},
    {"op7C", [](Stream* s) { op7C(s, 1); }, 0x7C},
    {"op7F", [](Stream* s) { op7F(s, 1); }, 0x7F},
    {"op6D", [](Stream* s) { op6D(s, 1); }, 0x6D},
    {"op6A", [](Stream* s) { op6A(s, 1); }, 0x6A},
    {"op48", [](Stream* s) { op48(s, 1); }, 0x48},
    {"endPage_26", [](Stream* s) { endPage_26(s, 1); }, 0x44},
    {"endPage_31", [](Stream* s) { endPage_31(s, 1); }, 0x44},
    {"writeFontHeaderData", [](Stream* s) { writeFontHeaderData(s, 1); }, 0x50},
    {"op5C", [](Stream* s) { op5C(s, 1); }, 0x5C},
    {"op5E", [](Stream* s) { op5E(s, 1); }, 0x5E},
    {"op5F", [](Stream* s) { op5F(s, 1); }, 0x5F},
    {"op73_u16", [](Stream* s) { op73_u16(s, 1); }, 0x73},
    {"op73_r32", [](Stream* s) { op73_r32(s, 1.0f); }, 0x73},
    {"op7A_u16", [](Stream* s) { op7A_u16(s, 1); }, 0x7A},
    {"op7A_r32", [](Stream* s) { op7A_r32(s, 1.0f); }, 0x7A},
    {"op64_s16", [](Stream* s) { op64_s16(s, 1); }, 0x64},
    {"op64_r32", [](Stream* s) { op64_r32(s, 1.0f); }, 0x64},
    {"op76_s16", [](Stream* s) { op76_s16(s, 1); }, 0x76},
    {"op76_r32", [](Stream* s) { op76_r32(s, 1.0f); }, 0x76},
    {"op7D", [](Stream* s) { op7D(s, 1.0f); }, 0x7D},
    {"op63_09_r32", [](Stream* s) { op63_09_r32(s, 1.0f); }, 0x63},
    {"op63_09_u8", [](Stream* s) { op63_09_u8(s, 1); }, 0x63},
    {"op79_09_r32", [](Stream* s) { op79_09_r32(s, 1.0f); }, 0x79},
    {"op79_09_u8", [](Stream* s) { op79_09_u8(s, 1); }, 0x79},
    {"op63_08", [](Stream* s) { op63_08(s, 1); }, 0x63},
    {"op79_08", [](Stream* s) { op79_08(s, 1); }, 0x79},
    {"op63_04", [](Stream* s) { op63_04(s); }, 0x63},
    {"op79_05", [](Stream* s) { op79_05(s); }, 0x79},
    {"op70_4E", [](Stream* s) { op70_4E(s); }, 0x70},
    {"setPosition_s16", [](Stream* s) { setPosition_s16(s, 1, 1); }, 0x6B},
    {"setPosition_u16", [](Stream* s) { setPosition_u16(s, 1, 1); }, 0x6B},
    {"setPosition_s32", [](Stream* s) { setPosition_s32(s, 1, 1); }, 0x6B},
    {"setPosition_r32", [](Stream* s) { setPosition_r32(s, 1.0f, 1.0f); }, 0x6B},
    {"op6C_s16", [](Stream* s) { op6C_s16(s, 1, 1); }, 0x6C},
    {"op6C_u16", [](Stream* s) { op6C_u16(s, 1, 1); }, 0x6C},
    {"op6C_s32", [](Stream* s) { op6C_s32(s, 1, 1); }, 0x6C},
    {"op6C_r32", [](Stream* s) { op6C_r32(s, 1.0f, 1.0f); }, 0x6C},
    {"setPageOrigin_s16", [](Stream* s) { setPageOrigin_s16(s, 1, 1); }, 0x75},
    {"setPageOrigin_u16", [](Stream* s) { setPageOrigin_u16(s, 1, 1); }, 0x75},
    {"setPageOrigin_s32", [](Stream* s) { setPageOrigin_s32(s, 1, 1); }, 0x75},
    {"setPageOrigin_r32", [](Stream* s) { setPageOrigin_r32(s, 1.0f, 1.0f); }, 0x75},
    {"op9B_45_s16", [](Stream* s) { op9B_45_s16(s, 1, 1); }, 0x9B},
    {"op9B_45_u16", [](Stream* s) { op9B_45_u16(s, 1, 1); }, 0x9B},
    {"op9B_45_s32", [](Stream* s) { op9B_45_s32(s, 1, 1); }, 0x9B},
    {"op9B_45_r32", [](Stream* s) { op9B_45_r32(s, 1.0f, 1.0f); }, 0x9B},
    {"op9D_45_s16", [](Stream* s) { op9D_45_s16(s, 1, 1); }, 0x9D},
    {"op9D_45_u16", [](Stream* s) { op9D_45_u16(s, 1, 1); }, 0x9D},
    {"op9D_45_s32", [](Stream* s) { op9D_45_s32(s, 1, 1); }, 0x9D},
    {"op9D_45_r32", [](Stream* s) { op9D_45_r32(s, 1.0f, 1.0f); }, 0x9D},
    {"op66_s16", [](Stream* s) { op66_s16(s, 1, 1); }, 0x66},
    {"op66_r32", [](Stream* s) { op66_r32(s, 1.0f, 1.0f); }, 0x66},
    {"op65", [](Stream* s) { op65(s, 1.0f, 1.0f); }, 0x65},
    {"setPageScale", [](Stream* s) { setPageScale(s, 1.0f, 1.0f); }, 0x77},
    {"drawBox_s16", [](Stream* s) { drawBox_s16(s, 1, 1, 1, 1); }, 0xA0},
    {"drawBox_u16", [](Stream* s) { drawBox_u16(s, 1, 1, 1, 1); }, 0xA0},
    {"drawBox_s32", [](Stream* s) { drawBox_s32(s, 1, 1, 1, 1); }, 0xA0},
    {"drawBox_r32", [](Stream* s) { drawBox_r32(s, 1.0f, 1.0f, 1.0f, 1.0f); }, 0xA0},
    {"opA1_s16", [](Stream* s) { opA1_s16(s, 1, 1, 1, 1); }, 0xA1},
    {"opA1_u16", [](Stream* s) { opA1_u16(s, 1, 1, 1, 1); }, 0xA1},
    {"opA1_s32", [](Stream* s) { opA1_s32(s, 1, 1, 1, 1); }, 0xA1},
    {"opA1_r32", [](Stream* s) { opA1_r32(s, 1.0f, 1.0f, 1.0f, 1.0f); }, 0xA1},
    {"op98_s16", [](Stream* s) { op98_s16(s, 1, 1, 1, 1); }, 0x98},
    {"op98_u16", [](Stream* s) { op98_u16(s, 1, 1, 1, 1); }, 0x98},
    {"op98_s32", [](Stream* s) { op98_s32(s, 1, 1, 1, 1); }, 0x98},
    {"op98_r32", [](Stream* s) { op98_r32(s, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x98},
    {"op99_s16", [](Stream* s) { op99_s16(s, 1, 1, 1, 1); }, 0x99},
    {"op99_u16", [](Stream* s) { op99_u16(s, 1, 1, 1, 1); }, 0x99},
    {"op99_s32", [](Stream* s) { op99_s32(s, 1, 1, 1, 1); }, 0x99},
    {"op99_r32", [](Stream* s) { op99_r32(s, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x99},
    {"beginCharacters", [](Stream* s) { beginCharacters(s, bytes, 1); }, 0x52},
    {"op55", [](Stream* s) { op55(s, bytes, 1); }, 0x55},
    {"op4B", [](Stream* s) { op4B(s, bytes, 1); }, 0x4B},
    {"op5B", [](Stream* s) { op5B(s, bytes, 1); }, 0x5B},
    {"op47", [](Stream* s) { op47(s, bytes, 1); }, 0x47},
    {"op47_str", [](Stream* s) { op47_str(s, "AB"); }, 0x47},
    {"op4A", [](Stream* s) { op4A(s, bytes, 1); }, 0x4A},
    {"setVerticalSubstitution", [](Stream* s) { setVerticalSubstitution(s, bytes, 1); }, 0x81},
    {"op70_4A", [](Stream* s) { op70_4A(s, codes, 1); }, 0x70},
    {"beginSession", [](Stream* s) { beginSession(s, 1, 1, 1); }, 0x41},
    {"beginSession_8F", [](Stream* s) { beginSession_8F(s, 1, 1, 1, 1); }, 0x41},
    {"beginPage", [](Stream* s) { beginPage(s, 1, 1); }, 0x43},
    {"beginPage_26", [](Stream* s) { beginPage_26(s, 1, 1, 1); }, 0x43},
    {"beginPage_2F_30", [](Stream* s) { beginPage_2F_30(s, 1, 1, 1, 1); }, 0x43},
    {"beginPage_2F_30_26", [](Stream* s) { beginPage_2F_30_26(s, 1, 1, 1, 1, 1); }, 0x43},
    {"endPage_31_26", [](Stream* s) { endPage_31_26(s, 1, 1); }, 0x44},
    {"op48_82", [](Stream* s) { op48_82(s, 1, 1); }, 0x48},
    {"beginFontHeader", [](Stream* s) { beginFontHeader(s, bytes, 1, 1); }, 0x4F},
    {"writeCharacterData", [](Stream* s) { writeCharacterData(s, 1, 1); }, 0x53},
    {"selectFont", [](Stream* s) { selectFont(s, bytes, 1, 1.0f, 1); }, 0x6F},
    {"op63_0D_08", [](Stream* s) { op63_0D_08(s, 1, 1, 1); }, 0x63},
    {"op79_0D_08", [](Stream* s) { op79_0D_08(s, 1, 1, 1); }, 0x79},
    {"op63_0F_0E", [](Stream* s) { op63_0F_0E(s, 1, bytes, 1); }, 0x63},
    {"op79_0F_0E", [](Stream* s) { op79_0F_0E(s, 1, bytes, 1); }, 0x79},
    {"op63_0B_r32", [](Stream* s) { op63_0B_r32(s, 1.0f, 1.0f, 1.0f); }, 0x63},
    {"op79_0B_r32", [](Stream* s) { op79_0B_r32(s, 1.0f, 1.0f, 1.0f); }, 0x79},
    {"op63_0B_u8", [](Stream* s) { op63_0B_u8(s, 1, 1, 1); }, 0x63},
    {"op79_0B_u8", [](Stream* s) { op79_0B_u8(s, 1, 1, 1); }, 0x79},
    {"op68_s16", [](Stream* s) { op68_s16(s, 1, 1, 1, 1, 1); }, 0x68},
    {"op68_u16", [](Stream* s) { op68_u16(s, 1, 1, 1, 1, 1); }, 0x68},
    {"op68_s32", [](Stream* s) { op68_s32(s, 1, 1, 1, 1, 1); }, 0x68},
    {"op68_r32", [](Stream* s) { op68_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1); }, 0x68},
    {"op6A_02_06", [](Stream* s) { op6A_02_06(s, 1, 1, bytes, 1); }, 0x6A},
    {"op6A_11", [](Stream* s) { op6A_11(s, 1, reals, reals, reals, reals); }, 0x6A},
    {"op6A_16", [](Stream* s) { op6A_16(s, 1, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x6A},
    {"setPosition_86_89", [](Stream* s) { setPosition_86_89(s, 1, 1.0f, 1.0f); }, 0x6B},
    {"op6D_32", [](Stream* s) { op6D_32(s, 1, 1, 1, 1); }, 0x6D},
    {"op6D_32_23", [](Stream* s) { op6D_32_23(s, 1, 1, 1, 1, 1, 1); }, 0x6D},
    {"op70_4A_43", [](Stream* s) { op70_4A_43(s, codes, 1, 1); }, 0x70},
    {"op93", [](Stream* s) { op93(s, 1, 1); }, 0x93},
    {"op95", [](Stream* s) { op95(s, 1, 1); }, 0x95},
    {"op9B", [](Stream* s) { op9B(s, 1, 1); }, 0x9B},
    {"op9D", [](Stream* s) { op9D(s, 1, 1); }, 0x9D},
    {"op93_51_s16", [](Stream* s) { op93_51_s16(s, 1, 1, 1, 1, 1, 1); }, 0x93},
    {"op93_51_u16", [](Stream* s) { op93_51_u16(s, 1, 1, 1, 1, 1, 1); }, 0x93},
    {"op93_51_s32", [](Stream* s) { op93_51_s32(s, 1, 1, 1, 1, 1, 1); }, 0x93},
    {"op93_51_r32", [](Stream* s) { op93_51_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x93},
    {"op95_51_s16", [](Stream* s) { op95_51_s16(s, 1, 1, 1, 1, 1, 1); }, 0x95},
    {"op95_51_u16", [](Stream* s) { op95_51_u16(s, 1, 1, 1, 1, 1, 1); }, 0x95},
    {"op95_51_s32", [](Stream* s) { op95_51_s32(s, 1, 1, 1, 1, 1, 1); }, 0x95},
    {"op95_51_r32", [](Stream* s) { op95_51_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x95},
    {"op96_s16", [](Stream* s) { op96_s16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x96},
    {"op96_u16", [](Stream* s) { op96_u16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x96},
    {"op96_s32", [](Stream* s) { op96_s32(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x96},
    {"op96_r32", [](Stream* s) { op96_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x96},
    {"op97_s16", [](Stream* s) { op97_s16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x97},
    {"op97_u16", [](Stream* s) { op97_u16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x97},
    {"op97_s32", [](Stream* s) { op97_s32(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x97},
    {"op97_r32", [](Stream* s) { op97_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x97},
    {"op9E_s16", [](Stream* s) { op9E_s16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x9E},
    {"op9E_u16", [](Stream* s) { op9E_u16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x9E},
    {"op9E_s32", [](Stream* s) { op9E_s32(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x9E},
    {"op9E_r32", [](Stream* s) { op9E_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x9E},
    {"op9F_s16", [](Stream* s) { op9F_s16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x9F},
    {"op9F_u16", [](Stream* s) { op9F_u16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x9F},
    {"op9F_s32", [](Stream* s) { op9F_s32(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x9F},
    {"op9F_r32", [](Stream* s) { op9F_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0x9F},
    {"op91_s16", [](Stream* s) { op91_s16(s, 1, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x91},
    {"op91_u16", [](Stream* s) { op91_u16(s, 1, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x91},
    {"op91_s32", [](Stream* s) { op91_s32(s, 1, 1, 1, 1, 1, 1, 1, 1, 1); }, 0x91},
    {"op91_r32", [](Stream* s) { op91_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1); }, 0x91},
    {"opA2_s16", [](Stream* s) { opA2_s16(s, 1, 1, 1, 1, 1, 1); }, 0xA2},
    {"opA2_u16", [](Stream* s) { opA2_u16(s, 1, 1, 1, 1, 1, 1); }, 0xA2},
    {"opA2_s32", [](Stream* s) { opA2_s32(s, 1, 1, 1, 1, 1, 1); }, 0xA2},
    {"opA2_r32", [](Stream* s) { opA2_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0xA2},
    {"opA3_s16", [](Stream* s) { opA3_s16(s, 1, 1, 1, 1, 1, 1); }, 0xA3},
    {"opA3_u16", [](Stream* s) { opA3_u16(s, 1, 1, 1, 1, 1, 1); }, 0xA3},
    {"opA3_s32", [](Stream* s) { opA3_s32(s, 1, 1, 1, 1, 1, 1); }, 0xA3},
    {"opA3_r32", [](Stream* s) { opA3_r32(s, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); }, 0xA3},
    {"opB0_u16", [](Stream* s) { opB0_u16(s, 1, 1, 1, 1, 1, 1); }, 0xB0},
    {"opB0_u16b", [](Stream* s) { opB0_u16b(s, 1, 1, 1, 1, 1, 1); }, 0xB0},
    {"opB0_u32", [](Stream* s) { opB0_u32(s, 1, 1, 1, 1, 1, 1); }, 0xB0},
    {"opB3_u16", [](Stream* s) { opB3_u16(s, 1, 1, 1, 1, 1, 1, 1, 1); }, 0xB3},
    {"opB3_u32", [](Stream* s) { opB3_u32(s, 1, 1, 1, 1, 1, 1, 1); }, 0xB3},
    {"opB1_u16", [](Stream* s) { opB1_u16(s, 1, 1, 1); }, 0xB1},
    {"opB4_u16", [](Stream* s) { opB4_u16(s, 1, 1, 1); }, 0xB4},
    {"opB1_u32", [](Stream* s) { opB1_u32(s, 1, 1, 1); }, 0xB1},
    {"opB4_u32", [](Stream* s) { opB4_u32(s, 1, 1, 1); }, 0xB4},
    {"op7E", [](Stream* s) { op7E(s, 1, 1); }, 0x7E},
    {"drawText", [](Stream* s) { drawText(s, bytes, 1); }, 0xA8},
    {"drawText_u16", [](Stream* s) { drawText_u16(s, codes, 1); }, 0xA8},
    {"drawText_AF", [](Stream* s) { drawText_AF(s, bytes, 1, advances, 1); }, 0xA8},
    {"drawText_AF_u16", [](Stream* s) { drawText_AF_u16(s, codes, 1, advances, 1); }, 0xA8},
    {"drawText_B0", [](Stream* s) { drawText_B0(s, bytes, 1, advances, 1); }, 0xA8},
    {"drawText_B0_u16", [](Stream* s) { drawText_B0_u16(s, codes, 1, advances, 1); }, 0xA8},
    {"drawText_AF_B0", [](Stream* s) { drawText_AF_B0(s, bytes, 1, advances, 1, advances, 1); }, 0xA8},
    {"drawText_AF_B0_u16", [](Stream* s) { drawText_AF_B0_u16(s, codes, 1, advances, 1, advances, 1); }, 0xA8},
    {"opA9", [](Stream* s) { opA9(s, bytes, 1); }, 0xA9},
    {"opA9_u16", [](Stream* s) { opA9_u16(s, codes, 1); }, 0xA9},
    {"opA9_AF", [](Stream* s) { opA9_AF(s, bytes, 1, advances, 1); }, 0xA9},
    {"opA9_AF_u16", [](Stream* s) { opA9_AF_u16(s, codes, 1, advances, 1); }, 0xA9},
    {"opA9_B0", [](Stream* s) { opA9_B0(s, bytes, 1, advances, 1); }, 0xA9},
    {"opA9_B0_u16", [](Stream* s) { opA9_B0_u16(s, codes, 1, advances, 1); }, 0xA9},
    {"opA9_AF_B0", [](Stream* s) { opA9_AF_B0(s, bytes, 1, advances, 1, advances, 1); }, 0xA9},
    {"opA9_AF_B0_u16", [](Stream* s) { opA9_AF_B0_u16(s, codes, 1, advances, 1, advances, 1); }, 0xA9},
};
// clang-format on

TEST(OperatorFunctions, ThereAreTwoHundredDistinctFunctions) {
    // Strings and not the pointers themselves: a set of const char* would compare addresses, and
    // two rows with the same text could then count as different.
    std::set<std::string> names;
    // A set drops repeats silently, so a name used twice shows up as a size smaller than the
    // number of rows.
    for (const auto& call : allFunctions) names.insert(call.name);
    // Counts the rows of the table. Together with the next check it pins the table to 200 rows
    // with 200 different names: a row lost and a row pasted twice both fail. A new function means
    // changing both numbers.
    EXPECT_EQ(std::size(allFunctions), 200u);
    EXPECT_EQ(names.size(), 200u);
    // The same counting for the operator bytes. Many rows share one, for instance the eight
    // drawText forms that all end in 0xA8, so this number is far below 200.
    std::set<std::uint8_t> operatorCodes;
    for (const auto& call : allFunctions) operatorCodes.insert(call.code);
    // Changes only when a row brings in an operator byte no other row has, or when the last row
    // with some byte goes away. A mistyped code that matches no other row is noticed here as well.
    EXPECT_EQ(operatorCodes.size(), 84u);
}

// Runs the entire table, including functions that have no row with exact bytes, such as op5D or
// op97_r32. For those this test covers the ending, the flush and the counters, but not which
// attributes come before the operator.
TEST(OperatorFunctions, EveryFunctionEndsWithItsOperatorByteAndExactlyOneFlush) {
    for (const auto& call : allFunctions) {
        // A new stream for each function, so the piece count and the byte total below belong to
        // this one call.
        CapturedStream s;
        call.write(s);
        EXPECT_EQ(s.get()->errorCode, EStreamNoError) << call.name;
        // One piece means that no flush comes between the attributes and the operator and that
        // none follows it. As an ASSERT in the test body it ends the sweep at the first function
        // that fails it, and it guards the indexing below.
        ASSERT_EQ(s.capture().pieces.size(), 1u) << call.name;
        // Refers into the capture owned by s, so it must not be used after this turn of the loop.
        const Bytes& piece = s.capture().pieces[0];
        // Guards back() on the next line, which may not be called on an empty vector.
        ASSERT_FALSE(piece.empty()) << call.name;
        // Only the last byte is compared, so the table need not hold the full output of every
        // function.
        EXPECT_EQ(piece.back(), call.code) << call.name;
        // Confirms that the flush emptied the buffer and did not merely hand over a copy of its
        // contents.
        EXPECT_EQ(s.get()->fillCount, 0) << call.name;
        // The running total must agree with what the sink received. op7E, for example, gives two
        // values of 3 bytes each and its operator, so both sides are 7. The cast brings the
        // unsigned size to the signed type of the counter.
        EXPECT_EQ(s.get()->totalBytes, static_cast<std::int32_t>(piece.size())) << call.name;
    }
}

// The error is raised before the call, so a function has to hold back all of its tokens and the
// flush at its end. Running the whole table matters because a single function that skipped the
// check would put stray bytes into a stream already given up.
TEST(OperatorFunctions, EveryFunctionWritesNothingOnAStreamThatCarriesAnError) {
    for (const auto& call : allFunctions) {
        // A new stream for each function, so that the error count below starts at zero and a fault
        // in one function can't hide in the next.
        CapturedStream s;
        // No row of the table has the code 0x45. The refused byte is not written either, which is
        // why the stream can be expected to be completely empty below.
        writeOperator(s, 0x45);  // undefined: the stream is silenced
        // The precondition of everything that follows. Without the error in place the call would
        // write normally, and the checks below would blame the wrong function.
        ASSERT_EQ(s.get()->errorCode, EStreamUndefinedOperator);
        call.write(s);
        // Takes in bytes still waiting in the buffer, so a token that was written but never
        // flushed is caught here and not by the check on the pieces.
        EXPECT_TRUE(s.written().empty()) << call.name;
        // The opposite case: a flush that reached the sink with no bytes would leave the output
        // empty but still add a piece.
        EXPECT_TRUE(s.capture().pieces.empty()) << call.name;
        // The byte counter must stay still as well, both for the refused operator and for the call
        // after it.
        EXPECT_EQ(s.get()->totalBytes, 0) << call.name;
        // The first error stays in place. A later call must not replace it or clear it, so the
        // stream still names the original cause.
        EXPECT_EQ(s.get()->errorCode, EStreamUndefinedOperator) << call.name;
        // The 1 is the error raised on purpose above. Calls on a silenced stream are dropped
        // without counting as further errors, however many follow.
        EXPECT_EQ(s.get()->errorCount, 1) << call.name;
    }
}

// An error raised part-way (here by an attribute written before the operator) drops the
// rest of the operator: no further token and no flush.
TEST(OperatorFunctions, TokensBeforeAnErrorStayAndTheOperatorIsDropped) {
    // Here the stream already holds valid output when the error arrives, unlike in the sweep
    // above, where it is empty.
    CapturedStream s;
    // Puts the tag 0xC0 and the value into the stream. These two bytes are complete before the
    // error and must survive it.
    writeUByte(s, 1);
    // The id is refused before anything of the attribute goes out: neither 0xF8 nor 0x10 is among
    // the expected bytes.
    writeAttribute(s, 0x10);  // undefined
    // On a stream without an error this call would add 12 bytes, from the tag 0xE3 to the operator
    // 0xA0, and then flush.
    drawBox_s16(s, 1, 2, 3, 4);
    // Two bytes and no more: the error neither takes back what was written earlier nor lets
    // anything in after it.
    EXPECT_EQ(s.written(), bytesOf({0xC0, 0x01}));
    // The flush belongs to the operator, and the operator was dropped, so the two bytes stay in
    // the buffer and the sink has received nothing.
    EXPECT_TRUE(s.capture().pieces.empty());
}

}  // namespace
}  // namespace tovan
