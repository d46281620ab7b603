// One run of tovandump: options, the job's bytes, the reading with the chosen view,
// and the rebuilt fonts. Returns the exit status.
#pragma once

#include <cstdio>

namespace tovan {

int runDump(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace tovan
