// One function per TOVAN operator and variant. Each writes its attributes in the order of
// its arguments (the value token, then the attribute token), then the operator token, which
// ends with a flush of the buffer. On a stream that carries an error nothing is written.
// Suffixes name the value type (_u8, _u16, _s16, _u32, _s32, _r32) or the attribute ids
// that set a variant apart. Array counts are element counts of at most maximumArrayCount
// (65535): a function given a larger 32-bit count writes nothing and leaves the stream with
// EStreamArrayTooLong.
#pragma once

#include <cstdint>

#include "streamwriter/stream.h"

namespace tovan {

// ---- Operator token only
void endSession(Stream* stream);     // 0x42
void endPage(Stream* stream);        // 0x44
void op49(Stream* stream);           // 0x49
void endFontHeader(Stream* stream);  // 0x51
void endCharacters(Stream* stream);  // 0x54
void op5D(Stream* stream);
void op60(Stream* stream);
void op61(Stream* stream);
void op69(Stream* stream);
void op74(Stream* stream);
void op80(Stream* stream);
void op84(Stream* stream);
void op85(Stream* stream);
void op86(Stream* stream);
void opB2(Stream* stream);
void opB5(Stream* stream);
void opB6(Stream* stream);
void opB8(Stream* stream);

// ---- One scalar attribute
void setVerticalRotation(Stream* stream, UByte rotation);  // 0x56: 0xad
void op62(Stream* stream, UByte value);                    // 0x53
void op67(Stream* stream, UByte value);                    // 0x53
void op6E(Stream* stream, UByte value);                    // 0x46
void op71(Stream* stream, UByte value);                    // 0x47
void op72(Stream* stream, UByte value);                    // 0x48
void op78(Stream* stream, UByte value);                    // 0x2d
void op7B(Stream* stream, UByte value);                    // 0x2c
void op7C(Stream* stream, UByte value);                    // 0x2d
void op7F(Stream* stream, UByte value);                    // 0x54
void op6D(Stream* stream, UByte value);                    // 0x21
void op6A(Stream* stream, UByte value);                    // 0x03
void op48(Stream* stream, UByte value);                    // 0x88
void endPage_26(Stream* stream, UByte value);              // 0x44: 0x26
void endPage_31(Stream* stream, UInt16 value);             // 0x44: 0x31
// 0x50: 0xa7, the length of the header data the caller writes next as embedded data.
void writeFontHeaderData(Stream* stream, UInt16 length);
void op5C(Stream* stream, UInt32 value);  // 0x8c
void op5E(Stream* stream, UInt32 value);  // 0x8c
void op5F(Stream* stream, UInt32 value);  // 0x8c
void op73_u16(Stream* stream, UInt16 value);
void op73_r32(Stream* stream, Real32 value);
void op7A_u16(Stream* stream, UInt16 value);
void op7A_r32(Stream* stream, Real32 value);
void op64_s16(Stream* stream, SInt16 value);
void op64_r32(Stream* stream, Real32 value);
void op76_s16(Stream* stream, SInt16 value);
void op76_r32(Stream* stream, Real32 value);
void op7D(Stream* stream, Real32 value);
void op63_09_r32(Stream* stream, Real32 value);
void op63_09_u8(Stream* stream, UByte value);
void op79_09_r32(Stream* stream, Real32 value);
void op79_09_u8(Stream* stream, UByte value);
void op63_08(Stream* stream, SInt16 value);
void op79_08(Stream* stream, SInt16 value);
void op63_04(Stream* stream);  // 0x04 = 0
void op79_05(Stream* stream);  // 0x05 = 0
void op70_4E(Stream* stream);  // 0x4e = 0

// ---- One XY attribute
// 0x6b: 0x4c, where the next text starts.
void setPosition_s16(Stream* stream, SInt16 x, SInt16 y);
void setPosition_u16(Stream* stream, UInt16 x, UInt16 y);
void setPosition_s32(Stream* stream, SInt32 x, SInt32 y);
void setPosition_r32(Stream* stream, Real32 x, Real32 y);
void op6C_s16(Stream* stream, SInt16 x, SInt16 y);
void op6C_u16(Stream* stream, UInt16 x, UInt16 y);
void op6C_s32(Stream* stream, SInt32 x, SInt32 y);
void op6C_r32(Stream* stream, Real32 x, Real32 y);
// 0x75: 0x2a, the page origin.
void setPageOrigin_s16(Stream* stream, SInt16 x, SInt16 y);
void setPageOrigin_u16(Stream* stream, UInt16 x, UInt16 y);
void setPageOrigin_s32(Stream* stream, SInt32 x, SInt32 y);
void setPageOrigin_r32(Stream* stream, Real32 x, Real32 y);
void op9B_45_s16(Stream* stream, SInt16 x, SInt16 y);
void op9B_45_u16(Stream* stream, UInt16 x, UInt16 y);
void op9B_45_s32(Stream* stream, SInt32 x, SInt32 y);
void op9B_45_r32(Stream* stream, Real32 x, Real32 y);
void op9D_45_s16(Stream* stream, SInt16 x, SInt16 y);
void op9D_45_u16(Stream* stream, UInt16 x, UInt16 y);
void op9D_45_s32(Stream* stream, SInt32 x, SInt32 y);
void op9D_45_r32(Stream* stream, Real32 x, Real32 y);
void op66_s16(Stream* stream, SInt16 x, SInt16 y);
void op66_r32(Stream* stream, Real32 x, Real32 y);
void op65(Stream* stream, Real32 x, Real32 y);
// 0x77: 0x2b, the page scale.
void setPageScale(Stream* stream, Real32 x, Real32 y);

// ---- One Box attribute 0x42
// 0xa0: the rectangle to draw.
void drawBox_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void drawBox_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom);
void drawBox_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
void drawBox_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom);
void opA1_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void opA1_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom);
void opA1_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
void opA1_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom);
void op98_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void op98_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom);
void op98_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
void op98_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom);
void op99_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void op99_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom);
void op99_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
void op99_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom);

