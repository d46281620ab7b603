// The job body of the chart tool: the session, and one 16 x 16 chart of 256 character
// codes per block, on a page of its own or on a quarter page in 4-up mode.
#pragma once

#include <cstdint>
#include <vector>

#include "tovanchart/coverage.h"
#include "streamwriter/streamwriter.h"

namespace tovan {

// The sheet a page asks the printer for: the media size its page begins with.
enum class MediaSize : std::uint8_t { letter = 0, a4 = 2 };

// What a run with a TrueType font may ask of its charts, from the codes the font maps:
// charts only for the blocks that hold a mapped code, and a mark in every cell whose code
// is not mapped. Without the codes, neither.
struct ChartCoverage {
    MappedCodes* mapped = nullptr;
    bool mappedBlocksOnly = false;
    bool markUnmapped = false;
};

// The blocks from first to last that get a chart, in ascending order: all of them, or with
// `coverage` asking for mapped blocks only, those that hold a mapped code.
std::vector<unsigned> chartedBlocks(unsigned firstBlock, unsigned lastBlock, const ChartCoverage& coverage);

// Charts of a font's glyphs by their numbers (-g): code g draws glyph g, and the codes from
// `glyphCount` on stand for no glyph, so their cells stay empty.
struct GlyphNumbering {
    std::uint32_t glyphCount = 0;
};

// What a run may ask of its charts beyond the font, mapping, range and writing switches:
// which blocks and marks the font's codes call for, the sheet each page asks for, and with
// `glyphs`, the glyphs by number under a title that names them.
struct ChartExtras {
    ChartCoverage coverage;
    MediaSize paper = MediaSize::letter;
    const GlyphNumbering* glyphs = nullptr;
};

// Begins the session (600 x 600 units) and writes the operator that follows it.
void beginChartSession(Stream* stream);

// Draws the chart of every block from first to last (0 to 0x10FF) in the font `fontName`
// (at most 100 characters, checked with the options) under `mapping`: the codes of a block
// beyond the BMP in the soft font of its plane (planefont.h), under their low 16 bits; with
// `extras`, only the charts and marks its coverage asks for, on its paper, or the glyphs by
// number. Returns the number of charts drawn.
unsigned drawCharts(Stream* stream, const char* fontName, std::uint16_t mapping, std::uint16_t firstBlock,
                    std::uint16_t lastBlock, bool fourUp, bool verticalSubstitution, bool verticalRotation,
                    const ChartExtras& extras = {});

void endChartSession(Stream* stream);

}  // namespace tovan
