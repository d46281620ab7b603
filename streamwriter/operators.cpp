// The operator functions: each one line naming its operator code and its attributes in
// the order written; the attribute writers and Op (attributewriters.h) do the writing.
#include "streamwriter/operators.h"

#include "streamwriter/attributewriters.h"

namespace tovan {

using detail::Array;
using detail::Bare;
using detail::Box;
using detail::CompactAdvances;
using detail::Fixed;
using detail::FixedCountArray;
using detail::Op;
using detail::Scalar;
using detail::String;
using detail::Triple;
using detail::XY;

namespace {

using S = Stream;
using Text8 = const std::uint8_t*;
using Text16 = const std::uint16_t*;
using Advances = const std::int16_t*;
using Count = std::uint32_t;

// Families whose members differ only in the element type T of their pairs and boxes.
template <class T> using SetPosition = Op<0x6b, XY<T, 0x4c>>;
// Attribute 0x4c is the one SetPosition writes too, so with equal arguments the two operators
// differ only in their last byte, 0x6c against 0x6b.
template <class T> using Op6C = Op<0x6c, XY<T, 0x4c>>;
template <class T> using SetPageOrigin = Op<0x75, XY<T, 0x2a>>;
// The suffix names the attribute, because operator 0x9b has a second form, op9B, which carries
// 0x4d and 0x50 instead of this pair.
template <class T> using Op9B_45 = Op<0x9b, XY<T, 0x45>>;
template <class T> using Op9D_45 = Op<0x9d, XY<T, 0x45>>;
// T reaches the stream only through the value tag, the box base 0xe0 plus the type offset. With
// SInt16 the operator is e3, four 2-byte values, f8 42, a0: 12 bytes. With a 4-byte type it is 20.
template <class T> using DrawBox = Op<0xa0, Box<T, 0x42>>;
template <class T> using OpA1 = Op<0xa1, Box<T, 0x42>>;
template <class T> using Op98 = Op<0x98, Box<T, 0x42>>;
template <class T> using Op99 = Op<0x99, Box<T, 0x42>>;
// The byte after the box keeps its own type whatever T is, so write() must be given exactly T, T,
// T, T, UByte.
template <class T> using Op68 = Op<0x68, Box<T, 0x42>, Scalar<UByte, 0x53>>;
// Six values of one type are split by position: the first two go to 0x51, the next two to 0x52,
// the last two to 0x45. The list order, not the size of the ids, sets the order in the stream.
template <class T> using Op93_51 = Op<0x93, XY<T, 0x51>, XY<T, 0x52>, XY<T, 0x45>>;
template <class T> using Op95_51 = Op<0x95, XY<T, 0x51>, XY<T, 0x52>, XY<T, 0x45>>;
// Eight values of one type: the box takes arguments 0 to 3, the 0x4f pair 4 and 5, the 0x45 pair 6
// and 7. Reordering the attributes would still compile, since the joined type list of the two
// pairs is the same, but it would change what the values mean.
template <class T> using Op96 = Op<0x96, Box<T, 0x42>, XY<T, 0x4f>, XY<T, 0x45>>;
template <class T> using Op97 = Op<0x97, Box<T, 0x42>, XY<T, 0x4f>, XY<T, 0x45>>;
template <class T> using Op9E = Op<0x9e, Box<T, 0x42>, XY<T, 0x4f>, XY<T, 0x45>>;
template <class T> using Op9F = Op<0x9f, Box<T, 0x42>, XY<T, 0x4f>, XY<T, 0x45>>;
// The shape of Op96 with one byte more. That byte is argument 8, after the 4 + 2 + 2 values that
// firstArgument() adds up for the attributes before it.
template <class T> using Op91 = Op<0x91, Box<T, 0x42>, XY<T, 0x4f>, XY<T, 0x45>, Scalar<UByte, 0x41>>;
// The 0x44 pair has a type of its own: P.
template <class T, class P> using OpA2 = Op<0xa2, Box<T, 0x42>, XY<P, 0x44>>;
// P is chosen separately for this operator and for OpA2: their 32-bit forms differ, with a signed
// pair here and an unsigned one there.
template <class T, class P> using OpA3 = Op<0xa3, Box<T, 0x42>, XY<P, 0x44>>;
// T widens only 0x6c and 0x6b; the 0x67 pair stays 16-bit even in the 32-bit form. Note that 0x6c
// goes out before 0x6b.
template <class T> using OpB0 = Op<0xb0, Scalar<UByte, 0x64>, Scalar<UByte, 0x62>, Scalar<T, 0x6c>, Scalar<T, 0x6b>, XY<UInt16, 0x67>>;
template <class T> using OpB1 = Op<0xb1, Scalar<T, 0x6d>, Scalar<T, 0x63>, Scalar<UByte, 0x65>>;
template <class T> using OpB4 = Op<0xb4, Scalar<T, 0x6d>, Scalar<T, 0x63>, Scalar<UByte, 0x65>>;

// The eight text forms of one operator, for text elements of type C: 0xab text, then
// the advance arrays the name lists.
template <std::uint8_t code, class C> using Text = Op<code, Array<C, 0xab, Count>>;
// The width of the advances is decided on each call from their values. Advances 10 and 255 combine
// to 0xff and go out as bytes under tag 0xc8; 10 and 256 combine to 0x10a, so both go out as
// 16-bit elements under 0xcb.
template <std::uint8_t code, class C> using TextAF = Op<code, Array<C, 0xab, Count>, CompactAdvances<0xaf>>;
template <std::uint8_t code, class C> using TextB0 = Op<code, Array<C, 0xab, Count>, CompactAdvances<0xb0>>;
// With both arrays present, each is written as SInt16 whatever its values, unlike the forms with a
// single advance array. An advance of 5 is 05 00 here, so putting CompactAdvances in its place
// would change the bytes written.
template <std::uint8_t code, class C>
using TextAFB0 = Op<code, Array<C, 0xab, Count>, Array<SInt16, 0xaf, Count>, Array<SInt16, 0xb0, Count>>;

}  // namespace

// ---- Operator token only
void endSession(S* s) { Op<0x42>::write(s); }
// With no attributes the layout is the one operator byte, and the flush after it still happens.
// The same code 0x44 is written by the endPage forms below that put attributes in front of it.
void endPage(S* s) { Op<0x44>::write(s); }
void op49(S* s) { Op<0x49>::write(s); }
void endFontHeader(S* s) { Op<0x51>::write(s); }
// Only the token 0x54 is written. Nothing in the call looks at which operators came before, so
// keeping it in step with beginCharacters is up to the caller.
void endCharacters(S* s) { Op<0x54>::write(s); }
void op5D(S* s) { Op<0x5d>::write(s); }
void op60(S* s) { Op<0x60>::write(s); }
void op61(S* s) { Op<0x61>::write(s); }
void op69(S* s) { Op<0x69>::write(s); }
void op74(S* s) { Op<0x74>::write(s); }
void op80(S* s) { Op<0x80>::write(s); }
void op84(S* s) { Op<0x84>::write(s); }
void op85(S* s) { Op<0x85>::write(s); }
void op86(S* s) { Op<0x86>::write(s); }
void opB2(S* s) { Op<0xb2>::write(s); }
void opB5(S* s) { Op<0xb5>::write(s); }
void opB6(S* s) { Op<0xb6>::write(s); }
// 0xb8 starts a new range in definedOperators. The code just before it, 0xb7, is not defined, so a
// slip to it would stop the build at the static_assert in Op.
void opB8(S* s) { Op<0xb8>::write(s); }

// ---- One scalar attribute
void setVerticalRotation(S* s, UByte v) { Op<0x56, Scalar<UByte, 0xad>>::write(s, v); }
// The smallest operator with an attribute is 5 bytes. For v = 1 they are c0 01, the value token,
// f8 53, the attribute token, and 62, the operator.
void op62(S* s, UByte v) { Op<0x62, Scalar<UByte, 0x53>>::write(s, v); }
void op67(S* s, UByte v) { Op<0x67, Scalar<UByte, 0x53>>::write(s, v); }
void op6E(S* s, UByte v) { Op<0x6e, Scalar<UByte, 0x46>>::write(s, v); }
void op71(S* s, UByte v) { Op<0x71, Scalar<UByte, 0x47>>::write(s, v); }
void op72(S* s, UByte v) { Op<0x72, Scalar<UByte, 0x48>>::write(s, v); }
void op78(S* s, UByte v) { Op<0x78, Scalar<UByte, 0x2d>>::write(s, v); }
void op7B(S* s, UByte v) { Op<0x7b, Scalar<UByte, 0x2c>>::write(s, v); }
// Carries the same attribute id 0x2d as op78; only the operator code tells the two apart.
void op7C(S* s, UByte v) { Op<0x7c, Scalar<UByte, 0x2d>>::write(s, v); }
void op7F(S* s, UByte v) { Op<0x7f, Scalar<UByte, 0x54>>::write(s, v); }
void op6D(S* s, UByte v) { Op<0x6d, Scalar<UByte, 0x21>>::write(s, v); }
void op6A(S* s, UByte v) { Op<0x6a, Scalar<UByte, 0x03>>::write(s, v); }
void op48(S* s, UByte v) { Op<0x48, Scalar<UByte, 0x88>>::write(s, v); }
void endPage_26(S* s, UByte v) { Op<0x44, Scalar<UByte, 0x26>>::write(s, v); }
// The parameter type and the type in Scalar must change together: write() deduces UInt16 from v
// and compares it with the attribute's list exactly, with no conversion, so changing one alone
// does not compile.
void endPage_31(S* s, UInt16 v) { Op<0x44, Scalar<UInt16, 0x31>>::write(s, v); }
// Writes just a 16-bit number and the operator, 6 bytes in all; no data bytes are taken or placed
// by this call.
void writeFontHeaderData(S* s, UInt16 v) { Op<0x50, Scalar<UInt16, 0xa7>>::write(s, v); }
void op5C(S* s, UInt32 v) { Op<0x5c, Scalar<UInt32, 0x8c>>::write(s, v); }
void op5E(S* s, UInt32 v) { Op<0x5e, Scalar<UInt32, 0x8c>>::write(s, v); }
void op5F(S* s, UInt32 v) { Op<0x5f, Scalar<UInt32, 0x8c>>::write(s, v); }
void op73_u16(S* s, UInt16 v) { Op<0x73, Scalar<UInt16, 0x49>>::write(s, v); }
// Same operator and attribute as op73_u16, with the number type told by the tag: c5 here, c1
// there. A value of 1.0 goes out as 00 00 80 3f, its bit pattern in little-endian order.
void op73_r32(S* s, Real32 v) { Op<0x73, Scalar<Real32, 0x49>>::write(s, v); }
void op7A_u16(S* s, UInt16 v) { Op<0x7a, Scalar<UInt16, 0x4b>>::write(s, v); }
void op7A_r32(S* s, Real32 v) { Op<0x7a, Scalar<Real32, 0x4b>>::write(s, v); }
// Signed values go out in two's complement, low byte first: -2 gives c3 fe ff f8 a1 64.
void op64_s16(S* s, SInt16 v) { Op<0x64, Scalar<SInt16, 0xa1>>::write(s, v); }
void op64_r32(S* s, Real32 v) { Op<0x64, Scalar<Real32, 0xa1>>::write(s, v); }
void op76_s16(S* s, SInt16 v) { Op<0x76, Scalar<SInt16, 0x29>>::write(s, v); }
void op76_r32(S* s, Real32 v) { Op<0x76, Scalar<Real32, 0x29>>::write(s, v); }
void op7D(S* s, Real32 v) { Op<0x7d, Scalar<Real32, 0xb1>>::write(s, v); }
void op63_09_r32(S* s, Real32 v) { Op<0x63, Scalar<Real32, 0x09>>::write(s, v); }
// The UByte form of attribute 0x09: one value byte under tag c0, where the Real32 form has four
// under c5. The integer is not converted to a float on the way.
void op63_09_u8(S* s, UByte v) { Op<0x63, Scalar<UByte, 0x09>>::write(s, v); }
void op79_09_r32(S* s, Real32 v) { Op<0x79, Scalar<Real32, 0x09>>::write(s, v); }
void op79_09_u8(S* s, UByte v) { Op<0x79, Scalar<UByte, 0x09>>::write(s, v); }
void op63_08(S* s, SInt16 v) { Op<0x63, Scalar<SInt16, 0x08>>::write(s, v); }
void op79_08(S* s, SInt16 v) { Op<0x79, Scalar<SInt16, 0x08>>::write(s, v); }
// The value is part of the operator, so no argument is taken and the bytes are the same on each
// call: c0 00 f8 04 63.
void op63_04(S* s) { Op<0x63, Fixed<UByte, 0x04, 0>>::write(s); }
// The counterpart of op63_04, but with attribute 0x05 in place of 0x04. In the other forms that
// 0x63 and 0x79 share, the attribute ids are the same for both.
void op79_05(S* s) { Op<0x79, Fixed<UByte, 0x05, 0>>::write(s); }
void op70_4E(S* s) { Op<0x70, Fixed<UByte, 0x4e, 0>>::write(s); }

// ---- One XY attribute
void setPosition_s16(S* s, SInt16 x, SInt16 y) { SetPosition<SInt16>::write(s, x, y); }
// The tag is what keeps this apart from the signed form: 65535 here and -1 there both go out as ff
// ff, under d1 and d3.
void setPosition_u16(S* s, UInt16 x, UInt16 y) { SetPosition<UInt16>::write(s, x, y); }
void setPosition_s32(S* s, SInt32 x, SInt32 y) { SetPosition<SInt32>::write(s, x, y); }
// Takes 12 bytes: tag d5, two 4-byte floats, f8 4c and 6b. The 16-bit forms take 8.
void setPosition_r32(S* s, Real32 x, Real32 y) { SetPosition<Real32>::write(s, x, y); }
void op6C_s16(S* s, SInt16 x, SInt16 y) { Op6C<SInt16>::write(s, x, y); }
void op6C_u16(S* s, UInt16 x, UInt16 y) { Op6C<UInt16>::write(s, x, y); }
void op6C_s32(S* s, SInt32 x, SInt32 y) { Op6C<SInt32>::write(s, x, y); }
void op6C_r32(S* s, Real32 x, Real32 y) { Op6C<Real32>::write(s, x, y); }
void setPageOrigin_s16(S* s, SInt16 x, SInt16 y) { SetPageOrigin<SInt16>::write(s, x, y); }
void setPageOrigin_u16(S* s, UInt16 x, UInt16 y) { SetPageOrigin<UInt16>::write(s, x, y); }
void setPageOrigin_s32(S* s, SInt32 x, SInt32 y) { SetPageOrigin<SInt32>::write(s, x, y); }
void setPageOrigin_r32(S* s, Real32 x, Real32 y) { SetPageOrigin<Real32>::write(s, x, y); }
void op9B_45_s16(S* s, SInt16 x, SInt16 y) { Op9B_45<SInt16>::write(s, x, y); }
void op9B_45_u16(S* s, UInt16 x, UInt16 y) { Op9B_45<UInt16>::write(s, x, y); }
void op9B_45_s32(S* s, SInt32 x, SInt32 y) { Op9B_45<SInt32>::write(s, x, y); }
void op9B_45_r32(S* s, Real32 x, Real32 y) { Op9B_45<Real32>::write(s, x, y); }
void op9D_45_s16(S* s, SInt16 x, SInt16 y) { Op9D_45<SInt16>::write(s, x, y); }
void op9D_45_u16(S* s, UInt16 x, UInt16 y) { Op9D_45<UInt16>::write(s, x, y); }
void op9D_45_s32(S* s, SInt32 x, SInt32 y) { Op9D_45<SInt32>::write(s, x, y); }
void op9D_45_r32(S* s, Real32 x, Real32 y) { Op9D_45<Real32>::write(s, x, y); }
void op66_s16(S* s, SInt16 x, SInt16 y) { Op<0x66, XY<SInt16, 0xa5>>::write(s, x, y); }
void op66_r32(S* s, Real32 x, Real32 y) { Op<0x66, XY<Real32, 0xa5>>::write(s, x, y); }
// Its attribute 0xa4 is not the 0xa5 of op66, although both operators carry one x, y pair.
void op65(S* s, Real32 x, Real32 y) { Op<0x65, XY<Real32, 0xa4>>::write(s, x, y); }
void setPageScale(S* s, Real32 x, Real32 y) { Op<0x77, XY<Real32, 0x2b>>::write(s, x, y); }

// ---- One Box attribute 0x42
void drawBox_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b) { DrawBox<SInt16>::write(s, l, t, r, b); }
// The four values share one type, so swapping two of them would still compile. Only the order in
// the call keeps them left, top, right, bottom, and no check compares the edges with one another.
void drawBox_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b) { DrawBox<UInt16>::write(s, l, t, r, b); }
void drawBox_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b) { DrawBox<SInt32>::write(s, l, t, r, b); }
void drawBox_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b) { DrawBox<Real32>::write(s, l, t, r, b); }
void opA1_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b) { OpA1<SInt16>::write(s, l, t, r, b); }
void opA1_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b) { OpA1<UInt16>::write(s, l, t, r, b); }
void opA1_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b) { OpA1<SInt32>::write(s, l, t, r, b); }
void opA1_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b) { OpA1<Real32>::write(s, l, t, r, b); }
void op98_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b) { Op98<SInt16>::write(s, l, t, r, b); }
void op98_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b) { Op98<UInt16>::write(s, l, t, r, b); }
void op98_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b) { Op98<SInt32>::write(s, l, t, r, b); }
void op98_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b) { Op98<Real32>::write(s, l, t, r, b); }
void op99_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b) { Op99<SInt16>::write(s, l, t, r, b); }
void op99_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b) { Op99<UInt16>::write(s, l, t, r, b); }
void op99_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b) { Op99<SInt32>::write(s, l, t, r, b); }
void op99_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b) { Op99<Real32>::write(s, l, t, r, b); }

