// The Unicode facts of the code-chart layout, from the module that carries them (see
// unicodedata/unicodefacts.h), loaded on first use.
#pragma once

#include "unicodedata/unicodefacts.h"

namespace tovan {

// Whether this build has the Unicode facts (built with ICU).
bool buildHasUnicodeFacts();

// The facts, loading the module the first time; null, after printing why, when it cannot be
// loaded or this build has none.
const UnicodeFacts* loadUnicodeFacts();

}  // namespace tovan