// ---- One array attribute
// 0x52: 0xa8, the name of the font whose characters follow.
void beginCharacters(Stream* stream, const UByte* fontName, std::uint16_t nameLength);
void op55(Stream* stream, const UByte* values, std::uint16_t count);
void op4B(Stream* stream, const UByte* values, std::uint16_t count);
void op5B(Stream* stream, const UByte* values, std::uint16_t count);
void op47(Stream* stream, const UByte* values, std::uint32_t count);
// The bytes of a zero-terminated string, without the zero.
void op47_str(Stream* stream, const char* text);
void op4A(Stream* stream, const UByte* values, std::uint32_t count);
// 0x81: 0xac.
void setVerticalSubstitution(Stream* stream, const UByte* values, std::uint8_t count);
void op70_4A(Stream* stream, const UInt16* values, std::uint16_t count);

// ---- Several attributes, written in argument order unless noted
// 0x41: 0x89 resolution, 0x86, 0x8f.
void beginSession(Stream* stream, UInt16 x, UInt16 y, UByte value86);
void beginSession_8F(Stream* stream, UInt16 x, UInt16 y, UByte value86, UByte value8F);
// 0x43: 0x28, 0x25 (0x26).
void beginPage(Stream* stream, UByte value28, UByte value25);
void beginPage_26(Stream* stream, UByte value28, UByte value25, UByte value26);
void beginPage_2F_30(Stream* stream, UByte value28, UInt16 x2F, UInt16 y2F, UByte value30);
void beginPage_2F_30_26(Stream* stream, UByte value28, UInt16 x2F, UInt16 y2F, UByte value30, UByte value26);
void endPage_31_26(Stream* stream, UInt16 value31, UByte value26);
// 0x48: 0x88, 0x82.
void op48_82(Stream* stream, UByte value88, UByte value82);
// 0x4f: 0xa8 font name, 0xa9.
void beginFontHeader(Stream* stream, const UByte* fontName, std::uint16_t nameLength, UByte valueA9);
// 0x53: 0xa2 character code, 0xa3 length of the character record the caller writes next.
void writeCharacterData(Stream* stream, UInt16 code, UInt32 length);
// 0x6f: 0xa8 font name, 0xa6 size, 0xaa mapping number.
void selectFont(Stream* stream, const UByte* fontName, std::uint16_t nameLength, Real32 size, UInt16 mapping);
void op63_0D_08(Stream* stream, UInt16 x0D, UInt16 y0D, SInt16 value08);
void op79_0D_08(Stream* stream, UInt16 x0D, UInt16 y0D, SInt16 value08);
void op63_0F_0E(Stream* stream, UByte value0F, const UByte* values0E, std::uint16_t count0E);
void op79_0F_0E(Stream* stream, UByte value0F, const UByte* values0E, std::uint16_t count0E);
// 0x0b as a three-element array.
void op63_0B_r32(Stream* stream, Real32 a, Real32 b, Real32 c);
void op79_0B_r32(Stream* stream, Real32 a, Real32 b, Real32 c);
void op63_0B_u8(Stream* stream, UByte a, UByte b, UByte c);
void op79_0B_u8(Stream* stream, UByte a, UByte b, UByte c);
// 0x68: 0x42 Box, 0x53.
void op68_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, UByte value53);
void op68_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom, UByte value53);
void op68_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, UByte value53);
void op68_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom, UByte value53);
void op6A_02_06(Stream* stream, UByte value03, UByte value02, const UByte* values06, std::uint32_t count06);
// 0x11, then Real32 arrays of 6, 2, 6 and 6 elements under 0x12, 0x13, 0x14, 0x15.
void op6A_11(Stream* stream, UByte value11, const Real32* values12, const Real32* values13, const Real32* values14,
             const Real32* values15);