// ---- One array attribute
void beginCharacters(S* s, const UByte* v, std::uint16_t n) { Op<0x52, Array<UByte, 0xa8>>::write(s, v, n); }
void op55(S* s, const UByte* v, std::uint16_t n) { Op<0x55, Array<UByte, 0xa8>>::write(s, v, n); }
// The array token holds its count as a token of its own. Three bytes 41 42 43 become c8, c1 03 00,
// 41 42 43, then f8 8a and 4b: 10 bytes.
void op4B(S* s, const UByte* v, std::uint16_t n) { Op<0x4b, Array<UByte, 0x8a>>::write(s, v, n); }
void op5B(S* s, const UByte* v, std::uint16_t n) { Op<0x5b, Array<UByte, 0x8b>>::write(s, v, n); }
// The 32-bit count can exceed what a count token carries. Then nothing is placed and nothing is
// flushed, and a stream still working records EStreamArrayTooLong. Naming the count type in Array
// is what lets the wide n through; the default is 16 bits.
void op47(S* s, const UByte* v, std::uint32_t n) { Op<0x47, Array<UByte, 0x81, std::uint32_t>>::write(s, v, n); }
// Gives the same bytes as op47 called with the characters of the text and their number: "ab"
// becomes c8 c1 02 00 61 62 f8 81 47. The length comes from strlen, so text must not be null and
// must end in a zero.
void op47_str(S* s, const char* text) { Op<0x47, String<0x81>>::write(s, text); }
void op4A(S* s, const UByte* v, std::uint32_t n) { Op<0x4a, Array<UByte, 0x81, std::uint32_t>>::write(s, v, n); }
// The 8-bit count limits only the caller, to 255 elements. On the wire it is widened to the usual
// 16-bit count token, so n = 4 is written c1 04 00.
void setVerticalSubstitution(S* s, const UByte* v, std::uint8_t n) { Op<0x81, Array<UByte, 0xac, std::uint8_t>>::write(s, v, n); }
// n counts elements, not bytes: three elements take 6 bytes after the count token, and the whole
// operator 13. The tag is c9, and each element goes out low byte first.
void op70_4A(S* s, const UInt16* v, std::uint16_t n) { Op<0x70, Array<UInt16, 0x4a>>::write(s, v, n); }

