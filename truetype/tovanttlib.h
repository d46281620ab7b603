// The TrueType download library's public interface: the caller's memory and font-file
// callbacks, the result of a registration, the error codes, the calls that set the
// library up, count the faces of a file, register and remove fonts and report the last
// failure, the downloads that
// write a registered font into a TOVAN stream, the set of codes a font maps, the glyph of
// each code and a character map put in place of the font's, and the width query; and the
// same for Unicode code points above U+FFFF, which travel in soft fonts of their own, one
// for each plane.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sfnt/unicode.h"
#include "streamwriter/stream.h"

namespace tovan {

// Memory for every buffer of the library; sizes never exceed 65,535 bytes.
using AllocCallback = void* (*)(std::uint16_t size);
using FreeCallback = void (*)(void* block);

// Font-file access: an absolute position from the start of the file, and a read of exactly
// `count` bytes at the current position. `fileHandle` is the caller's own value.
using SeekCallback = bool (*)(void* fileHandle, std::uint32_t offset);
using ReadCallback = bool (*)(void* fileHandle, std::uint16_t count, void* buffer);

// What a registration gives its caller.
struct FontInfo {
    std::uint8_t fontHandle;  // 1 to 255, names the font in every later call
    std::uint32_t mapping;    // 621, 590, 619, 643, 596 or 616
};

// Codes held by the last-error slot; 0 means no failure since the last initialisation.
// A face that a file does not hold is a font file fault like any other: EInvalidFont.
// Two codes are named after the first call that had them and stand for more: a null
// pointer where a call writes one value (a FontInfo, a face count, a pair count) is
// EInvalidFontInfoPointer, and a null pointer where a call writes a series (widths, glyphs,
// bit sets of codes and blocks) is EInvalidWidthsPtr, as is a null FullRepertoire status.
enum ErrorCode : int {
    EInvalidMemAccess = 1,
    EInvalidCallSequence = 2,
    EInvalidFontInfoPointer = 3,
    EInvalidFontAccess = 4,
    EInvalidFont = 5,
    EOutOfFontHandles = 6,
    EInvalidFontHandle = 7,
    EInvalidCharRange = 8,
    EInvalidWidthsPtr = 9,
    ESeekError = 10,
    EReadError = 11,
    EMemAllocError = 12,
};

// Each call returns true on success; on failure the reason is left for
// tovanttlib_GetLastError.
bool tovanttlib_Initialize(AllocCallback allocCallback, FreeCallback freeCallback);
// Registers face 0 of the file: a single font, or the first face of a collection.
bool tovanttlib_RegisterFont(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                             FontInfo* fontInfo);
// Registers face `faceIndex` of a collection (a ".ttc" file), counted from 0; of a single
// font only face 0 exists. The font registered is that face alone: every later call
// names it by its handle as it would a single font. An index at or beyond the file's face
// count fails with EInvalidFont and uses no handle.
bool tovanttlib_RegisterFontFace(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                                 std::uint32_t faceIndex, FontInfo* fontInfo);
// The number of faces the file holds into `*faceCount`: that of its collection header, or
// 1 when the file is not a collection (whether that one font can be registered is for the
// registration to find out). Registers nothing and needs no tovanttlib_Initialize: it may
// be asked before the library is set up or after it is terminated. A collection of an
// unknown version or of no faces fails with EInvalidFont, one whose list of face offsets
// runs past the end of the file with EReadError (or ESeekError); null callbacks with
// EInvalidFontAccess, a null `faceCount` with EInvalidFontInfoPointer. The code is left in
// the last-error slot, which tovanttlib_GetLastError reports once the library is initialised.
bool tovanttlib_GetFaceCount(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                             std::uint32_t* faceCount);
bool tovanttlib_RemoveFont(std::uint8_t fontHandle);
bool tovanttlib_Terminate();
int tovanttlib_GetLastError();

// Downloads into `stream`. `fontName` is the zero-terminated name under which the printer
// will know the font; the header and its characters must be sent under the same name.
// The font header with the characters every header carries.
bool tovanttlib_DownloadHeader(Stream* stream, std::uint8_t fontHandle, const char* fontName);
// One character for every code from `firstCode` to `lastCode` (inclusive) that the font maps.
bool tovanttlib_DownloadCharacter(Stream* stream, std::uint8_t fontHandle, const char* fontName,
                                  std::uint16_t firstCode, std::uint16_t lastCode);
// The header, its characters and every mapped code of the font, in one call.
bool tovanttlib_DownloadFont(Stream* stream, std::uint8_t fontHandle, const char* fontName);

// Bytes of the bit set of every 16-bit code.
inline constexpr std::size_t codeBitSetBytes = 65536 / 8;

// Fills `codeBits` (codeBitSetBytes bytes; bit c % 8 of byte c / 8 stands for code c)
// with the codes the font maps to a glyph other than 0: exactly the codes a range
// download sends a character for. A null `codeBits` fails with EInvalidWidthsPtr.
bool tovanttlib_GetMappedCodes(std::uint8_t fontHandle, std::uint8_t* codeBits);

// The number of vertical substitution pairs of the font into `*pairCount`: the vertical
// forms its header carries (from mort, or GSUB's 'vert' feature); 0 when it has none. A
// null `pairCount` fails with EInvalidFontInfoPointer.
bool tovanttlib_GetVerticalPairCount(std::uint8_t fontHandle, std::uint16_t* pairCount);

// The glyph of each code from `firstCode` to `lastCode` (inclusive) into `glyphs`, one
// entry per code, 0 for a code the font does not map: the glyphs a range download sends.
// A first code above the last fails with EInvalidCharRange, a null `glyphs` with
// EInvalidWidthsPtr.
bool tovanttlib_GetGlyphs(std::uint8_t fontHandle, std::uint16_t firstCode, std::uint16_t lastCode,
                          std::uint16_t* glyphs);

// Puts the caller's character map in place of the font's: `subtable` is a Windows format 4
// subtable as a cmap table holds it (format, length and language first; `length` bytes are
// readable, of which the subtable's own length field counts the ones used), and `mapping`
// the number of the character set its codes belong to. The library keeps a copy; from then
// on the font's codes are those of the subtable and its mapping is `mapping`, for every
// download, the font header (whose descriptor carries the number and whose segments follow
// it, as for a font whose own subtable is in that mapping) and the width query. The mapping
// may be any number, also one that no encoding of a font's own subtable gives (579 for
// GB 2312, 680 for UHC). A subtable that fails the checks the font's own passes at
// registration fails with EInvalidFont and leaves the font's map as it was. A mapping other
// than 590 also leaves the font no codes above U+FFFF (fullRepertoireAbsent). Meant for a
// font no character of which was downloaded yet.
bool tovanttlib_SetCharacterMap(std::uint8_t fontHandle, const std::uint8_t* subtable, std::uint32_t length,
                                std::uint32_t mapping);

// The width of each code from `firstCode` to `lastCode` (inclusive) into `widths`, one
// entry per code: the advance of the code's glyph times the integer part of `size`,
// divided by the font's units per em. With `vertical` non-zero, the codes that the font's
// mapping sets upright take their advance height, when the font has vertical metrics; with
// `substitute` non-zero, each glyph's vertical form is measured in its place. A size below
// 1 or not a number gives widths of 0. A size of 2^31 or more, and a font of 0 units per
// em, are refused with EInvalidFont before any entry is written; a failed read of the
// metrics leaves the entries from the failing code on as they were.
bool tovanttlib_GetWidths(std::uint8_t fontHandle, float size, std::uint8_t vertical, std::uint8_t substitute,
                          std::uint16_t firstCode, std::uint16_t lastCode, std::uint16_t* widths);

// Unicode code points above U+FFFF. A font's codes above U+FFFF come from its Windows
// full-repertoire subtable (platform 3, encoding 10, format 12), read beside the format 4
// subtable when the font's mapping is 590; its codes up to U+FFFF stay those of the format 4
// subtable. The printer knows a soft font's characters by 16-bit codes, so the characters
// of each plane (code >> 16) go into a soft font of their own, under their low 16 bits:
// plane 0 is the font the calls above download, each other plane is a plane font with its
// own header. The groups of the subtable are not held in memory: registration checks them
// all, and the calls below read the ones they need through the font's callbacks. The last
// code of each plane (U+1FFFF to U+10FFFF) would travel under 0xFFFF, the code of the
// characters that only carry a glyph: as U+FFFF, which the closing segment of a format 4
// subtable maps to glyph 0, it is never mapped, whatever glyph the groups give it. No
// download sends it, the bit sets of codes and blocks leave it out, and its width is that
// of glyph 0; the header's count of the plane's codes counts it when a group covers it.

// Unicode code points (to lastCodePoint): plane = code >> 16, block = code >> 8 (0 to 0x10FF).
inline constexpr std::uint32_t blockCount = (lastCodePoint >> 8) + 1;
inline constexpr std::size_t blockBitSetBytes = blockCount / 8;  // 544

// What registration made of the font's Windows full-repertoire subtable (platform 3,
// encoding 10, format 12). Every value but `read` leaves the font with its BMP codes only;
// none of them refuses the font.
enum FullRepertoire : int {
    fullRepertoireRead = 0,          // read and checked: codes above U+FFFF are available
    fullRepertoireAbsent = 1,        // the font has no such subtable, or its mapping is not 590
    fullRepertoireTruncated = 2,     // the subtable runs past its table or the file
    fullRepertoireUnordered = 3,     // groups out of order or overlapping
    fullRepertoirePastLastCode = 4,  // a group reaches past U+10FFFF
    fullRepertoireBadGlyph = 5,      // a group's glyph ids run past the font's glyph count
    fullRepertoireTooLarge = 6,      // more groups than the library reads (fullRepertoireMaxGroups)
    fullRepertoireMalformed = 7,     // any other fault of its header (format, length, language)
};
// The most groups a subtable may declare: one for each code point, the most that groups in
// ascending order without overlaps can be. Registration reads no more than this many.
inline constexpr std::uint32_t fullRepertoireMaxGroups = lastCodePoint + 1;

// The font's FullRepertoire into `*status`. A null `status` fails with EInvalidWidthsPtr.
bool tovanttlib_GetFullRepertoire(std::uint8_t fontHandle, FullRepertoire* status);

// The header of the soft font that carries plane `plane`'s characters at their low 16 bits,
// with the characters every header carries. Plane 0 gives exactly tovanttlib_DownloadHeader's
// bytes. A plane font's header differs from it in three places: the descriptor counts the
// codes the font maps in that plane (at most 65,535), the "GC" segment is the 12-byte one
// of every mapping but 619 and the ShiftJIS header character is not sent, and the "VE"
// segment lists the codes of that plane kept horizontal in vertical setting:
//   plane 1: all but the ideographic and kana blocks (U+16FE0 to U+18D7F: ideographic
//            symbols, Tangut, Khitan; U+1AFF0 to U+1B2FF: kana supplements, Nushu;
//            U+1D300 to U+1D37F: Tai Xuan Jing, counting rods; U+1F200 to U+1F2FF:
//            enclosed ideographs), which stand upright;
//   planes 2 and 3 (the ideograph extensions) and 15 and 16 (private use, as the BMP's
//            private use area): none, every code stands upright;
//   planes 4 to 14: every code but 0xFFFF (as in the BMP) is kept horizontal.
// The "VT" segment carries the same vertical pairs as the BMP font's: a glyph's vertical
// form is the same whatever plane its code lies in. A plane above 16 fails with
// EInvalidCharRange.
bool tovanttlib_DownloadPlaneHeader(Stream* stream, std::uint8_t fontHandle, const char* fontName,
                                    std::uint8_t plane);
// One character for every code point from firstCode to lastCode (inclusive, both in the same
// plane, at most lastCodePoint; else EInvalidCharRange) that the font maps, written under the
// code's low 16 bits, wrapped in one run of characters like tovanttlib_DownloadCharacter.
// For plane 0 exactly tovanttlib_DownloadCharacter's bytes. Components and vertical forms
// follow as they do there; a glyph sent to one plane font is sent again to another, as each
// soft font holds its own, and the record of what a plane font holds starts afresh when
// characters go to a plane font other than the last one.
bool tovanttlib_DownloadCodePoints(Stream* stream, std::uint8_t fontHandle, const char* fontName,
                                   std::uint32_t firstCode, std::uint32_t lastCode);
// The codes the font maps in plane `plane` (0 to 16, else EInvalidCharRange), as
// tovanttlib_GetMappedCodes gives them for plane 0: codeBitSetBytes bytes, bit
// (code & 0xFFFF). A null `codeBits` fails with EInvalidWidthsPtr.
bool tovanttlib_GetPlaneCodes(std::uint8_t fontHandle, std::uint8_t plane, std::uint8_t* codeBits);
// The blocks (code >> 8) in which the font maps at least one code, in every plane:
// blockBitSetBytes bytes, bit b % 8 of byte b / 8 for block b. A null `blockBits` fails
// with EInvalidWidthsPtr.
bool tovanttlib_GetMappedBlocks(std::uint8_t fontHandle, std::uint8_t* blockBits);
// tovanttlib_GetWidths for code points (first and last in one plane, at most lastCodePoint;
// else EInvalidCharRange). A code above U+FFFF is kept horizontal, when vertical widths are
// asked for, exactly when its plane font's "VE" segment lists it (see
// tovanttlib_DownloadPlaneHeader); an unmapped code is measured by glyph 0, as in plane 0.
bool tovanttlib_GetCodePointWidths(std::uint8_t fontHandle, float size, std::uint8_t vertical,
                                   std::uint8_t substitute, std::uint32_t firstCode,
                                   std::uint32_t lastCode, std::uint16_t* widths);

}  // namespace tovan
