// Downloaded characters: one character-data operator per code, whose embedded record holds
// the glyph's metrics and its outline as the font stores it, followed by the composite
// parts and the vertical form of the glyph that were not sent before.
#pragma once

#include <cstdint>

#include "streamwriter/stream.h"
#include "truetype/fontrecord.h"

namespace tovan {

// Outline bytes of one character: a class 2 record (12 bytes of header) stays within 16 bits.
inline constexpr std::uint16_t maxOutlineBytes = 65523;

// Components nest at most this deep, whatever the font's maxp declares: each level holds
// an outline buffer and a call frame.
inline constexpr std::uint16_t componentNestingLimit = 16;

// The advance and side bearing of `glyph` from the hmtx or vmtx table at `tableOffset`,
// whose first `numberOfLongMetrics` entries are long ones.
bool getGlyphMetrics(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint16_t glyph,
                     std::uint16_t numberOfLongMetrics, std::uint32_t tableOffset, std::uint16_t& advance,
                     std::int16_t& sideBearing);

// The vertical form of `glyph` from the font's pairs, or `glyph` itself when it has none;
// false, with EInvalidFont, when the pairs name a glyph beyond the font's last one.
bool verticalFormOf(const FontRecord& record, std::uint16_t glyph, std::uint16_t& form);

// Sends `glyph` under `code`, then (depth first) its components not sent before and, at
// depth 0, its vertical substitute, the substitute's own and so on down the chain of forms
// not sent before, one outline held at a time. The caller opens and closes the run of
// characters.
bool sendGlyph(Stream* stream, FontRecord& record, std::uint16_t code, std::uint16_t glyph, std::uint16_t depth);

// The run of characters every font header carries: glyph 0 under 0xFFFF, and for the
// ShiftJIS mapping the character of code 0xA5 (in the BMP font, `plane` 0, only).
bool sendHeaderCharacters(Stream* stream, FontRecord& record, const char* fontName, std::uint8_t plane = 0);

// The length of a zero-terminated font name as the name's array token carries it.
std::uint16_t fontNameLength(const char* fontName);
// beginCharacters with a zero-terminated font name.
void beginCharacterRun(Stream* stream, const char* fontName);

}  // namespace tovan
