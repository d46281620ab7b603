// What the code charts (-u) show, worked out once before any page is written: for each
// charted block, what each code stands for, whether the font has it and how it is to be
// shown, the Unicode blocks the codes meet, the counts of the first page's index and the
// lines of the names list. The layout (codechart.h) only writes this record into operators.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tovanchart/chart.h"
#include "tovanchart/coverage.h"
#include "tovanchart/legacymapping.h"
#include "unicodedata/unicodefacts.h"

namespace tovan {

// The three kinds of cell, and the fourth that a font makes of a code Unicode leaves empty.
enum class CellKind : std::uint8_t {
    noCharacter,     // the code stands for no character, and the font maps none there: grey
    missing,         // a character the font lacks: white, with the mark of a missing character
    present,         // a character the font has: its glyph
    presentOnEmpty,  // a code that stands for no character, which the font maps all the same
};

struct ChartCell {
    CellKind kind = CellKind::noCharacter;
    CharacterKind form = CharacterKind::unassigned;  // of the character the code stands for
    std::uint16_t advance = 0;  // of its glyph, in thousandths of the em
};

// One line of a names list: the code, the character it stands for and that character's name;
// of a glyph chart, the glyph's number, its name and the codes that reach it.
struct NameLine {
    std::uint32_t code;
    std::uint32_t character;
    std::string name;
    std::string reachedBy;  // of a glyph: "U+00C8 U+00E8", or "no code"
};

struct GlyphFacts;

struct CodeChartBlock {
    unsigned block = 0;
    std::array<ChartCell, 256> cells{};
    std::string meets;           // the Unicode blocks the codes meet, or a legacy block's lead byte
    unsigned characters = 0;     // codes that stand for a character (of a glyph chart: glyphs)
    unsigned inFont = 0;         // of those, the ones the font has (of a glyph chart: those no code reaches)
    std::vector<NameLine> names;
    unsigned namesLeftOut = 0;   // characters the font has that the list leaves out
};

// Where the charts come from.
struct CodeChartSources {
    const UnicodeFacts* facts = nullptr;
    // The codes the downloaded font maps; null for a printer-resident font, whose characters
    // are taken to be every character of the mapping.
    MappedCodes* mapped = nullptr;
    // The characters of a legacy mapping's codes; null when the codes are Unicode code points.
    const CodeCharacters* characters = nullptr;
    // Fills the advances of the 256 codes of a block in thousandths of the em; null without
    // a downloaded font (every advance is then 600, a printer font's).
    bool (*measure)(void* user, unsigned block, std::uint16_t* advances) = nullptr;
    void* user = nullptr;
    // Of a glyph chart (-g): the font's glyphs, whose numbers the codes are.
    const GlyphFacts* glyphs = nullptr;
};

// The character code `code` of the charted mapping stands for; 0 with `found` false when none.
struct StandsFor {
    std::uint32_t character = 0;
    bool found = false;
};
StandsFor characterOf(const CodeChartSources& sources, std::uint32_t code);

// The content of block `block`; false when the font's advances could not be read.
bool describeBlock(const CodeChartSources& sources, unsigned block, CodeChartBlock& content);

// The advance given to every code where no font measures it: a printer font's, 0.6 em.
inline constexpr std::uint16_t unmeasuredAdvance = 600;

}  // namespace tovan
