// The job body of the chart tool: the session, and one 16 x 16 chart of 256 character
// codes per block, on a page of its own or on a quarter page in 4-up mode.
#pragma once

#include <cstdint>

#include "streamwriter/streamwriter.h"

namespace tovan {



// Begins the session (600 x 600 units) and writes the operator that follows it.
void beginChartSession(Stream* stream);

// Draws the chart of every block from first to last in the font `fontName` (at most
// 100 characters, checked with the options) under `mapping`.
void drawCharts(Stream* stream, const char* fontName, std::uint16_t mapping, std::uint8_t firstBlock,
                std::uint8_t lastBlock, bool fourUp, bool verticalSubstitution, bool verticalRotation);

void endChartSession(Stream* stream);

}  // namespace tovan
