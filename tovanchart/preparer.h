// The font converter, loaded on the first run step that needs it: the module built beside
// the tool (see otfconvert/preparermodule.h), found through the tool's run path.
#pragma once

#include "otfconvert/preparermodule.h"

namespace tovan {

// The converter's table, loading the module the first time; null when the module cannot be
// loaded or is of another build, after printing why (with the font file's name `fontName`)
// the first time only.
const FontPreparer* loadFontPreparer(const char* fontName);

}  // namespace tovan
