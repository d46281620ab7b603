// The vertical forms of an OpenType glyph substitution table (GSUB): for each glyph, the
// glyph that its 'vert' feature's single substitutions make of it when it stands alone,
// kept as the same sorted pair list a mort table gives.
#pragma once

#include <cstdint>

#include "truetype/tovanttlib.h"
#include "truetype/vertical.h"

namespace tovan {

// Reads the GSUB table at `offset` through the callbacks, in small frames, and fills
// `vertSubst` with the pairs (glyph, vertical form) of a font of `numGlyphs` glyphs, sorted
// by glyph, each glyph once, followed by FF FF FF FF. A table that fails a check on the way
// from the feature records to the coverages leaves `vertSubst` empty and still succeeds, as
// a table a text engine cannot use is one it does without. A failed seek, read or
// allocation fails (its error is set), and so do more pairs than the list holds
// (EInvalidFont).
bool loadGsubVerticalForms(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                           std::uint32_t offset, std::uint32_t length, std::uint32_t numGlyphs,
                           VerticalSubstitution& vertSubst);

}  // namespace tovan
