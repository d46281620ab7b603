// The glyph charts' steps of a run (-g): the font's glyphs counted, the range set to every
// glyph block when -z does not name the last, and a character map put in place of the
// font's that sends each code g to glyph g, so that the download sends every glyph under its
// number and the charts draw glyph g from code g. Glyph 0 stays the font's default
// character. Each step prints why it stops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tovanchart/codechartrun.h"
#include "tovanchart/options.h"

namespace tovan {

// What the charts say of the glyphs beyond their numbers (for -u): each glyph's name, and the
// code points that reach it through the font's own character map.
struct GlyphFacts {
    std::uint32_t count = 0;
    std::vector<std::string> names;                  // by glyph; empty where the font names none
    std::vector<std::vector<std::uint32_t>> codes;  // by glyph, in ascending order
};

// Counts the glyphs of the registered font and, unless -z was given, sets the last block to
// the last glyph block; with `facts`, reads what the font says of its glyphs first; then puts
// the glyph-number map in place. False after printing why.
bool prepareGlyphCharts(Options& options, const ChartedFont& font, GlyphFacts* facts, std::uint32_t& glyphCount);

}  // namespace tovan
