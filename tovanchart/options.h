// The command line of the chart tool: its values, the parser with every refusal, and the usage text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "tovanchart/chart.h"
#include "tovanchart/legacymapping.h"

namespace tovan {

struct Options {
    const char* outputName = nullptr;
    const char* fontName = nullptr;
    const char* trueTypeName = nullptr;
    std::uint32_t faceIndex = 0;  // the face of a font collection, counted from 0
    bool faceIndexGiven = false;  // -i was given, which needs a TrueType file
    const char* instance = nullptr;  // of a variable font: a number, a name or tag=value pairs (-n)
    bool instanceGiven = false;      // -n was given, which needs a TrueType file
    std::uint32_t strikePixels = 0;  // of a bitmap font, the strike of so many pixels per em (-b); 0 for its largest
    bool strikeGiven = false;        // -b was given, which needs a TrueType file
    std::uint16_t mapping = unicodeMappingNumber;
    std::uint16_t firstBlock = 0;  // 0 to 0x10FF (blocks.h)
    std::uint16_t lastBlock = 255;
    bool fourUp = false;
    bool verticalSubstitution = false;
    bool verticalRotation = false;
    bool mappedBlocksOnly = false;  // charts only of the blocks the TrueType font maps a code in
    bool markUnmapped = false;      // a mark in the cells of the codes it does not map
    MediaSize paper = MediaSize::letter;  // the sheet each page asks the printer for (-p)
    bool codeCharts = false;  // -u: the layout of the Unicode code charts, with a first page and names lists
    bool glyphCharts = false;  // -g: the font's glyphs by their numbers, block b holding glyphs 256 b to 256 b + 255
    bool lastBlockGiven = false;  // -z was given; without it -g charts up to the font's last glyph block
    bool listFaces = false;  // -l: the faces, instances and blocks of the TrueType file, and no job
};

// Longest font name a chart can carry.
inline constexpr std::size_t maximumFontNameLength = 100;

// The usage text, on standard error (-h and the refusals) or standard output (--help).
void printUsage(const char* programName, std::FILE* console = stderr);

// Reads and checks the command line. Returns the exit status when the run must stop here
// (after printing why), or nothing when the options are complete and consistent.
std::optional<int> parseOptions(int argc, char** argv, Options& options);

}  // namespace tovan