// ---- Several attributes
void beginSession(S* s, UInt16 x, UInt16 y, UByte a) { Op<0x41, XY<UInt16, 0x89>, Scalar<UByte, 0x86>>::write(s, x, y, a); }
// Writes the attributes of beginSession unchanged and adds 0x8f after them, before the operator.
void beginSession_8F(S* s, UInt16 x, UInt16 y, UByte a, UByte b) { Op<0x41, XY<UInt16, 0x89>, Scalar<UByte, 0x86>, Scalar<UByte, 0x8f>>::write(s, x, y, a, b); }
void beginPage(S* s, UByte a, UByte b) { Op<0x43, Scalar<UByte, 0x28>, Scalar<UByte, 0x25>>::write(s, a, b); }
void beginPage_26(S* s, UByte a, UByte b, UByte c) { Op<0x43, Scalar<UByte, 0x28>, Scalar<UByte, 0x25>, Scalar<UByte, 0x26>>::write(s, a, b, c); }
// Here the pair 0x2f and the byte 0x30 stand where beginPage has 0x25. x and y lie between the two
// bytes in the argument list because arguments are handed out in attribute order.
void beginPage_2F_30(S* s, UByte a, UInt16 x, UInt16 y, UByte b) { Op<0x43, Scalar<UByte, 0x28>, XY<UInt16, 0x2f>, Scalar<UByte, 0x30>>::write(s, a, x, y, b); }
void beginPage_2F_30_26(S* s, UByte a, UInt16 x, UInt16 y, UByte b, UByte c) { Op<0x43, Scalar<UByte, 0x28>, XY<UInt16, 0x2f>, Scalar<UByte, 0x30>, Scalar<UByte, 0x26>>::write(s, a, x, y, b, c); }
void endPage_31_26(S* s, UInt16 a, UByte b) { Op<0x44, Scalar<UInt16, 0x31>, Scalar<UByte, 0x26>>::write(s, a, b); }
void op48_82(S* s, UByte a, UByte b) { Op<0x48, Scalar<UByte, 0x88>, Scalar<UByte, 0x82>>::write(s, a, b); }
// The array attribute uses up two arguments, v and n, so a is the third and goes to 0xa9. The
// operator is n + 11 bytes long.
void beginFontHeader(S* s, const UByte* v, std::uint16_t n, UByte a) { Op<0x4f, Array<UByte, 0xa8>, Scalar<UByte, 0xa9>>::write(s, v, n, a); }
// Both arguments are plain numbers of different widths, c in 16 bits and n in 32; the operator is
// 13 bytes, and no character data is among them.
void writeCharacterData(S* s, UInt16 c, UInt32 n) { Op<0x53, Scalar<UInt16, 0xa2>, Scalar<UInt32, 0xa3>>::write(s, c, n); }
// The arguments start at positions 0, 2 and 3 for the three attributes, as the array takes both
// the pointer and the count.
void selectFont(S* s, const UByte* v, std::uint16_t n, Real32 size, UInt16 m) { Op<0x6f, Array<UByte, 0xa8>, Scalar<Real32, 0xa6>, Scalar<UInt16, 0xaa>>::write(s, v, n, size, m); }
void op63_0D_08(S* s, UInt16 x, UInt16 y, SInt16 a) { Op<0x63, XY<UInt16, 0x0d>, Scalar<SInt16, 0x08>>::write(s, x, y, a); }
void op79_0D_08(S* s, UInt16 x, UInt16 y, SInt16 a) { Op<0x79, XY<UInt16, 0x0d>, Scalar<SInt16, 0x08>>::write(s, x, y, a); }
// The byte for 0x0f goes out before the array for 0x0e, so the ids run downwards here.
void op63_0F_0E(S* s, UByte a, const UByte* v, std::uint16_t n) { Op<0x63, Scalar<UByte, 0x0f>, Array<UByte, 0x0e>>::write(s, a, v, n); }
void op79_0F_0E(S* s, UByte a, const UByte* v, std::uint16_t n) { Op<0x79, Scalar<UByte, 0x0f>, Array<UByte, 0x0e>>::write(s, a, v, n); }
// The three values form an array token with a count of 3, not three single values: cd, c1 03 00,
// 12 bytes of floats, f8 0b, 63, which is 19 bytes.
void op63_0B_r32(S* s, Real32 a, Real32 b, Real32 c) { Op<0x63, Triple<Real32, 0x0b>>::write(s, a, b, c); }
void op79_0B_r32(S* s, Real32 a, Real32 b, Real32 c) { Op<0x79, Triple<Real32, 0x0b>>::write(s, a, b, c); }
void op63_0B_u8(S* s, UByte a, UByte b, UByte c) { Op<0x63, Triple<UByte, 0x0b>>::write(s, a, b, c); }
void op79_0B_u8(S* s, UByte a, UByte b, UByte c) { Op<0x79, Triple<UByte, 0x0b>>::write(s, a, b, c); }
void op68_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b, UByte a) { Op68<SInt16>::write(s, l, t, r, b, a); }
void op68_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b, UByte a) { Op68<UInt16>::write(s, l, t, r, b, a); }
void op68_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b, UByte a) { Op68<SInt32>::write(s, l, t, r, b, a); }
void op68_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b, UByte a) { Op68<Real32>::write(s, l, t, r, b, a); }
// A count too large for the array stops the two bytes a and b as well, since the whole operator is
// measured before its first byte is placed.
void op6A_02_06(S* s, UByte a, UByte b, const UByte* v, std::uint32_t n) { Op<0x6a, Scalar<UByte, 0x03>, Scalar<UByte, 0x02>, Array<UByte, 0x06, std::uint32_t>>::write(s, a, b, v, n); }
// No counts are passed, so the caller must supply at least 6, 2, 6 and 6 floats behind p, q, r and
// t; all 20 are read. The operator has a constant length of 4 + 30 + 14 + 30 + 30 + 1 = 109 bytes.
void op6A_11(S* s, UByte a, const Real32* p, const Real32* q, const Real32* r, const Real32* t) { Op<0x6a, Scalar<UByte, 0x11>, FixedCountArray<Real32, 0x12, 6>, FixedCountArray<Real32, 0x13, 2>, FixedCountArray<Real32, 0x14, 6>, FixedCountArray<Real32, 0x15, 6>>::write(s, a, p, q, r, t); }
// Each of 0x17 to 0x1b carries its own argument, once; the operator ends after 0x1b.
void op6A_16(S* s, UByte a, Real32 b, Real32 c, Real32 d, Real32 e, Real32 f) { Op<0x6a, Scalar<UByte, 0x16>, Scalar<Real32, 0x17>, Scalar<Real32, 0x18>, Scalar<Real32, 0x19>, Scalar<Real32, 0x1a>, Scalar<Real32, 0x1b>>::write(s, a, b, c, d, e, f); }
// Uses the ids 0x86 and 0x89 that beginSession also writes, but in the opposite order and with a
// Real32 pair, in place of the 0x4c pair of the other setPosition forms.
void setPosition_86_89(S* s, UByte a, Real32 x, Real32 y) { Op<0x6b, Scalar<UByte, 0x86>, XY<Real32, 0x89>>::write(s, a, x, y); }
void op6D_32(S* s, UInt16 x, UInt16 y, UByte a, UByte b) { Op<0x6d, XY<UInt16, 0x32>, Scalar<UByte, 0x33>, Scalar<UByte, 0x22>>::write(s, x, y, a, b); }
// Takes 0x32, 0x33, 0x23, 0x22; writes 0x32, 0x33, 0x22, 0x23.
void op6D_32_23(S* s, UInt16 x, UInt16 y, UByte a, UInt16 x23, UInt16 y23, UByte b) { Op<0x6d, XY<UInt16, 0x32>, Scalar<UByte, 0x33>, Scalar<UByte, 0x22>, XY<UInt16, 0x23>>::write(s, x, y, a, b, x23, y23); }
// op70_4A with a 16-bit value added after the array; both use the operator code 0x70, so the
// attributes alone tell them apart.
void op70_4A_43(S* s, const UInt16* v, std::uint16_t n, UInt16 a) { Op<0x70, Array<UInt16, 0x4a>, Scalar<UInt16, 0x43>>::write(s, v, n, a); }
// The short form of operator 0x93, 10 bytes: c1 and a, f8 4d, c0 and b, f8 50, 93. The op93_51
// forms below send three pairs under the same code.
void op93(S* s, UInt16 a, UByte b) { Op<0x93, Scalar<UInt16, 0x4d>, Scalar<UByte, 0x50>>::write(s, a, b); }
void op95(S* s, UInt16 a, UByte b) { Op<0x95, Scalar<UInt16, 0x4d>, Scalar<UByte, 0x50>>::write(s, a, b); }
void op9B(S* s, UInt16 a, UByte b) { Op<0x9b, Scalar<UInt16, 0x4d>, Scalar<UByte, 0x50>>::write(s, a, b); }
void op9D(S* s, UInt16 a, UByte b) { Op<0x9d, Scalar<UInt16, 0x4d>, Scalar<UByte, 0x50>>::write(s, a, b); }
// a and b go to 0x51, c and d to 0x52, e and f to 0x45. Each pair takes 7 bytes with its attribute
// token, so the operator is 22 bytes.
void op93_51_s16(S* s, SInt16 a, SInt16 b, SInt16 c, SInt16 d, SInt16 e, SInt16 f) { Op93_51<SInt16>::write(s, a, b, c, d, e, f); }
void op93_51_u16(S* s, UInt16 a, UInt16 b, UInt16 c, UInt16 d, UInt16 e, UInt16 f) { Op93_51<UInt16>::write(s, a, b, c, d, e, f); }
void op93_51_s32(S* s, SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f) { Op93_51<SInt32>::write(s, a, b, c, d, e, f); }
void op93_51_r32(S* s, Real32 a, Real32 b, Real32 c, Real32 d, Real32 e, Real32 f) { Op93_51<Real32>::write(s, a, b, c, d, e, f); }
void op95_51_s16(S* s, SInt16 a, SInt16 b, SInt16 c, SInt16 d, SInt16 e, SInt16 f) { Op95_51<SInt16>::write(s, a, b, c, d, e, f); }
void op95_51_u16(S* s, UInt16 a, UInt16 b, UInt16 c, UInt16 d, UInt16 e, UInt16 f) { Op95_51<UInt16>::write(s, a, b, c, d, e, f); }
void op95_51_s32(S* s, SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f) { Op95_51<SInt32>::write(s, a, b, c, d, e, f); }
void op95_51_r32(S* s, Real32 a, Real32 b, Real32 c, Real32 d, Real32 e, Real32 f) { Op95_51<Real32>::write(s, a, b, c, d, e, f); }
// c and d form the 0x4f pair, e and f the 0x45 pair. The length is 11 for the box, 7 for each pair
// and 1 for the operator: 26 bytes.
void op96_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b, SInt16 c, SInt16 d, SInt16 e, SInt16 f) { Op96<SInt16>::write(s, l, t, r, b, c, d, e, f); }
void op96_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b, UInt16 c, UInt16 d, UInt16 e, UInt16 f) { Op96<UInt16>::write(s, l, t, r, b, c, d, e, f); }
void op96_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f) { Op96<SInt32>::write(s, l, t, r, b, c, d, e, f); }
void op96_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b, Real32 c, Real32 d, Real32 e, Real32 f) { Op96<Real32>::write(s, l, t, r, b, c, d, e, f); }
void op97_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b, SInt16 c, SInt16 d, SInt16 e, SInt16 f) { Op97<SInt16>::write(s, l, t, r, b, c, d, e, f); }
void op97_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b, UInt16 c, UInt16 d, UInt16 e, UInt16 f) { Op97<UInt16>::write(s, l, t, r, b, c, d, e, f); }
void op97_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f) { Op97<SInt32>::write(s, l, t, r, b, c, d, e, f); }
void op97_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b, Real32 c, Real32 d, Real32 e, Real32 f) { Op97<Real32>::write(s, l, t, r, b, c, d, e, f); }
void op9E_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b, SInt16 c, SInt16 d, SInt16 e, SInt16 f) { Op9E<SInt16>::write(s, l, t, r, b, c, d, e, f); }
void op9E_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b, UInt16 c, UInt16 d, UInt16 e, UInt16 f) { Op9E<UInt16>::write(s, l, t, r, b, c, d, e, f); }
void op9E_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f) { Op9E<SInt32>::write(s, l, t, r, b, c, d, e, f); }
void op9E_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b, Real32 c, Real32 d, Real32 e, Real32 f) { Op9E<Real32>::write(s, l, t, r, b, c, d, e, f); }
void op9F_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b, SInt16 c, SInt16 d, SInt16 e, SInt16 f) { Op9F<SInt16>::write(s, l, t, r, b, c, d, e, f); }
void op9F_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b, UInt16 c, UInt16 d, UInt16 e, UInt16 f) { Op9F<UInt16>::write(s, l, t, r, b, c, d, e, f); }
void op9F_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f) { Op9F<SInt32>::write(s, l, t, r, b, c, d, e, f); }
void op9F_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b, Real32 c, Real32 d, Real32 e, Real32 f) { Op9F<Real32>::write(s, l, t, r, b, c, d, e, f); }
// u goes last, as a 4-byte token pair after the two pairs, which makes 30 bytes where op96_s16 has
// 26.
void op91_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b, SInt16 c, SInt16 d, SInt16 e, SInt16 f, UByte u) { Op91<SInt16>::write(s, l, t, r, b, c, d, e, f, u); }
void op91_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b, UInt16 c, UInt16 d, UInt16 e, UInt16 f, UByte u) { Op91<UInt16>::write(s, l, t, r, b, c, d, e, f, u); }
void op91_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f, UByte u) { Op91<SInt32>::write(s, l, t, r, b, c, d, e, f, u); }
void op91_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b, Real32 c, Real32 d, Real32 e, Real32 f, UByte u) { Op91<Real32>::write(s, l, t, r, b, c, d, e, f, u); }
// The box is signed and the pair unsigned, so their tags differ in type: e3 for the box, d1 for
// the pair.
void opA2_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b, UInt16 x, UInt16 y) { OpA2<SInt16, UInt16>::write(s, l, t, r, b, x, y); }
void opA2_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b, UInt16 x, UInt16 y) { OpA2<UInt16, UInt16>::write(s, l, t, r, b, x, y); }
void opA2_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b, UInt32 x, UInt32 y) { OpA2<SInt32, UInt32>::write(s, l, t, r, b, x, y); }
void opA2_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b, Real32 x, Real32 y) { OpA2<Real32, Real32>::write(s, l, t, r, b, x, y); }
void opA3_s16(S* s, SInt16 l, SInt16 t, SInt16 r, SInt16 b, UInt16 x, UInt16 y) { OpA3<SInt16, UInt16>::write(s, l, t, r, b, x, y); }
void opA3_u16(S* s, UInt16 l, UInt16 t, UInt16 r, UInt16 b, UInt16 x, UInt16 y) { OpA3<UInt16, UInt16>::write(s, l, t, r, b, x, y); }
// The pair is signed here, tag d4, while opA2_s32 takes an unsigned one, tag d2. Copying one line
// to the other would change the tag even for equal numbers.
void opA3_s32(S* s, SInt32 l, SInt32 t, SInt32 r, SInt32 b, SInt32 x, SInt32 y) { OpA3<SInt32, SInt32>::write(s, l, t, r, b, x, y); }
void opA3_r32(S* s, Real32 l, Real32 t, Real32 r, Real32 b, Real32 x, Real32 y) { OpA3<Real32, Real32>::write(s, l, t, r, b, x, y); }
void opB0_u16(S* s, UByte a, UByte b, UInt16 c, UInt16 d, UInt16 x, UInt16 y) { OpB0<UInt16>::write(s, a, b, c, d, x, y); }
// Writes exactly the bytes opB0_u16 writes for the same arguments; both go through OpB0<UInt16>.
void opB0_u16b(S* s, UByte a, UByte b, UInt16 c, UInt16 d, UInt16 x, UInt16 y) { OpB0<UInt16>::write(s, a, b, c, d, x, y); }
// Only c and d are 32 bits wide; x and y stay 16-bit, as OpB0 fixes their type.
void opB0_u32(S* s, UByte a, UByte b, UInt32 c, UInt32 d, UInt16 x, UInt16 y) { OpB0<UInt32>::write(s, a, b, c, d, x, y); }
void opB3_u16(S* s, UByte a, UByte b, UInt16 c, UInt16 d, UInt16 x, UInt16 y, SInt16 e, UByte f) { Op<0xb3, Scalar<UByte, 0x64>, Scalar<UByte, 0x62>, Scalar<UInt16, 0x6c>, Scalar<UInt16, 0x6b>, XY<UInt16, 0x67>, Scalar<SInt16, 0x69>, Scalar<UByte, 0x68>>::write(s, a, b, c, d, x, y, e, f); }
// Not merely a wider opB3_u16: the 0x67 pair is 32-bit too, and the operator ends after 0x69,
// without the 0x68 byte. That difference is why the two are spelled out instead of sharing a
// template.
void opB3_u32(S* s, UByte a, UByte b, UInt32 c, UInt32 d, UInt32 x, UInt32 y, SInt16 e) { Op<0xb3, Scalar<UByte, 0x64>, Scalar<UByte, 0x62>, Scalar<UInt32, 0x6c>, Scalar<UInt32, 0x6b>, XY<UInt32, 0x67>, Scalar<SInt16, 0x69>>::write(s, a, b, c, d, x, y, e); }
void opB1_u16(S* s, UInt16 a, UInt16 b, UByte c) { OpB1<UInt16>::write(s, a, b, c); }
void opB4_u16(S* s, UInt16 a, UInt16 b, UByte c) { OpB4<UInt16>::write(s, a, b, c); }
void opB1_u32(S* s, UInt32 a, UInt32 b, UByte c) { OpB1<UInt32>::write(s, a, b, c); }
void opB4_u32(S* s, UInt32 a, UInt32 b, UByte c) { OpB4<UInt32>::write(s, a, b, c); }
// Two separate value tokens with no attribute tokens, not one pair token: c3 a, c3 b, 7e, 7 bytes
// in all. With no id to name them, only their order tells the values apart.
void op7E(S* s, SInt16 a, SInt16 b) { Op<0x7e, Bare<SInt16>, Bare<SInt16>>::write(s, a, b); }

