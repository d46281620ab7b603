// One run of tovanview: options, the job's bytes, the output, the reading with the renderer,
// and the closing lines. Returns the exit status.
#pragma once

#include <cstdio>

namespace tovan {

int runView(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace tovan
