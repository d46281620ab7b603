// Rebuilds a standalone TrueType file from one font downloaded into a job: the font-wide
// tables of the header's "GT" segment, and glyf, loca, hmtx, hhea (vhea and vmtx for
// class 2 records), a cmap from the codes the characters were sent under (a plane font's
// as the code points of its plane, U+1D500 for 0xD500 in plane 1's font, in a format 12
// subtable beside the format 4 one), and the small tables a font needs to load (OS/2, name,
// post). Glyph indices stay those of the source.
#pragma once

#include <cstdint>
#include <vector>

#include "jobreader/errors.h"
#include "jobreader/fonts.h"

namespace tovan {

JobError rebuildFont(const DownloadedFont& font, std::vector<std::uint8_t>& file);

}  // namespace tovan