// 0x16, then one Real32 each under 0x17, 0x18, 0x19, 0x1a, 0x1b.
void op6A_16(Stream* stream, UByte value16, Real32 value17, Real32 value18, Real32 value19, Real32 value1A,
             Real32 value1B);
void setPosition_86_89(Stream* stream, UByte value86, Real32 x89, Real32 y89);
void op6D_32(Stream* stream, UInt16 x32, UInt16 y32, UByte value33, UByte value22);
// Takes 0x23 before 0x22 but writes 0x32, 0x33, 0x22, 0x23.
void op6D_32_23(Stream* stream, UInt16 x32, UInt16 y32, UByte value33, UInt16 x23, UInt16 y23, UByte value22);
void op70_4A_43(Stream* stream, const UInt16* values4A, std::uint16_t count4A, UInt16 value43);
// 0x4d, 0x50.
void op93(Stream* stream, UInt16 value4D, UByte value50);
void op95(Stream* stream, UInt16 value4D, UByte value50);
void op9B(Stream* stream, UInt16 value4D, UByte value50);
void op9D(Stream* stream, UInt16 value4D, UByte value50);
// 0x51, 0x52, 0x45 pairs.
void op93_51_s16(Stream* stream, SInt16 x51, SInt16 y51, SInt16 x52, SInt16 y52, SInt16 x45, SInt16 y45);
void op93_51_u16(Stream* stream, UInt16 x51, UInt16 y51, UInt16 x52, UInt16 y52, UInt16 x45, UInt16 y45);
void op93_51_s32(Stream* stream, SInt32 x51, SInt32 y51, SInt32 x52, SInt32 y52, SInt32 x45, SInt32 y45);
void op93_51_r32(Stream* stream, Real32 x51, Real32 y51, Real32 x52, Real32 y52, Real32 x45, Real32 y45);
void op95_51_s16(Stream* stream, SInt16 x51, SInt16 y51, SInt16 x52, SInt16 y52, SInt16 x45, SInt16 y45);
void op95_51_u16(Stream* stream, UInt16 x51, UInt16 y51, UInt16 x52, UInt16 y52, UInt16 x45, UInt16 y45);
void op95_51_s32(Stream* stream, SInt32 x51, SInt32 y51, SInt32 x52, SInt32 y52, SInt32 x45, SInt32 y45);
void op95_51_r32(Stream* stream, Real32 x51, Real32 y51, Real32 x52, Real32 y52, Real32 x45, Real32 y45);
// 0x42 Box, 0x4f and 0x45 pairs.
void op96_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, SInt16 x4F, SInt16 y4F, SInt16 x45,
              SInt16 y45);
