// The TrueType download library's public interface: the caller's memory and font-file
// callbacks, the result of a registration, the error codes, the calls that set the
// library up, count the faces of a file, register and remove fonts and report the last
// failure, the downloads that
// write a registered font into a TOVAN stream, the set of codes a font maps, the glyph of
// each code and a character map put in place of the font's, and the width query.
#pragma once

#include <cstddef>
#include <cstdint>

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
// registration fails with EInvalidFont and leaves the font's map as it was. Meant for a font
// no character of which was downloaded yet.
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

}  // namespace tovan
