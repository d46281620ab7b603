// The mappings of the help other than Unicode, for a font whose own character map is a
// Unicode one: each is a row of a table (its number, its name and the character set the C
// library's iconv converts it by), and charting a font in one of them means giving each code
// of the set the font's glyph of the character the code stands for. A code is its bytes read
// as one number: single-byte codes 0x00 to 0xFF, and lead byte x 256 + trail byte for two.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sfnt/cmapwriter.h"

namespace tovan {

// The mapping of a font whose own character map is a Unicode one.
inline constexpr std::uint16_t unicodeMappingNumber = 590;

struct LegacyMapping {
    std::uint16_t number;
    const char* name;          // as the help lists it
    const char* characterSet;  // iconv's name of the set that printers and Windows use
};

inline constexpr LegacyMapping legacyMappings[] = {
    {619, "Win31J", "CP932"},       {579, "GB-2312", "EUC-CN"}, {643, "GBK", "CP936"},
    {596, "BIG5", "CP950"},         {616, "KSC5601-1987", "EUC-KR"}, {680, "UHC", "CP949"},
};

// The row of mapping `number`, or null when the tool has no character set for it.
const LegacyMapping* findLegacyMapping(std::uint16_t number);

// "619 (Win31J), 579 (GB-2312), ...": the mappings a Unicode font can be converted to.
std::string legacyMappingList();

// The character each code of a mapping stands for, by code; 0 for a code that stands for
// none (a lead byte alone, a pair the set does not define). Characters beyond U+FFFF, which
// no font's 16-bit Unicode map reaches, count as none.
using CodeCharacters = std::array<std::uint16_t, 0x10000>;

// Fills `characters` through iconv. False when the C library cannot convert the set.
bool charactersOf(const LegacyMapping& mapping, CodeCharacters& characters);

// The codes of the mapping whose characters the font maps, in code order, each with that
// character's glyph (`unicodeGlyphs`: the font's glyph of each Unicode code). The last code,
// 0xFFFF, stays out: it closes every format 4 subtable.
std::vector<CodeGlyph> mappingGlyphs(const CodeCharacters& characters, std::span<const std::uint16_t> unicodeGlyphs);

// Why a conversion failed: the library call that failed (its reason is the library's last
// error), or else the reason in words.
struct MappingFailure {
    const char* call = nullptr;
    std::string why;
};

// Converts registered font `fontHandle`, whose own map is a Unicode one, to `mapping`: reads
// its glyphs, builds the subtable and puts it in place of the font's.
bool convertCharacterMap(std::uint8_t fontHandle, const LegacyMapping& mapping, MappingFailure& failure);

}  // namespace tovan
