// What a printer prints for each code of a downloaded font, and where, as the job's own
// character records and font header decide it. FreeType draws the font rebuilt from them,
// which holds one set of metrics per glyph; where the printer goes by the records of the
// code it draws instead, the glyph is moved by the difference:
// - a code the job sent no character under prints the character of the "GC" range that holds
//   it, else the segment's default character (0xFFFF: glyph 0);
// - a character's outline stands with its left edge (xMin) at the origin plus the left side
//   bearing of the code's own record, whichever outline is drawn: a vertical form substituted
//   for the code's glyph stands by the code's side bearing, not by its own;
// - a composite one of whose components carries USE_MY_METRICS stands shifted left by that
//   component's xMin, so that the component starts at the origin plus its offset;
// - under vertical rotation every outline stands with its left edge at the origin.
// FreeType stands a glyph by the side bearing the rebuilt font holds for it, that of the first
// character sent with the glyph, and a composite with such a component by the component's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "jobreader/jobreader.h"

namespace tovan {

struct PrintedCharacter {
    std::uint32_t glyph = 0;
    std::int16_t leftSideBearing = 0;  // of the record of the code drawn
};

class PrintedCharacters {
public:
    // For the font rebuilt with `glyphCount` glyphs from the font's characters so far.
    PrintedCharacters(const DownloadedFont& font, std::size_t glyphCount);

    // The character a code prints.
    PrintedCharacter character(std::uint16_t code) const;
    // How far right of where FreeType draws it, in font units, the printer draws `glyph`
    // (the character's own or a vertical form of it) for the character.
    std::int32_t shift(const PrintedCharacter& character, std::uint32_t glyph, bool verticalRotation) const;

private:
    // What the placement of a glyph depends on, from the character the rebuilt font holds for
    // it (zero for a glyph never sent, which the rebuilt font holds empty).
    struct Glyph {
        std::int16_t xMin = 0;
        std::int16_t leftSideBearing = 0;
        // The components of a composite that carry USE_MY_METRICS: the first, whose xMin the
        // printer goes by, and the last, whose metrics FreeType takes; noGlyph when none does.
        std::uint32_t firstMetricsComponent = noGlyph;
        std::uint32_t lastMetricsComponent = noGlyph;
    };
    static constexpr std::uint32_t noGlyph = UINT32_MAX;

    const Glyph& glyph(std::uint32_t index) const;
    PrintedCharacter ownCharacter(const DownloadedCharacter& c) const;
    // How far right FreeType moves the glyph's own coordinates.
    std::int32_t freeTypeShift(std::uint32_t index) const;

    std::unordered_map<std::uint16_t, PrintedCharacter> codes_;
    DefaultCharacters defaults_;
    PrintedCharacter glyphZero_;
    std::vector<Glyph> glyphs_;
};

}  // namespace tovan
