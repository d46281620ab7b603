// The code charts' steps of a run (-u): the Unicode facts loaded, what the first page says
// of the font, every charted block's content worked out, and the font's dotted circle sent
// with the characters when the marks stand on it. Each step prints why it stops.
#pragma once

#include <cstdint>

#include "streamwriter/stream.h"
#include "tovanchart/codechart.h"
#include "tovanchart/coverage.h"
#include "tovanchart/fontfile.h"
#include "tovanchart/options.h"
#include "tovanchart/preparation.h"
#include "truetype/tovanttlib.h"

namespace tovan {

// The font a run charts: with a TrueType file, the registered font and what it maps; without
// one, a printer-resident font (every member null).
struct ChartedFont {
    FontFile* file = nullptr;
    const FontPreparation* preparation = nullptr;
    const FontInfo* info = nullptr;
    MappedCodes* mapped = nullptr;
};

// Works out every page of the run's code charts into `job`, before the output is created.
// False after printing why.
// With `glyphs`, the charts show the font's glyphs by their numbers (-g).
struct GlyphFacts;
bool prepareCodeCharts(const Options& options, const ChartedFont& font, const GlyphFacts* glyphs, CodeChartJob& job);

// Sends the font's dotted circle when the marks stand on it and the range did not send it.
// False after printing why.
bool downloadCircle(Stream* stream, const Options& options, const ChartedFont& font, const CodeChartJob& job);

}  // namespace tovan