void op96_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom, UInt16 x4F, UInt16 y4F, UInt16 x45,
              UInt16 y45);
void op96_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 x4F, SInt32 y4F, SInt32 x45,
              SInt32 y45);
void op96_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom, Real32 x4F, Real32 y4F, Real32 x45,
              Real32 y45);
void op97_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, SInt16 x4F, SInt16 y4F, SInt16 x45,
              SInt16 y45);
void op97_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom, UInt16 x4F, UInt16 y4F, UInt16 x45,
              UInt16 y45);
void op97_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 x4F, SInt32 y4F, SInt32 x45,
              SInt32 y45);
void op97_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom, Real32 x4F, Real32 y4F, Real32 x45,
              Real32 y45);
void op9E_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, SInt16 x4F, SInt16 y4F, SInt16 x45,
              SInt16 y45);
void op9E_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom, UInt16 x4F, UInt16 y4F, UInt16 x45,
              UInt16 y45);
void op9E_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 x4F, SInt32 y4F, SInt32 x45,
              SInt32 y45);
void op9E_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom, Real32 x4F, Real32 y4F, Real32 x45,
              Real32 y45);
void op9F_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, SInt16 x4F, SInt16 y4F, SInt16 x45,
              SInt16 y45);
void op9F_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom, UInt16 x4F, UInt16 y4F, UInt16 x45,
              UInt16 y45);
void op9F_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 x4F, SInt32 y4F, SInt32 x45,
              SInt32 y45);
void op9F_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom, Real32 x4F, Real32 y4F, Real32 x45,
              Real32 y45);
// 0x42 Box, 0x4f and 0x45 pairs, 0x41.
void op91_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, SInt16 x4F, SInt16 y4F, SInt16 x45,
              SInt16 y45, UByte value41);
void op91_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom, UInt16 x4F, UInt16 y4F, UInt16 x45,
              UInt16 y45, UByte value41);
void op91_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 x4F, SInt32 y4F, SInt32 x45,
              SInt32 y45, UByte value41);
void op91_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom, Real32 x4F, Real32 y4F, Real32 x45,
              Real32 y45, UByte value41);
// 0x42 Box, 0x44 pair (of its own type, see each line).
void opA2_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, UInt16 x44, UInt16 y44);
void opA2_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom, UInt16 x44, UInt16 y44);
void opA2_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, UInt32 x44, UInt32 y44);
void opA2_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom, Real32 x44, Real32 y44);
void opA3_s16(Stream* stream, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, UInt16 x44, UInt16 y44);
void opA3_u16(Stream* stream, UInt16 left, UInt16 top, UInt16 right, UInt16 bottom, UInt16 x44, UInt16 y44);
void opA3_s32(Stream* stream, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 x44, SInt32 y44);
void opA3_r32(Stream* stream, Real32 left, Real32 top, Real32 right, Real32 bottom, Real32 x44, Real32 y44);
// 0x64, 0x62, 0x6c, 0x6b, 0x67 pair (0xb3: then 0x69, 0x68).
void opB0_u16(Stream* stream, UByte value64, UByte value62, UInt16 value6C, UInt16 value6B, UInt16 x67, UInt16 y67);
void opB0_u16b(Stream* stream, UByte value64, UByte value62, UInt16 value6C, UInt16 value6B, UInt16 x67, UInt16 y67);
void opB0_u32(Stream* stream, UByte value64, UByte value62, UInt32 value6C, UInt32 value6B, UInt16 x67, UInt16 y67);
void opB3_u16(Stream* stream, UByte value64, UByte value62, UInt16 value6C, UInt16 value6B, UInt16 x67, UInt16 y67,
              SInt16 value69, UByte value68);
