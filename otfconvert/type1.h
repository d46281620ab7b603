// Converts a Type 1 font (.t1, .pfa, .pfb) into a whole TrueType font in memory. FreeType
// reads the font, with the metrics of the AFM file beside it when there is one; every
// outline goes through the same glyph walk as PostScript outlines of an sfnt, and every
// table the download and the registration need is written anew from what FreeType reports:
// cmap, glyf, head, hhea, hmtx, loca, maxp, name, OS/2 and post.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "otfconvert/metricsfile.h"
#include "otfconvert/otfconvert.h"

namespace tovan {

// Converts the Type 1 font at `path`, attaching afmFileBeside(path) when there is one, or
// the font held in `bytes` (with no metrics file). On failure `font` is left empty and
// `failure` says why.
bool convertType1File(const char* path, ConvertedFont& font, ConversionFailure& failure);
bool convertType1Bytes(std::span<const std::uint8_t> bytes, ConvertedFont& font, ConversionFailure& failure);

}  // namespace tovan
