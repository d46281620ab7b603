// Fonts with PostScript outlines: told apart from TrueType fonts by their own table
// directory, and converted into a TrueType font in memory before they are registered.
#pragma once

#include <cstdint>

#include "tovanchart/fontfile.h"
#include "tovanchart/options.h"

namespace tovan {

// True when face `faceIndex` of the file (the font itself when it is no collection) has
// PostScript outlines: its sfnt version is 'OTTO', or its directory lists a CFF or CFF2
// table. A file too short or malformed to tell is left to registration to refuse.
bool hasPostScriptOutlines(FontFile& font, std::uint32_t faceIndex);

// When face `faceIndex` has PostScript outlines, converts it, has `font` serve the
// converted TrueType font to the library from then on, and prints the conversion line.
// Fonts with TrueType outlines pass untouched. False after printing why.
bool convertPostScriptOutlines(FontFile& font, const Options& options, std::uint32_t faceIndex);

}  // namespace tovan
