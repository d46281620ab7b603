// The code-chart layout (-u), as the Unicode code charts have it: a first page with the
// font's identity and an index of the charted blocks, then for each block a page with its
// range and Unicode block names over a grid of 16 columns of 16 consecutive codes (each cell
// its glyph centred over its code, grey where the code stands for no character, a mark where
// the font lacks the character), and after it the block's names list. The content comes
// worked out (chartcontent.h); this writes it with the operators any printer has.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "streamwriter/streamwriter.h"
#include "tovanchart/chart.h"
#include "tovanchart/legacymapping.h"
#include "tovanchart/chartcontent.h"

namespace tovan {

// U+25CC DOTTED CIRCLE, on which the charts stand combining marks.
inline constexpr std::uint16_t dottedCircle = 0x25CC;

struct CodeChartJob {
    const char* fontName = "";  // the font the charts select (-f)
    std::uint16_t mapping = unicodeMappingNumber;
    MediaSize paper = MediaSize::letter;
    bool verticalSubstitution = false;
    bool verticalRotation = false;
    bool legacy = false;       // the codes are a legacy mapping's, not Unicode code points
    std::string mappingName;   // a legacy mapping's ("Win31J"), which its charts' headings name
    bool fontCounts = false;   // the font's own counts are known (a downloaded font)
    bool glyphs = false;       // the codes are the font's glyph numbers (-g)
    std::vector<std::pair<std::string, std::string>> identity;  // the first page's lines: what, and its text
    std::string footerName;    // the font as each page's footer names it
    // The advance of the font's own dotted circle (U+25CC), on which the BMP's combining marks
    // stand, in thousandths of the em; 0 when the charts draw the circle themselves.
    std::uint16_t circleAdvance = 0;
    std::vector<CodeChartBlock> blocks;  // in ascending order
};

// The pages every block's names list takes on the job's paper.
unsigned namesListPages(const CodeChartBlock& block, MediaSize paper);

// Writes every page (the session is begun and ended around it). Returns the charts drawn.
unsigned writeCodeCharts(Stream* stream, const CodeChartJob& job);

}  // namespace tovan