void opB3_u32(Stream* stream, UByte value64, UByte value62, UInt32 value6C, UInt32 value6B, UInt32 x67, UInt32 y67,
              SInt16 value69);
// 0x6d, 0x63, 0x65.
void opB1_u16(Stream* stream, UInt16 value6D, UInt16 value63, UByte value65);
void opB4_u16(Stream* stream, UInt16 value6D, UInt16 value63, UByte value65);
void opB1_u32(Stream* stream, UInt32 value6D, UInt32 value63, UByte value65);
void opB4_u32(Stream* stream, UInt32 value6D, UInt32 value63, UByte value65);
// Two SInt16 values with no attribute token.
void op7E(Stream* stream, SInt16 first, SInt16 second);

// ---- Text: 0xab text, then the advances the name lists. A single advance array (0xaf or
// 0xb0) goes out as bytes when every advance lies in 0..255, else as SInt16; with both
// arrays, both go out as SInt16.
// 0xa8: draw text.
void drawText(Stream* stream, const std::uint8_t* text, std::uint32_t count);
void drawText_u16(Stream* stream, const std::uint16_t* text, std::uint32_t count);
void drawText_AF(Stream* stream, const std::uint8_t* text, std::uint32_t count, const std::int16_t* advances,
                 std::uint32_t advanceCount);
void drawText_AF_u16(Stream* stream, const std::uint16_t* text, std::uint32_t count, const std::int16_t* advances,
                     std::uint32_t advanceCount);
void drawText_B0(Stream* stream, const std::uint8_t* text, std::uint32_t count, const std::int16_t* advancesB0,
                 std::uint32_t countB0);
void drawText_B0_u16(Stream* stream, const std::uint16_t* text, std::uint32_t count, const std::int16_t* advancesB0,
                     std::uint32_t countB0);
void drawText_AF_B0(Stream* stream, const std::uint8_t* text, std::uint32_t count, const std::int16_t* advances,
                    std::uint32_t advanceCount, const std::int16_t* advancesB0, std::uint32_t countB0);
void drawText_AF_B0_u16(Stream* stream, const std::uint16_t* text, std::uint32_t count, const std::int16_t* advances,
                        std::uint32_t advanceCount, const std::int16_t* advancesB0, std::uint32_t countB0);
// 0xa9.
void opA9(Stream* stream, const std::uint8_t* text, std::uint32_t count);
void opA9_u16(Stream* stream, const std::uint16_t* text, std::uint32_t count);
void opA9_AF(Stream* stream, const std::uint8_t* text, std::uint32_t count, const std::int16_t* advances,
             std::uint32_t advanceCount);
void opA9_AF_u16(Stream* stream, const std::uint16_t* text, std::uint32_t count, const std::int16_t* advances,
                 std::uint32_t advanceCount);
void opA9_B0(Stream* stream, const std::uint8_t* text, std::uint32_t count, const std::int16_t* advancesB0,
             std::uint32_t countB0);
void opA9_B0_u16(Stream* stream, const std::uint16_t* text, std::uint32_t count, const std::int16_t* advancesB0,
                 std::uint32_t countB0);
void opA9_AF_B0(Stream* stream, const std::uint8_t* text, std::uint32_t count, const std::int16_t* advances,
                std::uint32_t advanceCount, const std::int16_t* advancesB0, std::uint32_t countB0);
void opA9_AF_B0_u16(Stream* stream, const std::uint16_t* text, std::uint32_t count, const std::int16_t* advances,
                    std::uint32_t advanceCount, const std::int16_t* advancesB0, std::uint32_t countB0);

}  // namespace tovan