// ---- Text
void drawText(S* s, Text8 t, Count n) { Text<0xa8, UByte>::write(s, t, n); }
// n counts 16-bit elements, not bytes. They go out low byte first on any host: copied as they
// stand on a little-endian one, converted one by one otherwise.
void drawText_u16(S* s, Text16 t, Count n) { Text<0xa8, UInt16>::write(s, t, n); }
// Text 48 69 with advances 6 and 3 gives c8 c1 02 00 48 69 f8 ab, then c8 c1 02 00 06 03 f8 af,
// then a8. With -3 in place of 3 both advances take 2 bytes, under tag cb. m has its own count
// token and is not compared with n.
void drawText_AF(S* s, Text8 t, Count n, Advances a, Count m) { TextAF<0xa8, UByte>::write(s, t, n, a, m); }
void drawText_AF_u16(S* s, Text16 t, Count n, Advances a, Count m) { TextAF<0xa8, UInt16>::write(s, t, n, a, m); }
void drawText_B0(S* s, Text8 t, Count n, Advances b, Count k) { TextB0<0xa8, UByte>::write(s, t, n, b, k); }
void drawText_B0_u16(S* s, Text16 t, Count n, Advances b, Count k) { TextB0<0xa8, UInt16>::write(s, t, n, b, k); }
// The three counts are independent, and all are checked before the first byte. One array that is
// too long therefore keeps the text and the other advances out of the stream too.
void drawText_AF_B0(S* s, Text8 t, Count n, Advances a, Count m, Advances b, Count k) { TextAFB0<0xa8, UByte>::write(s, t, n, a, m, b, k); }
void drawText_AF_B0_u16(S* s, Text16 t, Count n, Advances a, Count m, Advances b, Count k) { TextAFB0<0xa8, UInt16>::write(s, t, n, a, m, b, k); }
// From here on the eight forms repeat those of drawText, with the same attributes and argument
// order; only the final operator byte is 0xa9 instead of 0xa8.
void opA9(S* s, Text8 t, Count n) { Text<0xa9, UByte>::write(s, t, n); }
void opA9_u16(S* s, Text16 t, Count n) { Text<0xa9, UInt16>::write(s, t, n); }
void opA9_AF(S* s, Text8 t, Count n, Advances a, Count m) { TextAF<0xa9, UByte>::write(s, t, n, a, m); }
void opA9_AF_u16(S* s, Text16 t, Count n, Advances a, Count m) { TextAF<0xa9, UInt16>::write(s, t, n, a, m); }
void opA9_B0(S* s, Text8 t, Count n, Advances b, Count k) { TextB0<0xa9, UByte>::write(s, t, n, b, k); }
void opA9_B0_u16(S* s, Text16 t, Count n, Advances b, Count k) { TextB0<0xa9, UInt16>::write(s, t, n, b, k); }
void opA9_AF_B0(S* s, Text8 t, Count n, Advances a, Count m, Advances b, Count k) { TextAFB0<0xa9, UByte>::write(s, t, n, a, m, b, k); }
// When the whole operator does not fit the room left in the buffer, it goes out unit by unit with
// flushes in between. A 16-bit element is placed as one unit, so its two bytes are not divided
// between two flushes.
void opA9_AF_B0_u16(S* s, Text16 t, Count n, Advances a, Count m, Advances b, Count k) { TextAFB0<0xa9, UInt16>::write(s, t, n, a, m, b, k); }

}  // namespace tovan
